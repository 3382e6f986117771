#pragma once
// PKCS#12 files and the certificate store. Import puts the file's certificates into a memory
// store and the key pair into a new container of the "soft" provider, linked to its certificate
// by the key information. Export writes certificates and keys with the classic algorithms the
// platform's own files carry: triple DES (pbeWithSHA1And3-KeyTripleDES-CBC) for keys and
// certificates, a SHA-1 MAC, 2048 iterations. Reading also takes RC2 and single DES files
// (OpenSSL's legacy provider) and OpenSSL 3's AES files.

#include "certstore/CertStore.h"

#include <string>
#include <vector>

struct evp_pkey_st;

namespace pfxfile {

enum class ImportResult { Ok, NotPfx, WrongPassword, KeyNotStored };

// Fills `store` (opened as a memory store here) with the certificates: first the one of the
// key, then the others in the file's order. The key goes into a new container named by a new
// upper-case UUID, key kind 1, unless `storeKey` is false. Passwords are UTF-8.
ZEL_CERTSTORE_API ImportResult Import(const std::string& bytes, const std::string& password, CCertStore& store,
                                      bool storeKey = true);

struct Item {
    std::string certDer;
    evp_pkey_st* key = nullptr; // the certificate's key pair; not owned
    std::string friendlyName;   // UTF-8, on the certificate and its key; none when empty
};
// Classic: triple DES for keys and certificates, a SHA-1 MAC, 2048 iterations (the platform's
// files). Current: AES-256-CBC with PBKDF2 and a SHA-256 MAC (OpenSSL 3's own), for the signing
// component's files.
enum class Algorithms { Classic, Current };

// The bytes of a new PKCS#12 file with the items in order; empty when there are none, a
// certificate does not decode, a key is not its certificate's, or the file cannot be made.
ZEL_CERTSTORE_API std::string Export(const std::vector<Item>& items, const std::string& password,
                                     Algorithms algorithms = Algorithms::Classic);

// The bytes of a new PKCS#12 file (classic algorithms) of every certificate of the store, in
// its order, each with its friendly name and with the private key its key information links
// it to. Empty when the store is empty or a linked key cannot be read or handed out (a token's
// key): a file without the key would be no copy of the certificate.
ZEL_CERTSTORE_API std::string ExportStore(const CCertStore& store, const std::string& password);

} // namespace pfxfile

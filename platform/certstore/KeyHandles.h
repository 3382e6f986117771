#pragma once
// Acquired key containers and their keys as 32-bit handles, in place of the platform's provider
// and key handles that callers pass around as numbers. A container holds one RSA key pair, its
// key-exchange key (key kind 1); a key handle names that pair, or a public key
// imported on its own. Handles live until released; a dead handle finds nothing.

#include "certstore/KeyStore.h"

#include <cstdint>
#include <string>

typedef struct evp_md_st EVP_MD;

class ZEL_CERTSTORE_API CKeyHandles {
public:
    static constexpr int kKeyExchange = 1; // AT_KEYEXCHANGE
    static constexpr int kSignature = 2;   // AT_SIGNATURE

    // A provider handle for the container of a provider ("soft", "pkcs11"); the container need
    // not hold a key yet. 0 when the provider cannot be opened or the name is no container name.
    static uint32_t Acquire(const std::string& provider, const std::string& container,
                            CKeyStore::PinCallback pin = {});
    // The same for a container that must not exist yet (a new key set); 0 when it does.
    static uint32_t AcquireNew(const std::string& provider, const std::string& container);
    static void Release(uint32_t provider);
    // Makes the container's key pair of that size (key kind 1 only); its key handle, or 0 when
    // the container holds a key already or the key cannot be made. Soft keys are always
    // exportable, so no export flag is taken.
    static uint32_t GenerateKey(uint32_t provider, int keySpec, int bits);
    // The container's private key for an OpenSSL operation (requests, messages); null when the
    // container holds none. Valid while the provider handle lives.
    static CKeyStore::PKey SigningKey(uint32_t provider, int keySpec);
    // The container's key of that kind (kKeyExchange or kSignature); 0 when it holds none.
    static uint32_t UserKey(uint32_t provider, int keySpec);
    static void DestroyKey(uint32_t key);
    // The key's algorithm (0xA400 for a key-exchange key); 0 for an unknown handle.
    static uint32_t Algorithm(uint32_t key);

    // The PKCS#1 v1.5 signature of the digest of `data`, least significant byte first as the
    // platform hands it out; false on any failure.
    static bool SignHash(uint32_t provider, int keySpec, const EVP_MD* md, const std::string& data,
                         std::string& signature);
    // Checks a signature given least significant byte first.
    static bool VerifySignature(uint32_t key, const EVP_MD* md, const std::string& data, const std::string& signature);
    // The key pair as a private key blob; false when the key is not exportable.
    static bool ExportPrivateKeyBlob(uint32_t key, std::string& blob);
    // The key's public half as a public key blob (see KeyBlob.h).
    static bool ExportPublicKeyBlob(uint32_t key, std::string& blob);
    // The public key of the container's key as DER SubjectPublicKeyInfo.
    static bool ExportPublicKeyInfo(uint32_t provider, int keySpec, std::string& spki);
    // Puts the blob's key pair into the container; its key handle, or 0. A signature-key blob
    // is refused: containers hold key-exchange keys only.
    static uint32_t ImportKeyBlob(uint32_t provider, const std::string& blob, uint32_t flags);
    // A key handle for a public key given as DER SubjectPublicKeyInfo; the container keeps nothing.
    static uint32_t ImportPublicKeyInfo(uint32_t provider, const std::string& spki);

    // Tests only: forgets every handle.
    static void ResetForTests();
};

#pragma once
// PKCS#7 messages of the certificate store: signed data made with a certificate and its key, and
// the certificates of a certificates-only message (a gateway's chain).

#include "certstore/CertStoreApi.h"

#include <string>
#include <vector>

struct evp_pkey_st;
struct x509_st;

namespace certmsg {

// The certificate's DER; empty when it does not encode.
ZEL_CERTSTORE_API std::string CertificateDer(const x509_st* cert);

// DER of a signed-data message over `data` with one signer: the certificate (DER) and its key,
// SHA-1, no signed and no unsigned attributes; the message carries the signer's certificate and
// the data as its content. Empty when the certificate does not decode or signing fails.
ZEL_CERTSTORE_API std::string SignData(const std::string& certDer, evp_pkey_st* key, const std::string& data);

enum class DecodeResult { Ok, NotPkcs7, NotSignedData };
// The certificates (DER) of a signed-data message in the message's order; a message without
// any gives Ok and an empty list.
ZEL_CERTSTORE_API DecodeResult DecodeCertificates(const std::string& der, std::vector<std::string>& certs);

} // namespace certmsg

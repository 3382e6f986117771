#pragma once
// What the gateway checks before it signs: the certificate request, and for a renewal the
// PKCS#7 signature that proves the old certificate's key.

#include "OpenSslHandles.h"

#include <string>

namespace CertChecks {

// The public key of a request given as base64 of its DER (line breaks allowed): its signature
// verifies, its key is RSA of at least 2048 bits and its subject's CN is the cn. Null otherwise,
// with the reason (UTF-8) in why.
CKeyHandle RequestKey(const std::string& csr, const std::string& cn, std::string& why);

// Whether sign is base64 of a PKCS#7 signed message whose content is exactly content, signed
// by the certificate (DER) and by no other.
bool SignedBy(const std::string& sign, const std::string& content, const std::string& certDer);

// The public key of a certificate (DER).
CKeyHandle CertKey(const std::string& certDer);

} // namespace CertChecks

#pragma once
// The platform's RSA private key blob (PRIVATEKEYBLOB): a 20-byte header (type 7, version 2,
// key algorithm, "RSA2", bit length L, public exponent), then modulus, both primes, both CRT
// exponents, the coefficient and the private exponent, each least significant byte first in a
// field of L/8 or L/16 bytes. L is the modulus's bit length rounded down to a multiple of 16.

#include "certstore/CertStoreApi.h"

#include <cstdint>
#include <string>

struct evp_pkey_st;

namespace keyblob {

constexpr uint32_t kAlgKeyExchange = 0xA400; // CALG_RSA_KEYX
constexpr uint32_t kAlgSignature = 0x2400;   // CALG_RSA_SIGN

// The blob of an RSA private key; empty when the key is no RSA private key or a number does not
// fit its field (a modulus whose bit length is no multiple of 16).
ZEL_CERTSTORE_API std::string BuildPrivateKeyBlob(const evp_pkey_st* key, uint32_t algorithm);
// The platform's RSA public key blob (PUBLICKEYBLOB): type 6, version 2, reserved 0, the key
// algorithm, "RSA1", the modulus's bit length, the public exponent, then the modulus least
// significant byte first in bits/8 bytes. Empty when the key is no RSA key.
ZEL_CERTSTORE_API std::string BuildPublicKeyBlob(const evp_pkey_st* key, uint32_t algorithm);
// The key of a blob; null unless the header is a private RSA blob and the size is exactly
// 20 + 9 × L / 16. `algorithm` receives the header's key algorithm when given.
ZEL_CERTSTORE_API evp_pkey_st* ParsePrivateKeyBlob(const std::string& blob, uint32_t* algorithm = nullptr);

} // namespace keyblob

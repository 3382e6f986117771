#pragma once
// Carrying the session key to the server: RSA-OAEP with SHA-256 (and MGF1 with SHA-256) under
// the server's RSA public key, which must be the one the installation trusts. The server side
// (key pair, opening the block) lives here too, so that the demo broker uses the same code.
// Every output is a module buffer (ModuleBuffer); each call answers a ZelCryptoError.

#include <cstdint>

class CKeyTransport {
public:
    static constexpr int kKeyBits = 3072;
    static constexpr int kMinimumKeyBits = 2048;

    static int Wrap(const uint8_t* key, int keyLength, const uint8_t* publicKey, int publicLength, uint8_t** out,
                    int* outLength);
    static int Unwrap(const uint8_t* data, int length, const uint8_t* privateKey, int privateLength, uint8_t** key,
                      int* keyLength);
    static int Generate(uint8_t** publicKey, int* publicLength, uint8_t** privateKey, int* privateLength);
};

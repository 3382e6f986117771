#pragma once
// The crypto module "ZelCrypto": the session key of a login, its transport to the broker's main
// server, and the cipher of packet bodies. The module is loaded by name ("ZelCrypto", exports
// CreateZelCrypto and DestroyZelCrypto); callers rely on the slot order of the operations below.
//
// - Session key: kSessionKeySize random bytes. Encrypt and Decrypt take the key's buffer alone.
// - Bodies: AES-256-GCM with a fresh nonce per body (counted up from a random point drawn for
//   each new key, in the lower half of the nonces so that the count never wraps); an encrypted
//   body is nonce, cipher text and tag (kBodyOverhead bytes longer than the plain body). A body
//   may be bound to additional data (the frame header's fields), which it then needs to open.
// - Key transport: RSA-OAEP with SHA-256 under the server's public key (DER SubjectPublicKeyInfo).
//   The key is used only when its SHA-256 fingerprint is the one the installation carries
//   (Config/ZelCrypto.ini, [ServerKey] Fingerprint); any other key fails.
//
// Every output buffer belongs to the module until it is given back with FreeBuffer, which also
// wipes it; callers copy what they keep. On failure the out pointers are null and GetErrorCode
// tells why. An object is used by one thread at a time and is not carried across a fork (a
// child sealing with it would repeat the parent's nonces).

#include "IZelBase.h"

#include <cstdint>

// GetErrorCode values.
enum ZelCryptoError : int {
    ZELCRYPTO_OK = 0,
    ZELCRYPTO_BAD_ARGUMENT = 1,
    // The system's random generator gave no bytes.
    ZELCRYPTO_NO_RANDOM = 2,
    // The cipher library failed (out of memory, missing algorithm).
    ZELCRYPTO_CIPHER = 3,
    // A body failed its authentication: altered, cut short, or sealed under another key.
    ZELCRYPTO_AUTHENTICATION = 4,
    // The public key is not an RSA key of at least 2048 bits in DER form.
    ZELCRYPTO_BAD_PUBLIC_KEY = 5,
    // The public key is not the server key that the installation trusts (or none is configured).
    ZELCRYPTO_UNTRUSTED_KEY = 6,
    ZELCRYPTO_BAD_PRIVATE_KEY = 7,
    // An encrypted session key that does not open under the private key.
    ZELCRYPTO_BAD_KEY_BLOCK = 8,
    // A body whose nonce does not follow that of the last body this object opened under the key:
    // one sent again, an older one, or one after a body left out.
    ZELCRYPTO_REPLAYED = 9,
};

class IZelCrypto : public IZelBase {
public:
    static constexpr int kSessionKeySize = 32;
    static constexpr int kNonceSize = 12;
    static constexpr int kTagSize = 16;
    static constexpr int kBodyOverhead = kNonceSize + kTagSize;

    // 1. A new session key from the system's random generator, and its companion (empty: this
    //    module derives nothing else). The seed (user id and password) is never key material.
    //    Non-zero on success.
    virtual int DeriveSessionKey(const uint8_t* seed, int seedLength, uint8_t** key, int* keyLength,
                                 uint8_t** companion, int* companionLength) = 0;
    // 2. Encrypts a body with the session key. 1 on success, -1 on failure.
    virtual int Encrypt(const uint8_t* data, int length, uint8_t** out, int* outLength, const uint8_t* key) = 0;
    // 3. Decrypts and authenticates a body. 1 on success, -1 on failure (nothing is given out).
    virtual int Decrypt(const uint8_t* data, int length, uint8_t** out, int* outLength, const uint8_t* key) = 0;
    // 4. Server side: a new RSA key pair (3072 bits); the public key as DER SubjectPublicKeyInfo,
    //    the private key as DER PKCS#8. Non-zero on success.
    virtual int GenerateKeyPair(uint8_t** publicKey, int* publicLength, uint8_t** privateKey,
                                int* privateLength) = 0;
    // 5. The session key encrypted for the server. Non-zero on success.
    virtual int EncryptKey(const uint8_t* key, int keyLength, const uint8_t* publicKey, int publicLength,
                           uint8_t** out, int* outLength) = 0;
    // 6. Server side: the session key out of an EncryptKey block. Non-zero on success.
    virtual int DecryptKey(const uint8_t* data, int length, const uint8_t* privateKey, int privateLength,
                           uint8_t** key, int* keyLength) = 0;
    // 7. Wipes and frees an output buffer of this module; null is allowed.
    virtual void FreeBuffer(uint8_t* buffer) = 0;
    // 8. The ZelCryptoError of the last failure.
    virtual int GetErrorCode() = 0;
    // 9. Encrypts a body as Encrypt does, bound to the additional data: it opens only with the
    //    same bytes. 1 on success, -1 on failure.
    virtual int SealWithData(const uint8_t* data, int length, const uint8_t* additional, int additionalLength,
                             uint8_t** out, int* outLength, const uint8_t* key) = 0;
    // 10. Decrypts and authenticates a body of SealWithData with its additional data, and takes it
    //    only when its nonce is the one after that of the last body this object took so under
    //    the same key (the first under a key wherever it starts; ZELCRYPTO_REPLAYED otherwise):
    //    the other side's bodies, numbered in the order they were sealed, are each taken once, in
    //    that order, none left out. The mark follows one key at a time: a session needs an object
    //    of its own, and so does each sealing side of a key. 1 on success, -1 on failure.
    virtual int OpenWithData(const uint8_t* data, int length, const uint8_t* additional, int additionalLength,
                             uint8_t** out, int* outLength, const uint8_t* key) = 0;
};

extern "C" {
IZelCrypto* CreateZelCrypto();
void DestroyZelCrypto(IZelCrypto* crypto);
}

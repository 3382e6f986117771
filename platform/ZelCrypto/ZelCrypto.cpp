#include "ZelCrypto.h"

#include "KeyTransport.h"
#include "ModuleBuffer.h"
#include "ZelExport.h"

#include <openssl/rand.h>

#include <climits>
#include <new>

namespace {
// Out pointers are cleared first, so a failed call never leaves a caller holding a stale one.
bool Clear(uint8_t** out, int* outLength) {
    if (!out || !outLength)
        return false;
    *out = nullptr;
    *outLength = 0;
    return true;
}
}  // namespace

int CZelCrypto::Fail(int error, int failValue) {
    m_nError = error;
    return failValue;
}

int CZelCrypto::DeriveSessionKey(const uint8_t* seed, int seedLength, uint8_t** key, int* keyLength,
                                 uint8_t** companion, int* companionLength) {
    // The seed is the user id and the password: guessable, so it never enters the key.
    (void)seed;
    bool outs = Clear(key, keyLength);
    if (!Clear(companion, companionLength) || !outs || seedLength < 0)
        return Fail(ZELCRYPTO_BAD_ARGUMENT, 0);
    uint8_t* fresh = ModuleBuffer::Allocate(kSessionKeySize);
    uint8_t* empty = ModuleBuffer::Allocate(0);
    if (!fresh || !empty || RAND_priv_bytes(fresh, kSessionKeySize) != 1) {
        ModuleBuffer::Free(fresh);
        ModuleBuffer::Free(empty);
        return Fail(fresh && empty ? ZELCRYPTO_NO_RANDOM : ZELCRYPTO_CIPHER, 0);
    }
    *key = fresh;
    *keyLength = kSessionKeySize;
    *companion = empty;
    return 1;
}

int CZelCrypto::Encrypt(const uint8_t* data, int length, uint8_t** out, int* outLength, const uint8_t* key) {
    return Seal(data, length, {}, out, outLength, key);
}

int CZelCrypto::Decrypt(const uint8_t* data, int length, uint8_t** out, int* outLength, const uint8_t* key) {
    return Open(data, length, {}, false, out, outLength, key);
}

int CZelCrypto::SealWithData(const uint8_t* data, int length, const uint8_t* additional, int additionalLength,
                             uint8_t** out, int* outLength, const uint8_t* key) {
    if (additionalLength < 0 || (additionalLength > 0 && !additional)) {
        Clear(out, outLength);
        return Fail(ZELCRYPTO_BAD_ARGUMENT, -1);
    }
    return Seal(data, length, {additional, additionalLength}, out, outLength, key);
}

int CZelCrypto::OpenWithData(const uint8_t* data, int length, const uint8_t* additional, int additionalLength,
                             uint8_t** out, int* outLength, const uint8_t* key) {
    if (additionalLength < 0 || (additionalLength > 0 && !additional)) {
        Clear(out, outLength);
        return Fail(ZELCRYPTO_BAD_ARGUMENT, -1);
    }
    return Open(data, length, {additional, additionalLength}, true, out, outLength, key);
}

int CZelCrypto::Seal(const uint8_t* data, int length, CBodyCipher::Additional additional, uint8_t** out,
                     int* outLength, const uint8_t* key) {
    if (!Clear(out, outLength) || !key || length < 0 || (length > 0 && !data) || length > INT_MAX - kBodyOverhead)
        return Fail(ZELCRYPTO_BAD_ARGUMENT, -1);
    uint8_t* sealed = ModuleBuffer::Allocate(static_cast<size_t>(length) + kBodyOverhead);
    if (!sealed)
        return Fail(ZELCRYPTO_CIPHER, -1);
    if (int error = m_cipher.Seal(key, data, length, additional, sealed); error != ZELCRYPTO_OK) {
        ModuleBuffer::Free(sealed);
        return Fail(error, -1);
    }
    *out = sealed;
    *outLength = length + kBodyOverhead;
    return 1;
}

int CZelCrypto::Open(const uint8_t* data, int length, CBodyCipher::Additional additional, bool inOrder,
                     uint8_t** out, int* outLength, const uint8_t* key) {
    if (!Clear(out, outLength) || !key || length < 0 || (length > 0 && !data))
        return Fail(ZELCRYPTO_BAD_ARGUMENT, -1);
    if (length < kBodyOverhead)
        return Fail(ZELCRYPTO_AUTHENTICATION, -1);
    int plainLength = length - kBodyOverhead;
    uint8_t* plain = ModuleBuffer::Allocate(static_cast<size_t>(plainLength));
    if (!plain)
        return Fail(ZELCRYPTO_CIPHER, -1);
    // Bytes that fail the tag never leave the module.
    if (int error = m_cipher.Open(key, data, length, additional, inOrder, plain); error != ZELCRYPTO_OK) {
        ModuleBuffer::Free(plain);
        return Fail(error, -1);
    }
    *out = plain;
    *outLength = plainLength;
    return 1;
}

int CZelCrypto::GenerateKeyPair(uint8_t** publicKey, int* publicLength, uint8_t** privateKey, int* privateLength) {
    bool outs = Clear(publicKey, publicLength);
    if (!Clear(privateKey, privateLength) || !outs)
        return Fail(ZELCRYPTO_BAD_ARGUMENT, 0);
    int error = CKeyTransport::Generate(publicKey, publicLength, privateKey, privateLength);
    return error == ZELCRYPTO_OK ? 1 : Fail(error, 0);
}

int CZelCrypto::EncryptKey(const uint8_t* key, int keyLength, const uint8_t* publicKey, int publicLength,
                           uint8_t** out, int* outLength) {
    if (!Clear(out, outLength))
        return Fail(ZELCRYPTO_BAD_ARGUMENT, 0);
    int error = CKeyTransport::Wrap(key, keyLength, publicKey, publicLength, out, outLength);
    return error == ZELCRYPTO_OK ? 1 : Fail(error, 0);
}

int CZelCrypto::DecryptKey(const uint8_t* data, int length, const uint8_t* privateKey, int privateLength,
                           uint8_t** key, int* keyLength) {
    if (!Clear(key, keyLength))
        return Fail(ZELCRYPTO_BAD_ARGUMENT, 0);
    int error = CKeyTransport::Unwrap(data, length, privateKey, privateLength, key, keyLength);
    return error == ZELCRYPTO_OK ? 1 : Fail(error, 0);
}

void CZelCrypto::FreeBuffer(uint8_t* buffer) { ModuleBuffer::Free(buffer); }

extern "C" {
// Null when the object cannot work (no memory, or no AES-256-GCM in the cipher library).
ZEL_EXPORT IZelCrypto* CreateZelCrypto() {
    auto* object = new (std::nothrow) CZelCrypto;
    if (object && !object->IsReady()) {
        delete object;
        return nullptr;
    }
    return object;
}
ZEL_EXPORT void DestroyZelCrypto(IZelCrypto* object) {
    delete static_cast<CZelCrypto*>(object);
}
}

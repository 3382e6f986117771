#include "BodyCipher.h"

#include "IZelCrypto.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cstring>

static_assert(IZelCrypto::kSessionKeySize == 32);

CBodyCipher::CBodyCipher() : m_pCipher(EVP_CIPHER_fetch(nullptr, "AES-256-GCM", nullptr)) {
    m_seal.context = EVP_CIPHER_CTX_new();
    m_open.context = EVP_CIPHER_CTX_new();
}

CBodyCipher::~CBodyCipher() {
    for (Direction* direction : {&m_seal, &m_open}) {
        EVP_CIPHER_CTX_free(direction->context);
        OPENSSL_cleanse(direction->key.data(), direction->key.size());
    }
    EVP_CIPHER_free(m_pCipher);
}

bool CBodyCipher::IsReady() const { return m_pCipher && m_seal.context && m_open.context; }

bool CBodyCipher::Start(Direction& direction, bool encrypt, const uint8_t* key, const uint8_t* nonce) {
    bool sameKey = direction.keyed && CRYPTO_memcmp(direction.key.data(), key, direction.key.size()) == 0;
    const EVP_CIPHER* cipher = sameKey ? nullptr : m_pCipher;
    const uint8_t* newKey = sameKey ? nullptr : key;
    int ok = encrypt ? EVP_EncryptInit_ex2(direction.context, cipher, newKey, nonce, nullptr)
                     : EVP_DecryptInit_ex2(direction.context, cipher, newKey, nonce, nullptr);
    if (ok != 1) {
        direction.keyed = false;
        return false;
    }
    if (!sameKey) {
        std::memcpy(direction.key.data(), key, direction.key.size());
        direction.keyed = true;
    }
    return true;
}

int CBodyCipher::Seal(const uint8_t* key, const uint8_t* data, int length, uint8_t* out) {
    if (!IsReady())
        return ZELCRYPTO_CIPHER;
    uint8_t* nonce = out;
    uint8_t* text = out + IZelCrypto::kNonceSize;
    uint8_t* tag = text + length;
    // A random nonce per body: one key seals far fewer than 2^32 bodies (a key lives one login).
    if (RAND_bytes(nonce, IZelCrypto::kNonceSize) != 1)
        return ZELCRYPTO_NO_RANDOM;
    EVP_CIPHER_CTX* context = m_seal.context;
    int written = 0, last = 0;
    if (!Start(m_seal, true, key, nonce))
        return ZELCRYPTO_CIPHER;
    if (length > 0 && EVP_EncryptUpdate(context, text, &written, data, length) != 1)
        return ZELCRYPTO_CIPHER;
    if (EVP_EncryptFinal_ex(context, text + written, &last) != 1 ||
        EVP_CIPHER_CTX_ctrl(context, EVP_CTRL_AEAD_GET_TAG, IZelCrypto::kTagSize, tag) != 1)
        return ZELCRYPTO_CIPHER;
    return ZELCRYPTO_OK;
}

int CBodyCipher::Open(const uint8_t* key, const uint8_t* data, int length, uint8_t* out) {
    if (!IsReady())
        return ZELCRYPTO_CIPHER;
    if (length < IZelCrypto::kBodyOverhead)
        return ZELCRYPTO_AUTHENTICATION;
    const uint8_t* nonce = data;
    const uint8_t* text = data + IZelCrypto::kNonceSize;
    int textLength = length - IZelCrypto::kBodyOverhead;
    const uint8_t* tag = text + textLength;
    EVP_CIPHER_CTX* context = m_open.context;
    int written = 0, last = 0;
    if (!Start(m_open, false, key, nonce))
        return ZELCRYPTO_CIPHER;
    if (textLength > 0 && EVP_DecryptUpdate(context, out, &written, text, textLength) != 1)
        return ZELCRYPTO_CIPHER;
    if (EVP_CIPHER_CTX_ctrl(context, EVP_CTRL_AEAD_SET_TAG, IZelCrypto::kTagSize, const_cast<uint8_t*>(tag)) != 1)
        return ZELCRYPTO_CIPHER;
    if (EVP_DecryptFinal_ex(context, out + written, &last) != 1)
        return ZELCRYPTO_AUTHENTICATION;
    return ZELCRYPTO_OK;
}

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

int CBodyCipher::SetKey(Direction& direction, bool encrypt, const uint8_t* key) {
    if (direction.keyed && CRYPTO_memcmp(direction.key.data(), key, direction.key.size()) == 0)
        return ZELCRYPTO_OK;
    direction.keyed = false;
    int ok = encrypt ? EVP_EncryptInit_ex2(direction.context, m_pCipher, key, nullptr, nullptr)
                     : EVP_DecryptInit_ex2(direction.context, m_pCipher, key, nullptr, nullptr);
    if (ok != 1)
        return ZELCRYPTO_CIPHER;
    // A new sealing key starts its nonces at a new random point, below the top half so that the
    // count cannot wrap to a smaller nonce.
    if (encrypt && RAND_bytes(m_nonce.data(), int(m_nonce.size())) != 1)
        return ZELCRYPTO_NO_RANDOM;
    m_nonce[0] &= 0x7F;
    std::memcpy(direction.key.data(), key, direction.key.size());
    direction.keyed = true;
    direction.anyTaken = false;
    return ZELCRYPTO_OK;
}

void CBodyCipher::Increment(std::array<uint8_t, 12>& nonce) {
    for (size_t i = nonce.size(); i-- > 0;)
        if (++nonce[i] != 0)
            break;
}

void CBodyCipher::NextNonce(uint8_t* nonce) {
    Increment(m_nonce);
    std::memcpy(nonce, m_nonce.data(), m_nonce.size());
}

int CBodyCipher::Seal(const uint8_t* key, const uint8_t* data, int length, Additional additional, uint8_t* out) {
    if (!IsReady())
        return ZELCRYPTO_CIPHER;
    uint8_t* nonce = out;
    uint8_t* text = out + IZelCrypto::kNonceSize;
    uint8_t* tag = text + length;
    EVP_CIPHER_CTX* context = m_seal.context;
    if (int error = SetKey(m_seal, true, key); error != ZELCRYPTO_OK)
        return error;
    NextNonce(nonce);
    int written = 0, last = 0;
    if (EVP_EncryptInit_ex2(context, nullptr, nullptr, nonce, nullptr) != 1)
        return ZELCRYPTO_CIPHER;
    int ignored = 0;
    if (additional.length > 0 &&
        EVP_EncryptUpdate(context, nullptr, &ignored, additional.data, additional.length) != 1)
        return ZELCRYPTO_CIPHER;
    if (length > 0 && EVP_EncryptUpdate(context, text, &written, data, length) != 1)
        return ZELCRYPTO_CIPHER;
    if (EVP_EncryptFinal_ex(context, text + written, &last) != 1 ||
        EVP_CIPHER_CTX_ctrl(context, EVP_CTRL_AEAD_GET_TAG, IZelCrypto::kTagSize, tag) != 1)
        return ZELCRYPTO_CIPHER;
    return ZELCRYPTO_OK;
}

int CBodyCipher::Open(const uint8_t* key, const uint8_t* data, int length, Additional additional, bool inOrder,
                      uint8_t* out) {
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
    if (int error = SetKey(m_open, false, key); error != ZELCRYPTO_OK)
        return error;
    // Nonces are big-endian counts and the sealing side takes the next one for each body: a body
    // left out on the way, held back or sent again does not carry the one that follows.
    if (inOrder && m_open.anyTaken) {
        std::array<uint8_t, 12> next = m_open.taken;
        Increment(next);
        if (CRYPTO_memcmp(nonce, next.data(), next.size()) != 0) return ZELCRYPTO_REPLAYED;
    }
    if (EVP_DecryptInit_ex2(context, nullptr, nullptr, nonce, nullptr) != 1)
        return ZELCRYPTO_CIPHER;
    int ignored = 0;
    if (additional.length > 0 &&
        EVP_DecryptUpdate(context, nullptr, &ignored, additional.data, additional.length) != 1)
        return ZELCRYPTO_CIPHER;
    if (textLength > 0 && EVP_DecryptUpdate(context, out, &written, text, textLength) != 1)
        return ZELCRYPTO_CIPHER;
    if (EVP_CIPHER_CTX_ctrl(context, EVP_CTRL_AEAD_SET_TAG, IZelCrypto::kTagSize, const_cast<uint8_t*>(tag)) != 1)
        return ZELCRYPTO_CIPHER;
    if (EVP_DecryptFinal_ex(context, out + written, &last) != 1)
        return ZELCRYPTO_AUTHENTICATION;
    // Only a body that proved itself moves the mark.
    if (inOrder) {
        std::memcpy(m_open.taken.data(), nonce, m_open.taken.size());
        m_open.anyTaken = true;
    }
    return ZELCRYPTO_OK;
}

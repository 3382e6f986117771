#include "KeyTransport.h"

#include "IZelCrypto.h"
#include "ModuleBuffer.h"
#include "ServerKeyPin.h"

#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/encoder.h>
#include <openssl/evp.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

#include <algorithm>
#include <memory>

namespace {

struct PKeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct PKeyCtxFree {
    void operator()(EVP_PKEY_CTX* context) const { EVP_PKEY_CTX_free(context); }
};
struct EncoderFree {
    void operator()(OSSL_ENCODER_CTX* context) const { OSSL_ENCODER_CTX_free(context); }
};
using PKey = std::unique_ptr<EVP_PKEY, PKeyFree>;
using PKeyCtx = std::unique_ptr<EVP_PKEY_CTX, PKeyCtxFree>;

// An RSA key of a usable size that was read to its last byte.
bool Acceptable(const PKey& key, const uint8_t* end, const uint8_t* last) {
    return key && end == last && EVP_PKEY_is_a(key.get(), "RSA") &&
           EVP_PKEY_get_bits(key.get()) >= CKeyTransport::kMinimumKeyBits;
}

bool SetOaep(EVP_PKEY_CTX* context) {
    return EVP_PKEY_CTX_set_rsa_padding(context, RSA_PKCS1_OAEP_PADDING) > 0 &&
           EVP_PKEY_CTX_set_rsa_oaep_md(context, EVP_sha256()) > 0 &&
           EVP_PKEY_CTX_set_rsa_mgf1_md(context, EVP_sha256()) > 0;
}

}  // namespace

int CKeyTransport::Wrap(const uint8_t* key, int keyLength, const uint8_t* publicKey, int publicLength,
                        uint8_t** out, int* outLength) {
    if (!key || keyLength != IZelCrypto::kSessionKeySize || !publicKey || publicLength <= 0)
        return ZELCRYPTO_BAD_ARGUMENT;
    // The key comes from the network: it is used only when it is the key the installation trusts.
    if (!CServerKeyPin::IsTrusted(publicKey, static_cast<size_t>(publicLength)))
        return ZELCRYPTO_UNTRUSTED_KEY;
    const uint8_t* cursor = publicKey;
    PKey server(d2i_PUBKEY(nullptr, &cursor, publicLength));
    if (!Acceptable(server, cursor, publicKey + publicLength))
        return ZELCRYPTO_BAD_PUBLIC_KEY;
    PKeyCtx context(EVP_PKEY_CTX_new_from_pkey(nullptr, server.get(), nullptr));
    size_t size = 0;
    if (!context || EVP_PKEY_encrypt_init(context.get()) != 1 || !SetOaep(context.get()) ||
        EVP_PKEY_encrypt(context.get(), nullptr, &size, key, static_cast<size_t>(keyLength)) != 1)
        return ZELCRYPTO_CIPHER;
    uint8_t* buffer = ModuleBuffer::Allocate(size);
    if (!buffer)
        return ZELCRYPTO_CIPHER;
    if (EVP_PKEY_encrypt(context.get(), buffer, &size, key, static_cast<size_t>(keyLength)) != 1) {
        ModuleBuffer::Free(buffer);
        return ZELCRYPTO_CIPHER;
    }
    *out = buffer;
    *outLength = static_cast<int>(size);
    return ZELCRYPTO_OK;
}

int CKeyTransport::Unwrap(const uint8_t* data, int length, const uint8_t* privateKey, int privateLength,
                          uint8_t** key, int* keyLength) {
    if (!data || length <= 0 || !privateKey || privateLength <= 0)
        return ZELCRYPTO_BAD_ARGUMENT;
    const uint8_t* cursor = privateKey;
    PKey own(d2i_AutoPrivateKey(nullptr, &cursor, privateLength));
    if (!Acceptable(own, cursor, privateKey + privateLength))
        return ZELCRYPTO_BAD_PRIVATE_KEY;
    PKeyCtx context(EVP_PKEY_CTX_new_from_pkey(nullptr, own.get(), nullptr));
    size_t size = 0;
    if (!context || EVP_PKEY_decrypt_init(context.get()) != 1 || !SetOaep(context.get()) ||
        EVP_PKEY_decrypt(context.get(), nullptr, &size, data, static_cast<size_t>(length)) != 1)
        return ZELCRYPTO_CIPHER;
    uint8_t* buffer = ModuleBuffer::Allocate(size);
    if (!buffer)
        return ZELCRYPTO_CIPHER;
    if (EVP_PKEY_decrypt(context.get(), buffer, &size, data, static_cast<size_t>(length)) != 1 ||
        size != IZelCrypto::kSessionKeySize) {
        ModuleBuffer::Free(buffer);
        return ZELCRYPTO_BAD_KEY_BLOCK;
    }
    *key = buffer;
    *keyLength = static_cast<int>(size);
    return ZELCRYPTO_OK;
}

int CKeyTransport::Generate(uint8_t** publicKey, int* publicLength, uint8_t** privateKey, int* privateLength) {
    PKey pair(EVP_PKEY_Q_keygen(nullptr, nullptr, "RSA", static_cast<size_t>(kKeyBits)));
    if (!pair)
        return ZELCRYPTO_CIPHER;
    int publicSize = i2d_PUBKEY(pair.get(), nullptr);
    std::unique_ptr<OSSL_ENCODER_CTX, EncoderFree> encoder(
        OSSL_ENCODER_CTX_new_for_pkey(pair.get(), OSSL_KEYMGMT_SELECT_KEYPAIR, "DER", "PrivateKeyInfo", nullptr));
    unsigned char* encoded = nullptr;
    size_t encodedSize = 0;
    if (publicSize <= 0 || !encoder || OSSL_ENCODER_to_data(encoder.get(), &encoded, &encodedSize) != 1)
        return ZELCRYPTO_CIPHER;
    uint8_t* pub = ModuleBuffer::Allocate(static_cast<size_t>(publicSize));
    uint8_t* priv = ModuleBuffer::Allocate(encodedSize);
    uint8_t* cursor = pub;
    if (!pub || !priv || i2d_PUBKEY(pair.get(), &cursor) != publicSize) {
        ModuleBuffer::Free(pub);
        ModuleBuffer::Free(priv);
        OPENSSL_clear_free(encoded, encodedSize);
        return ZELCRYPTO_CIPHER;
    }
    std::copy(encoded, encoded + encodedSize, priv);
    OPENSSL_clear_free(encoded, encodedSize);
    *publicKey = pub;
    *publicLength = publicSize;
    *privateKey = priv;
    *privateLength = static_cast<int>(encodedSize);
    return ZELCRYPTO_OK;
}

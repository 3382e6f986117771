// The private key blob: layout, field padding, round trip and refusals.

#include "certstore/KeyBlob.h"
#include "certstore/KeyStore.h"

#include <gtest/gtest.h>
#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

namespace {

std::string PrivateDer(EVP_PKEY* key) {
    unsigned char* der = nullptr;
    const int length = i2d_PrivateKey(key, &der);
    std::string bytes(reinterpret_cast<char*>(der), static_cast<size_t>(length));
    OPENSSL_free(der);
    return bytes;
}

int CoefficientBytes(EVP_PKEY* key) {
    BIGNUM* qinv = nullptr;
    EVP_PKEY_get_bn_param(key, OSSL_PKEY_PARAM_RSA_COEFFICIENT1, &qinv);
    const int bytes = BN_num_bytes(qinv);
    BN_free(qinv);
    return bytes;
}

TEST(KeyBlobTest, A1024BitKeyHasTheDesignedLayoutAndRoundTrips) {
    CKeyStore::PKey key(EVP_RSA_gen(1024));
    const std::string blob = keyblob::BuildPrivateKeyBlob(key.get(), keyblob::kAlgKeyExchange);
    ASSERT_EQ(blob.size(), 596u);
    EXPECT_EQ(blob.substr(0, 20), std::string("\x07\x02\x00\x00\x00\xA4\x00\x00RSA2\x00\x04\x00\x00\x01\x00\x01\x00", 20));
    // The modulus, least significant byte first, ends with its top byte.
    EXPECT_NE(static_cast<unsigned char>(blob[20 + 127]) & 0x80, 0);

    uint32_t algorithm = 0;
    CKeyStore::PKey back(keyblob::ParsePrivateKeyBlob(blob, &algorithm));
    ASSERT_TRUE(back);
    EXPECT_EQ(algorithm, keyblob::kAlgKeyExchange);
    EXPECT_EQ(PrivateDer(back.get()), PrivateDer(key.get()));
    EXPECT_EQ(keyblob::BuildPrivateKeyBlob(key.get(), keyblob::kAlgSignature).substr(4, 4), std::string("\x00\x24\x00\x00", 4));

    for (const std::string& bad : {blob + '\0', blob.substr(0, 595), std::string("\x06") + blob.substr(1), std::string()})
        EXPECT_EQ(keyblob::ParsePrivateKeyBlob(bad), nullptr) << bad.size();
}

TEST(KeyBlobTest, ShortNumbersArePaddedWithZerosAndOddSizesAreRefused) {
    // About one key in 256 has a coefficient a byte shorter than its field.
    CKeyStore::PKey key;
    for (int tries = 0; tries < 5000 && !key; ++tries) {
        CKeyStore::PKey candidate(EVP_RSA_gen(512));
        if (CoefficientBytes(candidate.get()) < 32)
            key = std::move(candidate);
    }
    ASSERT_TRUE(key);
    const std::string blob = keyblob::BuildPrivateKeyBlob(key.get(), keyblob::kAlgKeyExchange);
    ASSERT_EQ(blob.size(), 20u + 9 * 32);
    // Coefficient field: after modulus (64), primes and exponents (4 × 32); its top byte is 0.
    EXPECT_EQ(blob[20 + 64 + 4 * 32 + 31], '\0');
    CKeyStore::PKey back(keyblob::ParsePrivateKeyBlob(blob));
    ASSERT_TRUE(back);
    EXPECT_EQ(PrivateDer(back.get()), PrivateDer(key.get()));

    CKeyStore::PKey odd(EVP_RSA_gen(520)); // 520 bits round down to 512: the modulus does not fit
    EXPECT_EQ(keyblob::BuildPrivateKeyBlob(odd.get(), keyblob::kAlgKeyExchange), "");
    EXPECT_EQ(keyblob::BuildPrivateKeyBlob(nullptr, keyblob::kAlgKeyExchange), "");
}

} // namespace

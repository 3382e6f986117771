// RSA exports on software keys, on software keys moved to a SoftHSM token, and on token keys
// named by handles; and what PKCS11 and CT_SERVER do without a usable provider.

#include "ToolkitEnv.h"

#include "TempDir.h"

#include <openssl/bn.h>
#include <openssl/core_names.h>

#include <cstdio>

namespace {

const std::vector<unsigned char> kData = Bytes("Order 2330 buy 1000 at 612.00");

const TestKey& Key1024() {
    static const TestKey key = TestKey::Generate(1024);
    return key;
}
const TestKey& OtherKey() {
    static const TestKey key = TestKey::Generate(1024);
    return key;
}

std::vector<unsigned char> Sign(const TestKey& key, int selector, int* status,
                                const std::vector<unsigned char>& data = kData) {
    unsigned char* signature = nullptr;
    int length = 0;
    *status = CR_RsaSignHash(key.Private(), key.PrivateLength(), selector, data.data(), static_cast<int>(data.size()),
                             &signature, &length);
    return Take(signature, length);
}

int Verify(const TestKey& key, int selector, const std::vector<unsigned char>& signature,
           const std::vector<unsigned char>& data = kData) {
    return CR_RsaVerifySignature(key.Public(), key.PublicLength(), selector, data.data(), static_cast<int>(data.size()),
                                 signature.data(), static_cast<int>(signature.size()));
}

std::vector<unsigned char> Encrypt(const TestKey& key, const std::vector<unsigned char>& data, int* status) {
    unsigned char* cipher = nullptr;
    int length = 0;
    *status = CR_RsaEncrypt(key.Public(), key.PublicLength(), data.data(), static_cast<int>(data.size()), &cipher, &length);
    return Take(cipher, length);
}

std::vector<unsigned char> Decrypt(const TestKey& key, const std::vector<unsigned char>& cipher, int* status) {
    unsigned char* plain = nullptr;
    int length = 0;
    *status = CR_RsaDecrypt(key.Private(), key.PrivateLength(), cipher.data(), static_cast<int>(cipher.size()), &plain, &length);
    return Take(plain, length);
}

// `openssl dgst` checking a signature: what any other program sees of it.
bool OpenSslVerifies(const TestKey& key, const char* digest, const std::vector<unsigned char>& signature) {
    TempDir dir;
    dir.Write("key.der", std::string(key.publicDer.begin(), key.publicDer.end()));
    dir.Write("sig", std::string(signature.begin(), signature.end()));
    dir.Write("data", std::string(kData.begin(), kData.end()));
    const std::string command = "cd '" + dir.str() + "' && openssl dgst -" + digest +
                                " -verify key.der -keyform DER -signature sig data >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

// Signing, verification, encryption and decryption, wherever the environment sends them.
void CheckRoundTrips(const TestKey& key) {
    int status = -1;
    const auto sha1 = Sign(key, 0, &status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(sha1.size(), 128u);
    EXPECT_EQ(Verify(key, 0, sha1), 0);
    EXPECT_TRUE(OpenSslVerifies(key, "sha1", sha1));
    const auto md5 = Sign(key, 1, &status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(Verify(key, 7, md5), 0);
    EXPECT_TRUE(OpenSslVerifies(key, "md5", md5));

    const std::vector<unsigned char> secret(117, 0x42);
    const auto cipher = Encrypt(key, secret, &status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(cipher.size(), 128u);
    EXPECT_EQ(Decrypt(key, cipher, &status), secret);
    EXPECT_EQ(status, 0);
}

using RsaTest = ToolkitTest;

TEST_F(RsaTest, SoftwareSignaturesAreStandardPkcs1) {
    CheckRoundTrips(Key1024());
    int status = -1;
    // CR_RsaSign is selector 0; PKCS#1 v1.5 signatures are deterministic.
    unsigned char* signature = nullptr;
    int length = 0;
    ASSERT_EQ(CR_RsaSign(Key1024().Private(), Key1024().PrivateLength(), kData.data(), static_cast<int>(kData.size()),
                         &signature, &length), 0);
    EXPECT_EQ(Take(signature, length), Sign(Key1024(), 0, &status));
    EXPECT_NE(Sign(Key1024(), 1, &status), Sign(Key1024(), 0, &status));
}

TEST_F(RsaTest, VerificationRefusesOtherKeysAndOtherData) {
    int status = -1;
    const auto signature = Sign(Key1024(), 0, &status);
    EXPECT_EQ(Verify(OtherKey(), 0, signature), ULMAR_ERR_VERIFY);
    EXPECT_EQ(Verify(Key1024(), 1, signature), ULMAR_ERR_VERIFY); // MD5 asked, SHA-1 given
    EXPECT_EQ(Verify(Key1024(), 0, signature, Bytes("Order 2330 buy 1000 at 612.01")), ULMAR_ERR_VERIFY);
    EXPECT_EQ(CR_RsaVerify(Key1024().Public(), Key1024().PublicLength(), kData.data(), static_cast<int>(kData.size()),
                           signature.data(), 127),
              ULMAR_ERR_VERIFY);
    // A private key where the public key belongs does not decode.
    EXPECT_EQ(CR_RsaVerify(Key1024().Private(), Key1024().PrivateLength(), kData.data(), static_cast<int>(kData.size()),
                           signature.data(), 128),
              ULMAR_ERR_DECODE);
    EXPECT_EQ(CR_RsaVerify(Key1024().Public(), Key1024().PublicLength(), kData.data(), 0, signature.data(), 128),
              ULMAR_ERR_ARGUMENT);
}

TEST_F(RsaTest, SigningRefusesBadKeysAndArguments) {
    const unsigned char junk[] = {0x30, 0x03, 0x02, 0x01, 0x00};
    unsigned char* signature = reinterpret_cast<unsigned char*>(1);
    int length = 5;
    EXPECT_EQ(CR_RsaSign(junk, sizeof junk, kData.data(), 3, &signature, &length), ULMAR_ERR_DECODE);
    EXPECT_EQ(signature, nullptr);
    EXPECT_EQ(length, 0);
    EXPECT_EQ(CR_RsaSign(Key1024().Public(), Key1024().PublicLength(), kData.data(), 3, &signature, &length),
              ULMAR_ERR_DECODE);
    EXPECT_EQ(CR_RsaSign(Key1024().Private(), 0, kData.data(), 3, &signature, &length), ULMAR_ERR_ARGUMENT);
    EXPECT_EQ(CR_RsaSign(Key1024().Private(), Key1024().PrivateLength(), nullptr, 3, &signature, &length),
              ULMAR_ERR_ARGUMENT);
    EXPECT_EQ(CR_RsaSign(Key1024().Private(), Key1024().PrivateLength(), kData.data(), 3, nullptr, &length),
              ULMAR_ERR_ARGUMENT);
}

TEST_F(RsaTest, EncryptionStopsAtTheModulusLessElevenAndDecryptionFailuresLookAlike) {
    int status = -1;
    EXPECT_TRUE(Encrypt(Key1024(), std::vector<unsigned char>(118, 1), &status).empty());
    EXPECT_EQ(status, ULMAR_ERR_ENCRYPT);
    const std::vector<unsigned char> plain = Bytes("short");
    const auto cipher = Encrypt(Key1024(), plain, &status);
    ASSERT_EQ(cipher.size(), 128u);
    const auto back = Decrypt(Key1024(), cipher, &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(back, plain); // the length out-parameter gives the plain length

    // A wrong key and a damaged cipher text fail the same way.
    EXPECT_TRUE(Decrypt(OtherKey(), cipher, &status).empty());
    EXPECT_EQ(status, ULMAR_ERR_DECRYPT);
    auto damaged = cipher;
    damaged[5] ^= 0x40;
    EXPECT_TRUE(Decrypt(Key1024(), damaged, &status).empty());
    EXPECT_EQ(status, ULMAR_ERR_DECRYPT);
    EXPECT_TRUE(Decrypt(Key1024(), std::vector<unsigned char>(cipher.begin(), cipher.begin() + 64), &status).empty());
    EXPECT_EQ(status, ULMAR_ERR_DECRYPT);
    EXPECT_TRUE(Encrypt(Key1024(), {}, &status).empty());
    EXPECT_EQ(status, ULMAR_ERR_ARGUMENT);
}

TEST_F(RsaTest, GeneratedKeysHaveExponent65537AndSign) {
    unsigned char *publicKey = nullptr, *privateKey = nullptr;
    int publicLength = 0, privateLength = 0;
    ASSERT_EQ(CR_RsaGenKey(512, &publicKey, &publicLength, &privateKey, &privateLength), 0);
    TestKey key{Take(privateKey, privateLength), Take(publicKey, publicLength)};
    const unsigned char* cursor = key.Public();
    EVP_PKEY* parsed = d2i_PUBKEY(nullptr, &cursor, key.PublicLength());
    ASSERT_TRUE(parsed);
    BIGNUM* e = nullptr;
    EVP_PKEY_get_bn_param(parsed, OSSL_PKEY_PARAM_RSA_E, &e);
    EXPECT_EQ(BN_get_word(e), 65537u);
    EXPECT_EQ(EVP_PKEY_get_bits(parsed), 512);
    BN_free(e);
    EVP_PKEY_free(parsed);
    int status = -1;
    EXPECT_EQ(Verify(key, 0, Sign(key, 0, &status)), 0);
    EXPECT_EQ(status, 0);

    // Sizes OpenSSL cannot make give no key; arguments are checked first.
    EXPECT_EQ(CR_RsaGenKey(64, &publicKey, &publicLength, &privateKey, &privateLength), ULMAR_ERR_KEY);
    EXPECT_EQ(publicKey, nullptr);
    EXPECT_EQ(privateKey, nullptr);
    EXPECT_EQ(CR_RsaGenKey(0, &publicKey, &publicLength, &privateKey, &privateLength), ULMAR_ERR_ARGUMENT);
    EXPECT_EQ(CR_RsaGenKey(512, &publicKey, nullptr, &privateKey, &privateLength), ULMAR_ERR_ARGUMENT);
}

TEST_F(RsaTest, Pkcs11WithoutAProviderProducesNothingAndCtServerFallsBack) {
    ScopedEnv module("ULMAR_PKCS11_MODULE", "/nonexistent/libnothing.so");
    const int provider = static_cast<int>(CKR_CRYPTOKI_NOT_INITIALIZED);
    {
        ScopedEnv pkcs11("PKCS11", "");
        int status = -1;
        EXPECT_TRUE(Sign(Key1024(), 0, &status).empty());
        EXPECT_EQ(status, provider);
        EXPECT_EQ(Verify(Key1024(), 0, std::vector<unsigned char>(128, 1)), provider);
        EXPECT_TRUE(Encrypt(Key1024(), kData, &status).empty());
        EXPECT_EQ(status, provider);
        EXPECT_TRUE(Decrypt(Key1024(), std::vector<unsigned char>(128, 1), &status).empty());
        EXPECT_EQ(status, provider);
        unsigned char *publicKey = nullptr, *privateKey = nullptr;
        int publicLength = 0, privateLength = 0;
        EXPECT_EQ(CR_RsaGenKey(512, &publicKey, &publicLength, &privateKey, &privateLength), provider);
        EXPECT_EQ(publicKey, nullptr);
        EXPECT_EQ(privateKey, nullptr);
    }
    ScopedEnv ctServer("CT_SERVER", "");
    CheckRoundTrips(Key1024());
}

using RsaTokenTest = TokenTest;

TEST_F(RsaTokenTest, SoftwareKeysWorkOnTheTokenForOneCall) {
    UseToken();
    CheckRoundTrips(Key1024());
    int status = -1;
    const auto signature = Sign(Key1024(), 0, &status);
    // The token's signature is the software one: PKCS#1 v1.5 is deterministic.
    ScopedEnv off("PKCS11", nullptr);
    EXPECT_EQ(Sign(Key1024(), 0, &status), signature);
}

TEST_F(RsaTokenTest, GeneratedOnTheTokenTheKeyComesBackWhole) {
    UseToken();
    unsigned char *publicKey = nullptr, *privateKey = nullptr;
    int publicLength = 0, privateLength = 0;
    ASSERT_EQ(CR_RsaGenKey(1024, &publicKey, &publicLength, &privateKey, &privateLength), 0);
    TestKey key{Take(privateKey, privateLength), Take(publicKey, publicLength)};
    ScopedEnv off("PKCS11", nullptr);
    CheckRoundTrips(key);
}

TEST_F(RsaTokenTest, TokenHandlesWorkOnTheCallersSessionAndLeaveItOpen) {
    UseToken();
    ulmar::StartProvider();
    ck_session_handle_t session = CK_INVALID_HANDLE;
    ASSERT_EQ(ulmar::OpenTokenSession(&session), CKR_OK);
    unsigned long pub = 0, priv = 0;
    ASSERT_EQ(PKCS11_ImportRsaKey(session, nullptr, 0, 0, nullptr, 0, Key1024().Private(), Key1024().PrivateLength(),
                                  &pub, &priv),
              0);
    char privText[64], pubText[64];
    std::snprintf(privText, sizeof privText, "%lx %lx", session, priv);
    std::snprintf(pubText, sizeof pubText, "%lx %lx", session, pub);
    const auto* privKey = reinterpret_cast<const unsigned char*>(privText);
    const auto* pubKey = reinterpret_cast<const unsigned char*>(pubText);

    // Without PKCS11 or CT_SERVER: the handles alone choose the token.
    ScopedEnv off("PKCS11", nullptr);
    unsigned char* out = nullptr;
    int length = 0;
    ASSERT_EQ(CR_RsaSignHash(privKey, 1, 1, kData.data(), static_cast<int>(kData.size()), &out, &length), 0);
    const auto signature = Take(out, length);
    EXPECT_EQ(Verify(Key1024(), 1, signature), 0);
    EXPECT_EQ(CR_RsaVerifySignature(pubKey, 1, 1, kData.data(), static_cast<int>(kData.size()), signature.data(),
                                    static_cast<int>(signature.size())),
              0);
    EXPECT_EQ(CR_RsaVerifySignature(pubKey, 1, 0, kData.data(), static_cast<int>(kData.size()), signature.data(),
                                    static_cast<int>(signature.size())),
              static_cast<int>(CKR_SIGNATURE_INVALID));

    ASSERT_EQ(CR_RsaEncrypt(pubKey, 1, kData.data(), static_cast<int>(kData.size()), &out, &length), 0);
    const auto cipher = Take(out, length);
    EXPECT_EQ(cipher.size(), 128u);
    ASSERT_EQ(CR_RsaDecrypt(privKey, 1, cipher.data(), static_cast<int>(cipher.size()), &out, &length), 0);
    EXPECT_EQ(Take(out, length), kData);

    // A handle the provider does not know is its failure.
    char badText[64];
    std::snprintf(badText, sizeof badText, "%lx %lx", session, 0xBADUL);
    EXPECT_EQ(CR_RsaSign(reinterpret_cast<const unsigned char*>(badText), 1, kData.data(), 3, &out, &length),
              static_cast<int>(CKR_OBJECT_HANDLE_INVALID));
    EXPECT_EQ(out, nullptr);

    ck_session_info info{};
    EXPECT_EQ(ulmar::Provider()->C_GetSessionInfo(session, &info), CKR_OK);
    ulmar::Provider()->C_CloseSession(session);
}

} // namespace

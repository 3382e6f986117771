// Digests, triple-DES and random bytes, in software and on a SoftHSM token, and what PKCS11 and
// CT_SERVER do when no provider can be used.

#include "ToolkitEnv.h"
#include "Ulmar32.h"

#include <openssl/evp.h>

#include <cstring>

namespace {

const std::string kAbcSha1 = "a9993e364706816aba3e25717850c26c9cd0d89d";
const std::string kAbcMd5 = "900150983cd24fb0d6963f7d28e17f72";
// Keys with odd parity in every byte, as a token wants them.
const unsigned char kK1[8] = {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF};
const unsigned char kK2[8] = {0xFE, 0xDC, 0xBA, 0x98, 0x76, 0x54, 0x32, 0x10};
const unsigned char kK3[8] = {0x89, 0xAB, 0xCD, 0xEF, 0x01, 0x23, 0x45, 0x67};
const unsigned char kIv[8] = {1, 2, 3, 4, 5, 6, 7, 8};

std::vector<unsigned char> Key(std::initializer_list<const unsigned char*> parts) {
    std::vector<unsigned char> key;
    for (const unsigned char* part : parts)
        key.insert(key.end(), part, part + 8);
    return key;
}

std::string DigestHex(int (*digest)(const unsigned char*, int, unsigned char*), int size, int* status) {
    unsigned char out[20] = {};
    *status = digest(reinterpret_cast<const unsigned char*>("abc"), 3, out);
    return Hex(out, static_cast<size_t>(size));
}

// Encrypts, checks the length, and returns the cipher text as hex ("" on failure).
std::string Encrypt(const std::vector<unsigned char>& key, const std::vector<unsigned char>& data, int* status) {
    unsigned char* cipher = nullptr;
    int length = 0;
    *status = CR_3DesEncrypt(key.data(), static_cast<int>(key.size()), kIv, data.data(), static_cast<int>(data.size()),
                             &cipher, &length);
    const std::string hex = cipher ? Hex(cipher, static_cast<size_t>(length)) : "";
    CR_FreeMem(cipher);
    return hex;
}

std::vector<unsigned char> Unhex(const std::string& hex) {
    std::vector<unsigned char> bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(static_cast<unsigned char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

// OpenSSL's own des-ede3-cbc of the data: the reference.
std::string Reference(const std::vector<unsigned char>& key24, const std::vector<unsigned char>& data) {
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    std::vector<unsigned char> out(data.size() + 8);
    int update = 0, final = 0;
    EVP_EncryptInit_ex(ctx, EVP_des_ede3_cbc(), nullptr, key24.data(), kIv);
    EVP_EncryptUpdate(ctx, out.data(), &update, data.data(), static_cast<int>(data.size()));
    EVP_EncryptFinal_ex(ctx, out.data() + update, &final);
    EVP_CIPHER_CTX_free(ctx);
    return Hex(out.data(), static_cast<size_t>(update + final));
}

// The triple-DES rules, wherever the current environment sends the toolkit.
void CheckTripleDes() {
    const auto twoKey = Key({kK1, kK2});
    const auto k1k2k1 = Key({kK1, kK2, kK1});
    const auto threeKey = Key({kK1, kK2, kK3});
    int status = -1;
    for (size_t size : {1u, 8u, 15u, 16u, 100u}) {
        const std::vector<unsigned char> data(size, 0x5A);
        const std::string cipher = Encrypt(threeKey, data, &status);
        ASSERT_EQ(status, 0) << size;
        EXPECT_EQ(cipher.size() / 2, (size / 8 + 1) * 8) << size;
        EXPECT_EQ(cipher, Reference(threeKey, data)) << size;
        // Two keys are K1 K2 K1.
        EXPECT_EQ(Encrypt(twoKey, data, &status), Encrypt(k1k2k1, data, &status)) << size;

        const auto bytes = Unhex(cipher);
        unsigned char* plain = nullptr;
        int length = 0;
        ASSERT_EQ(CR_3DesDecrypt(threeKey.data(), 24, kIv, bytes.data(), static_cast<int>(bytes.size()), &plain, &length), 0);
        EXPECT_EQ(std::vector<unsigned char>(plain, plain + length), data);
        CR_FreeMem(plain);
    }
}

using SymmetricTest = ToolkitTest;

TEST_F(SymmetricTest, DigestsGiveTheStandardVectors) {
    int status = -1;
    EXPECT_EQ(DigestHex(CR_SHA1, 20, &status), kAbcSha1);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(DigestHex(CR_MD5, 16, &status), kAbcMd5);
    EXPECT_EQ(status, 0);
    unsigned char out[20];
    EXPECT_EQ(CR_SHA1(nullptr, 3, out), ULMAR_ERR_ARGUMENT);
    EXPECT_EQ(CR_MD5(reinterpret_cast<const unsigned char*>("abc"), 0, out), ULMAR_ERR_ARGUMENT);
    EXPECT_EQ(CR_SHA1(reinterpret_cast<const unsigned char*>("abc"), 3, nullptr), ULMAR_ERR_ARGUMENT);
}

TEST_F(SymmetricTest, TripleDesInSoftware) { CheckTripleDes(); }

TEST_F(SymmetricTest, TripleDesRefusesBadArgumentsAndWrongKeys) {
    const auto key = Key({kK1, kK2, kK3});
    const unsigned char data[8] = {};
    unsigned char* out = reinterpret_cast<unsigned char*>(1);
    int length = 99;
    EXPECT_EQ(CR_3DesEncrypt(key.data(), 24, kIv, data, 0, &out, &length), ULMAR_ERR_ARGUMENT);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(length, 0);
    EXPECT_EQ(CR_3DesEncrypt(key.data(), 24, nullptr, data, 8, &out, &length), ULMAR_ERR_ARGUMENT);
    EXPECT_EQ(CR_3DesEncrypt(key.data(), 24, kIv, data, 8, nullptr, &length), ULMAR_ERR_ARGUMENT);
    for (int size : {8, 32, 23, 25})
        EXPECT_EQ(CR_3DesEncrypt(key.data(), size, kIv, data, 8, &out, &length), ULMAR_ERR_KEY) << size;
    EXPECT_EQ(CR_3DesDecrypt(key.data(), 8, kIv, data, 8, &out, &length), ULMAR_ERR_KEY);

    int status = -1;
    const auto cipher = Unhex(Encrypt(key, std::vector<unsigned char>(20, 7), &status));
    const auto wrong = Key({kK3, kK2, kK1});
    EXPECT_EQ(CR_3DesDecrypt(wrong.data(), 24, kIv, cipher.data(), static_cast<int>(cipher.size()), &out, &length),
              ULMAR_ERR_DECRYPT);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(length, 0);
    // Not a whole number of blocks.
    EXPECT_EQ(CR_3DesDecrypt(key.data(), 24, kIv, cipher.data(), 13, &out, &length), ULMAR_ERR_DECRYPT);
}

TEST_F(SymmetricTest, RandomBytesFillTheWholeBuffer) {
    unsigned char buffer[64];
    std::memset(buffer, 0xEE, sizeof buffer);
    EXPECT_EQ(CR_GenRandom(0, buffer), ULMAR_ERR_ARGUMENT);
    EXPECT_EQ(CR_GenRandom(-1, buffer), ULMAR_ERR_ARGUMENT);
    EXPECT_EQ(buffer[0], 0xEE);
    EXPECT_EQ(CR_GenRandom(8, nullptr), ULMAR_ERR_ARGUMENT);
    ASSERT_EQ(CR_GenRandom(32, buffer), 0);
    EXPECT_EQ(buffer[32], 0xEE);
    unsigned char other[32];
    ASSERT_EQ(CR_GenRandom(32, other), 0);
    EXPECT_NE(std::memcmp(buffer, other, 32), 0);
}

TEST_F(SymmetricTest, Pkcs11WithoutAProviderReturnsItsValueAndCtServerFallsBack) {
    ScopedEnv module("ULMAR_PKCS11_MODULE", "/nonexistent/libnothing.so");
    const auto key = Key({kK1, kK2, kK3});
    const std::vector<unsigned char> data(10, 1);
    {
        ScopedEnv pkcs11("PKCS11", ""); // an empty value counts
        int status = -1;
        EXPECT_EQ(DigestHex(CR_SHA1, 20, &status), std::string(40, '0'));
        EXPECT_EQ(status, static_cast<int>(CKR_CRYPTOKI_NOT_INITIALIZED));
        EXPECT_EQ(Encrypt(key, data, &status), "");
        EXPECT_EQ(status, static_cast<int>(CKR_CRYPTOKI_NOT_INITIALIZED));
        unsigned char buffer[4] = {9, 9, 9, 9};
        EXPECT_EQ(CR_GenRandom(4, buffer), static_cast<int>(CKR_CRYPTOKI_NOT_INITIALIZED));
        EXPECT_EQ(Hex(buffer, 4), "00000000"); // zeroed first
    }
    ScopedEnv ctServer("CT_SERVER", "1");
    int status = -1;
    EXPECT_EQ(DigestHex(CR_MD5, 16, &status), kAbcMd5);
    EXPECT_EQ(status, 0);
    CheckTripleDes();
    unsigned char buffer[4];
    EXPECT_EQ(CR_GenRandom(4, buffer), 0);
}

using SymmetricTokenTest = TokenTest;

TEST_F(SymmetricTokenTest, DigestsTripleDesAndRandomRunOnTheToken) {
    UseToken();
    int status = -1;
    EXPECT_EQ(DigestHex(CR_SHA1, 20, &status), kAbcSha1);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(DigestHex(CR_MD5, 16, &status), kAbcMd5);
    EXPECT_EQ(status, 0);
    CheckTripleDes();
    unsigned char buffer[16] = {};
    EXPECT_EQ(CR_GenRandom(16, buffer), 0);
    EXPECT_NE(Hex(buffer, 16), std::string(32, '0'));
}

TEST_F(SymmetricTokenTest, FinalizeEndsTheProviderAndCallsItAgainTheSecondTime) {
    UseToken("CT_SERVER");
    int status = -1;
    DigestHex(CR_SHA1, 20, &status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(CR_Finalize(), 0);
    EXPECT_EQ(CR_Finalize(), static_cast<int>(CKR_CRYPTOKI_NOT_INITIALIZED));
    // Not started again: with only CT_SERVER the work goes on in software.
    EXPECT_EQ(DigestHex(CR_SHA1, 20, &status), kAbcSha1);
    EXPECT_EQ(status, 0);
}

} // namespace

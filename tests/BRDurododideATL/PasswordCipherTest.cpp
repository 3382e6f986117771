// The protection of saved passwords: byte-exact with two-key triple DES under the MD5 of the
// setting, and strict about what it accepts back.

#include "ShellRun.h"
#include "SigningEnv.h"
#include "ZelCertProps/CertProps.h"

#include <gtest/gtest.h>

namespace {

std::string Md5Hex(const std::string& text) {
    CByteBuffer digest, hex;
    CMD5().Digest(text.data(), text.size(), digest);
    hex.ToHex(digest.Data(), digest.Length());
    return hex.Str();
}

class PasswordCipherTest : public ::testing::Test {
protected:
    SigningEnv env;
};

TEST_F(PasswordCipherTest, RoundTripsEveryLengthAndPadsToWholeBlocks) {
    std::string password;
    for (int length = 1; length <= 40; ++length) {
        // Printable ASCII mixed with Big5 bytes.
        password += length % 3 ? static_cast<char>('!' + length) : "\xB1\x4B"[length % 2];
        std::string sealed, back;
        ASSERT_EQ(ProtectPassword(password, sealed), 0);
        CByteBuffer bytes;
        ASSERT_TRUE(bytes.FromBase64(sealed));
        EXPECT_EQ(bytes.Length(), (length / 8 + 1) * 8) << length;
        ASSERT_EQ(UnprotectPassword(sealed, back), 0) << length;
        EXPECT_EQ(back, password);
    }
}

TEST_F(PasswordCipherTest, OpenSslDecryptsWithTheMd5OfTheDesignedDefault) {
    EXPECT_EQ(PasswordCipherKey(), "A1C4E7B2D9F03C5E8B6A2D4F7C1E9B03");
    std::string sealed;
    ASSERT_EQ(ProtectPassword("pfx-Pass7", sealed), 0);
    const ShellResult run = ShellRun("printf '%s' '" + sealed + "' | openssl enc -d -des-ede-cbc -K " +
                                     Md5Hex(PasswordCipherKey()) + " -iv 0 -a -A");
    ASSERT_EQ(run.status, 0);
    EXPECT_EQ(run.output, "pfx-Pass7");
}

TEST_F(PasswordCipherTest, TheKeyComesFromTheSetting) {
    std::string sealed, back;
    ASSERT_EQ(ProtectPassword("pfx-Pass7", sealed), 0);
    env.WriteVantorIni("[Password]\nCipherKey=00112233445566778899AABBCCDDEEFF\n");
    EXPECT_EQ(PasswordCipherKey(), "00112233445566778899AABBCCDDEEFF");
    std::string other;
    ASSERT_EQ(ProtectPassword("pfx-Pass7", other), 0);
    EXPECT_NE(other, sealed);
    const ShellResult run = ShellRun("printf '%s' '" + other + "' | openssl enc -d -des-ede-cbc -K " +
                                     Md5Hex("00112233445566778899AABBCCDDEEFF") + " -iv 0 -a -A");
    EXPECT_EQ(run.output, "pfx-Pass7");
    // Made under the other key: the padding does not check out.
    EXPECT_EQ(UnprotectPassword(sealed, back), 5208);
    EXPECT_EQ(back, "");
}

TEST_F(PasswordCipherTest, RefusesEmptyTextsAndTextsWithoutProperPadding) {
    std::string out = "x";
    EXPECT_EQ(ProtectPassword("", out), 5005);
    EXPECT_EQ(out, "");
    EXPECT_EQ(UnprotectPassword("", out), 5005);
    EXPECT_EQ(UnprotectPassword("not base64 at all!", out), 5208);
    EXPECT_EQ(UnprotectPassword("----", out), 5208);

    // A last plaintext byte of 9: the lenient decipher keeps the block, the password check
    // refuses it. Likewise a pad whose other bytes differ.
    CByteBuffer key;
    const std::string setting = PasswordCipherKey();
    CMD5().Digest(setting.data(), setting.size(), key);
    for (const std::string& plain : {std::string("abcdefg\x09"), std::string("abcdef\x07\x02")}) {
        CDesCipher cipher;
        cipher.SetAlgorithm(CDesCipher::kTdea2);
        cipher.SetKey(key.Data(), key.Length());
        ASSERT_TRUE(cipher.Encrypt(plain.data(), 8));
        CByteBuffer text;
        text.ToBase64(cipher.Output().Data(), 8);  // the pad block cut off
        EXPECT_EQ(UnprotectPassword(text.Str(), out), 5208);
        EXPECT_EQ(out, "");
    }
}

} // namespace

// The byte buffer's conversions and files, and the DES cipher's padding rules.

#include "TempDir.h"
#include "ZelCertProps/CertProps.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

TEST(ByteBufferTest, ContentIsFollowedByTwoZeroBytes) {
    CByteBuffer buffer;
    EXPECT_EQ(buffer.Data(), nullptr);
    EXPECT_FALSE(buffer.Reset(0));
    EXPECT_FALSE(buffer.Append(nullptr, 3));
    ASSERT_TRUE(buffer.Append("ab", 2));
    ASSERT_TRUE(buffer.Append("c", 1));
    EXPECT_EQ(buffer.Str(), "abc");
    EXPECT_EQ(buffer.Data()[3], 0);
    EXPECT_EQ(buffer.Data()[4], 0);
    EXPECT_FALSE(buffer.Append("x", 0));
    EXPECT_EQ(buffer.Str(), "abc");
    ASSERT_TRUE(buffer.AssignReversed("\x01\x02\x03", 3));
    EXPECT_EQ(buffer.Str(), "\x03\x02\x01");
}

TEST(ByteBufferTest, Base64AndHexText) {
    struct Case {
        std::string bytes, base64, hex;
    } cases[] = {
        {"a", "YQ==", "61"},
        {"ab", "YWI=", "6162"},
        {"abc", "YWJj", "616263"},
        {std::string("\x00\xff\x10\xfe", 4), "AP8Q/g==", "00FF10FE"},
    };
    for (const Case& c : cases) {
        CByteBuffer buffer;
        ASSERT_TRUE(buffer.ToBase64(c.bytes.data(), static_cast<int32_t>(c.bytes.size())));
        EXPECT_EQ(buffer.Str(), c.base64);
        ASSERT_TRUE(buffer.FromBase64(c.base64));
        EXPECT_EQ(buffer.Str(), c.bytes);
        ASSERT_TRUE(buffer.ToHex(c.bytes.data(), static_cast<int32_t>(c.bytes.size())));
        EXPECT_EQ(buffer.Str(), c.hex);
    }
    CByteBuffer buffer;
    EXPECT_FALSE(buffer.ToBase64("abc", 0));
    EXPECT_FALSE(buffer.ToBase64(nullptr, 3));
    EXPECT_FALSE(buffer.ToHex("abc", 0));
}

TEST(ByteBufferTest, FromBase64StripsAnArmourAndLineBreaks) {
    struct Case {
        const char* text;
        bool ok;
        std::string bytes;
    } cases[] = {
        {"-----BEGIN CERTIFICATE-----\r\nYWJj\r\nZGVm\r\n-----END CERTIFICATE-----\r\n", true, "abcdef"},
        {"-----BEGIN X-----\nYWJjZA==\n-----END X-----", true, "abcd"},
        {"YWJj ZGVm\n", true, "abcdef"},
        // A single marker has no body end.
        {"----YWJj", false, ""},
        // A header without a footer.
        {"-----BEGIN X-----\nYWJj\n", false, ""},
        {"", false, ""},
        // Unpadded: the end of the body reads as an unknown symbol, as it always has.
        {"YQ", true, std::string("a\0", 2)},
    };
    for (const Case& c : cases) {
        CByteBuffer buffer;
        EXPECT_EQ(buffer.FromBase64(c.text), c.ok) << c.text;
        EXPECT_EQ(buffer.Str(), c.bytes) << c.text;
    }
}

TEST(ByteBufferTest, FilesAreReadWholeAndWrittenPrivate) {
    TempDir dir;
    const std::string path = dir.str() + "/blob.bin";
    CByteBuffer buffer;
    EXPECT_FALSE(buffer.WriteFile(path));
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_FALSE(buffer.ReadFile(dir.Write("empty.bin", "").string()));
    EXPECT_FALSE(buffer.ReadFile(dir.str() + "/missing.bin"));
    EXPECT_FALSE(buffer.ReadFile(""));

    ASSERT_TRUE(buffer.Assign(std::string("\x00\x01zz", 4)));
    ASSERT_TRUE(buffer.WriteFile(path));
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    CByteBuffer back;
    ASSERT_TRUE(back.ReadFile(path));
    EXPECT_EQ(back.Str(), std::string("\x00\x01zz", 4));
}

TEST(DesCipherTest, PaddingAddsOneToEightBytes) {
    const std::string key = "0123456789abcdef";
    for (int length : {1, 7, 8, 9, 16}) {
        CDesCipher cipher;
        cipher.SetAlgorithm(CDesCipher::kTdea2);
        cipher.SetKey(key.data(), 16);
        const std::string plain(static_cast<size_t>(length), 'p');
        ASSERT_TRUE(cipher.Encrypt(plain.data(), length));
        EXPECT_EQ(cipher.Output().Length(), (length / 8 + 1) * 8) << length;
        const CByteBuffer sealed = cipher.Output();
        CDesCipher back;
        back.SetAlgorithm(CDesCipher::kTdea2);
        back.SetKey(key.data(), 16);
        ASSERT_TRUE(back.Decrypt(sealed.Data(), sealed.Length()));
        EXPECT_EQ(back.Output().Str(), plain);
    }
}

TEST(DesCipherTest, EveryAlgorithmRoundTripsAndShortKeysAreRefused) {
    const std::string key = "0123456789abcdefFEDCBA98";
    for (int algorithm : {CDesCipher::kDes, CDesCipher::kTdea2, CDesCipher::kTdea3, 0x1234}) {
        CDesCipher cipher;
        cipher.SetAlgorithm(algorithm);
        cipher.SetKey(key.data(), 24);
        ASSERT_TRUE(cipher.Encrypt("secret!", 7)) << algorithm;
        const CByteBuffer sealed = cipher.Output();
        CDesCipher back;
        back.SetAlgorithm(algorithm);
        back.SetKey(key.data(), 24);
        ASSERT_TRUE(back.Decrypt(sealed.Data(), sealed.Length()));
        EXPECT_EQ(back.Output().Str(), "secret!");
    }
    CDesCipher shortKey;
    shortKey.SetAlgorithm(CDesCipher::kTdea3);
    shortKey.SetKey(key.data(), 16);
    EXPECT_FALSE(shortKey.Encrypt("secret!", 7));
    EXPECT_FALSE(shortKey.Encrypt(nullptr, 7));
}

TEST(DesCipherTest, DecryptDropsPaddingByTheLastByteAlone) {
    const std::string key = "0123456789abcdef";
    auto sealNoPad = [&](const std::string& blocks) {
        // Enciphered with a whole pad block, which is then cut off: the text ends in the given
        // last byte.
        CDesCipher cipher;
        cipher.SetAlgorithm(CDesCipher::kTdea2);
        cipher.SetKey(key.data(), 16);
        cipher.Encrypt(blocks.data(), static_cast<int32_t>(blocks.size()));
        return cipher.Output().Str().substr(0, blocks.size());
    };
    struct Case {
        std::string plain;
        std::string kept;
    } cases[] = {
        {"abcdefg\x09", "abcdefg\x09"},     // 9 keeps the whole block
        {std::string("abcdefg\x00", 8), std::string("abcdefg\x00", 8)},
        {"abcdef\x07\x02", "abcdef"},       // the other pad byte is not checked
        {"abcdefgh\x08\x08\x08\x08\x08\x08\x08\x08", "abcdefgh"},
    };
    for (const Case& c : cases) {
        const std::string sealed = sealNoPad(c.plain);
        CDesCipher back;
        back.SetAlgorithm(CDesCipher::kTdea2);
        back.SetKey(key.data(), 16);
        ASSERT_TRUE(back.Decrypt(sealed.data(), static_cast<int32_t>(sealed.size())));
        EXPECT_EQ(back.Output().Str(), c.kept);
    }
}

} // namespace

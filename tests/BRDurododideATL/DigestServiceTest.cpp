// The digest services and the error texts.

#include "ShellRun.h"
#include "TempDir.h"
#include "BRDurododideATL/DigestService.h"
#include "BRDurododideATL/ErrorText.h"
#include "ZelCommon/UtilLib.h"

#include <gtest/gtest.h>

namespace {

// The digest of the bytes of a file as the openssl command gives it, upper-case.
std::string OpenSslDigest(const std::string& algorithm, const std::string& file) {
    std::string hex = ShellRun("openssl dgst -" + algorithm + " -r " + file).output;
    hex = hex.substr(0, hex.find(' '));
    for (char& c : hex)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return hex;
}

std::string Utf8(const std::u16string& text) { return CUtilLib::UTF16toUTF8(text); }

TEST(DigestServiceTest, HashChoosesBytesAndAlgorithmByFlags) {
    TempDir dir;
    const std::string ansi = dir.Write("ansi", "abc").string();
    const std::string wide = dir.Write("wide", std::string("a\0b\0c\0", 6)).string();
    struct Case {
        int flags;
        const std::string* file;
        const char* algorithm;
    } cases[] = {
        {0x11, &ansi, "md5"},    {0x10, &ansi, "sha1"},   {0x12, &ansi, "sha1"},   {0x13, &ansi, "sha256"},
        {0x14, &ansi, "sha512"}, {1, &wide, "md5"},       {0, &wide, "sha1"},      {2, &wide, "sha1"},
        {3, &wide, "sha256"},    {4, &wide, "sha512"},    {5, &wide, "sha1"},      {6, &wide, "sha1"},
        {7, &wide, "sha1"},      {0x101, &wide, "md5"},
    };
    for (const Case& c : cases) {
        int error = -1;
        EXPECT_EQ(Utf8(hash(u"abc", c.flags, error)), OpenSslDigest(c.algorithm, *c.file)) << c.flags;
        EXPECT_EQ(error, 0);
    }
    int error = 0;
    EXPECT_EQ(Utf8(hash(u"abc", 0x11, error)), "900150983CD24FB0D6963F7D28E17F72");
    EXPECT_EQ(hash(u"", 1, error), u"");
    EXPECT_EQ(error, 5005);
}

TEST(DigestServiceTest, AnsiBytesAreBig5) {
    TempDir dir;
    // "憑證" in code page 950.
    const std::string big5 = dir.Write("big5", "\xBE\xCC\xC3\xD2").string();
    int error = -1;
    EXPECT_EQ(Utf8(hash(u"憑證", 0x10, error)), OpenSslDigest("sha1", big5));
    EXPECT_EQ(error, 0);
}

TEST(DigestServiceTest, HashFileReadsTheWholeFile) {
    TempDir dir;
    const std::string file = dir.Write("data.bin", std::string("\x00\x01\x02zz\xff", 6)).string();
    int error = -1;
    EXPECT_EQ(Utf8(hashFile(CUtilLib::UTF8toUTF16(file), 3, error)), OpenSslDigest("sha256", file));
    EXPECT_EQ(error, 0);
    // 0x10 does not change the bytes of a file.
    EXPECT_EQ(Utf8(hashFile(CUtilLib::UTF8toUTF16(file), 0x11, error)), OpenSslDigest("md5", file));

    struct Case {
        std::string path;
        int error;
    } failures[] = {
        {dir.Write("empty.bin", "").string(), 1002},
        {dir.str() + "/missing.bin", 5902},
        {"", 5070},  // no chooser: as if cancelled
    };
    for (const Case& c : failures) {
        EXPECT_EQ(hashFile(CUtilLib::UTF8toUTF16(c.path), 1, error), u"") << c.path;
        EXPECT_EQ(error, c.error) << c.path;
    }
    // The chooser's answer is used like a given path; cancelling it gives 5070.
    EXPECT_EQ(Utf8(hashFile(u"", 1, error, [&](std::string& path) { path = file; return true; })),
              OpenSslDigest("md5", file));
    EXPECT_EQ(hashFile(u"", 1, error, [](std::string&) { return false; }), u"");
    EXPECT_EQ(error, 5070);
}

TEST(ErrorTextTest, MessagesEndWithTheCode) {
    struct Case {
        int code;
        const char* utf8;
    } cases[] = {
        {0, "成功(0)"},
        {5208, "PKCS12 密碼錯誤(5208)"},
        {5070, "使用者按下\"取消\"按鈕(5070)"},
        {7701, "一般錯誤(7701)"},  // 5001's text with its own code
        {8707, "P12 檔早已載入(8707)"},
        {1001, "無法建立目錄(1001)"},
        {5009, "錯誤碼未定義(5009) "},  // between two rows: the default, with its blank
        {-3, "錯誤碼未定義(-3) "},
        {9999, "錯誤碼未定義(9999) "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CUtilLib::ANSItoUTF8(FormatErrorMessage(c.code)), c.utf8) << c.code;
    // Code page 950 bytes, not UTF-8: "成功" is A6 A8 A5 5C.
    EXPECT_EQ(FormatErrorMessage(0), "\xA6\xA8\xA5\\(0)");
}

} // namespace

// The shared properties file: escapes, encodings, replacing lines in place and what a save
// leaves alone.

#include "SigningEnv.h"
#include "ZelCertProps/CertProps.h"
#include "ZelCommon/UtilLib.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

class PropertiesFileTest : public ::testing::Test {
protected:
    std::string File() const { return env.Dir().str() + "/" + CPropertiesFile::kFileName; }
    std::string Text() const { return env.Dir().Read(CPropertiesFile::kFileName); }

    SigningEnv env;
};

TEST_F(PropertiesFileTest, ValuesRoundTripThroughTheirEscapes) {
    // "憑證" as a folder name, in engine text.
    const std::string big5Path = "/home/u/" + CUtilLib::UTF8toANSI("憑證") + "/Brelmont.pfx";
    const std::string windowsPath = "C:\\Users\\radizid\\Brelmont.pfx";
    ASSERT_EQ(CPropertiesFile::SaveEntry(File(), "A123456789", big5Path, "pw#1=!"), 0);
    ASSERT_EQ(CPropertiesFile::SaveEntry(File(), "B123456789", windowsPath, "secret"), 0);
    const std::string text = Text();
    EXPECT_NE(text.find("A123456789_PfxFileName=/home/u/\\u6191\\u8B49/Brelmont.pfx\r\n"), std::string::npos);
    EXPECT_NE(text.find("B123456789_PfxFileName=C\\:\\\\Users\\\\radizid\\\\Brelmont.pfx\r\n"), std::string::npos);
    EXPECT_EQ(std::count_if(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; }), 0);

    std::string path, password;
    ASSERT_EQ(CPropertiesFile::ReadEntry(File(), "A123456789", path, password), 0);
    EXPECT_EQ(path, big5Path);
    EXPECT_EQ(password, "pw#1=!");
    ASSERT_EQ(CPropertiesFile::ReadEntry(File(), "b123456789", path, password), 0);  // case aside
    EXPECT_EQ(path, windowsPath);
    EXPECT_EQ(password, "secret");
    struct stat st {};
    ASSERT_EQ(::stat(File().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(PropertiesFileTest, DecodingTable) {
    struct Case {
        std::string line;
        std::string text;  // UTF-8 of the engine text
    } cases[] = {
        {"  k=a\\\\ub\\:c\\!\\=\\#  ", "k=a\\ub:c!=#"},  // one pass: "\\u" is a backslash and "u"
        {"k=\\u6191\\u8b49", "k=憑證"},                   // either letter case
        {"k=\\u61", "k=\\u61"},                            // too short: kept
        {"k=\\uZZZZ\\q", "k=\\uZZZZ\\q"},                  // not hexadecimal, unknown escape: kept
        {"k=\xE6\x86\x91", "k=憑"},                        // UTF-8
        {"k=\xBE\xCC", "k=憑"},                            // not UTF-8: code page 950
    };
    for (const Case& c : cases)
        EXPECT_EQ(CUtilLib::ANSItoUTF8(CPropertiesFile::DecodeLine(c.line)), c.text) << c.line;
}

TEST_F(PropertiesFileTest, SavingReplacesFoundLinesAndKeepsTheRest) {
    const std::string sealed = [] {
        std::string out;
        ProtectPassword("old", out);
        return out;
    }();
    // A foreign line in Big5, a comment-like line and another ID, with LF endings.
    env.Dir().Write(CPropertiesFile::kFileName, "# kept\n\xBE\xCC=x\na123456789_PfxFileName=/old.pfx\nC1_PfxFileName=/c.pfx\n"
                                                "A123456789_Password=" + sealed + "\n");
    ASSERT_EQ(CPropertiesFile::SaveEntry(File(), "A123456789", "/new.pfx", "new"), 0);
    EXPECT_EQ(Text().substr(0, Text().find("A123456789_Password=")),
              "# kept\r\n\xBE\xCC=x\r\nA123456789_PfxFileName=/new.pfx\r\nC1_PfxFileName=/c.pfx\r\n");
    std::string path, password;
    ASSERT_EQ(CPropertiesFile::ReadEntry(File(), "A123456789", path, password), 0);
    EXPECT_EQ(path, "/new.pfx");
    EXPECT_EQ(password, "new");

    // A new ID appends its path, then its password.
    ASSERT_EQ(CPropertiesFile::SaveEntry(File(), "D1", "/d.pfx", "pw"), 0);
    const std::string text = Text();
    EXPECT_LT(text.find("C1_PfxFileName"), text.find("D1_PfxFileName"));
    EXPECT_LT(text.find("D1_PfxFileName"), text.find("D1_Password"));
}

TEST_F(PropertiesFileTest, ReadFailures) {
    std::string path = "x", password = "y";
    EXPECT_EQ(CPropertiesFile::ReadEntry(File(), "A1", path, password), 1201);
    env.Dir().Write(CPropertiesFile::kFileName, "");
    EXPECT_EQ(CPropertiesFile::ReadEntry(File(), "A1", path, password), 1202);
    // An existing empty file takes the entry.
    EXPECT_EQ(CPropertiesFile::SaveEntry(File(), "A1", "/a.pfx", "pw"), 0);
    // No password line: no path either.
    env.Dir().Write(CPropertiesFile::kFileName, "A1_PfxFileName=/a.pfx\r\n");
    EXPECT_EQ(CPropertiesFile::ReadEntry(File(), "A1", path, password), 0);
    EXPECT_EQ(path, "");
    // A password made under another key: the path stays, the password does not.
    env.Dir().Write(CPropertiesFile::kFileName, "A1_PfxFileName=/a.pfx\r\nA1_Password=QUJDREVGR0g=\r\n");
    EXPECT_EQ(CPropertiesFile::ReadEntry(File(), "A1", path, password), 5208);
    EXPECT_EQ(path, "/a.pfx");
    EXPECT_EQ(password, "");
    // No entry at all.
    EXPECT_EQ(CPropertiesFile::ReadEntry(File(), "Z9", path, password), 0);
    EXPECT_EQ(path, "");
}

} // namespace

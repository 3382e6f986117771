#include "TempDir.h"
#include "regkey/RegKey.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

namespace {

class RegKeyTest : public ::testing::Test {
protected:
    void SetUp() override { ::setenv("XDG_CONFIG_HOME", m_config.str().c_str(), 1); }
    TempDir m_config;
};

TEST_F(RegKeyTest, AKeyIsOneIniFileFoundWithoutRegardToCase) {
    CRegKey key;
    EXPECT_FALSE(key.Open("Software\\Zelta Works\\Main"));
    ASSERT_TRUE(key.Open("Software\\Zelta Works\\Main", true));
    std::filesystem::path file = m_config.path() / "zelta/registry/software/zelta works/main.ini";
    EXPECT_EQ(CRegKey::KeyFile("Software/ZELTA WORKS\\main"), file.string());
    EXPECT_TRUE(std::filesystem::exists(file));
    EXPECT_EQ(std::filesystem::status(m_config.path() / "zelta/registry").permissions() &
                  std::filesystem::perms::all,
              std::filesystem::perms::owner_all);

    ASSERT_TRUE(key.SetString("CA_PATH", "C:\\Tollo\\551\\\xA4\xA4\\"));
    ASSERT_TRUE(key.SetDWord("Count", 4000000000u));
    CRegKey again;
    ASSERT_TRUE(again.Open("SOFTWARE\\zelta works\\MAIN"));
    std::string text;
    uint32_t number = 0;
    EXPECT_TRUE(again.QueryString("ca_path", text));
    EXPECT_EQ(text, "C:\\Tollo\\551\\\xA4\xA4\\");
    EXPECT_TRUE(again.QueryDWord("COUNT", number));
    EXPECT_EQ(number, 4000000000u);
    EXPECT_EQ(again.QueryType("missing"), CRegKey::None);
}

TEST_F(RegKeyTest, ValuesKeepOneTypeAndAnyName) {
    CRegKey key;
    ASSERT_TRUE(key.Open("Software\\Quarvik\\Tollo551\\A123456789\\S", true));
    const std::vector<std::string> names = {"SEQ_NO", "with\\back/slash", "", "@", "\xA4\xA4\xA4\xE5", "Key/Path"};
    for (const std::string& name : names)
        ASSERT_TRUE(key.SetString(name, "v-" + name)) << name;
    for (const std::string& name : names) {
        std::string value;
        EXPECT_TRUE(key.QueryString(name, value)) << name;
        EXPECT_EQ(value, "v-" + name);
    }
    ASSERT_TRUE(key.SetDWord("SEQ_NO", 7));
    std::string text;
    uint32_t number = 0;
    EXPECT_EQ(key.QueryType("SEQ_NO"), CRegKey::DWord);
    EXPECT_FALSE(key.QueryString("SEQ_NO", text));
    EXPECT_TRUE(key.QueryDWord("SEQ_NO", number));
    EXPECT_EQ(number, 7u);
    EXPECT_TRUE(key.DeleteValue("seq_no"));
    EXPECT_FALSE(key.DeleteValue("seq_no"));
    EXPECT_EQ(key.QueryType("SEQ_NO"), CRegKey::None);
}

TEST_F(RegKeyTest, PathsThatLeaveTheRegistryAreRefused) {
    for (std::string path : {std::string(), std::string("Software\\..\\..\\x"), std::string("Software\\\\x"),
                             std::string(".."), std::string("a/./b"), std::string("a\\b\\"),
                             std::string("a\0b", 3)}) {
        CRegKey key;
        EXPECT_TRUE(CRegKey::KeyFile(path).empty()) << path;
        EXPECT_FALSE(key.Open(path, true)) << path;
        EXPECT_FALSE(key.SetString("x", "y"));
    }
    EXPECT_FALSE(std::filesystem::exists(m_config.path() / "x.ini"));
}

}  // namespace

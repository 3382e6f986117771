// The rules of a new PFX password as the settings give them, and the OK checks of the
// certificate file and deploy-target dialogs, without windows.

#include "system/Browsers.h"
#include "gateway/GatewaySettings.h"
#include "certs/PfxPwdRules.h"

#include <gtest/gtest.h>

using namespace Vantor;

namespace {

class PfxPwdRulesTest : public ::testing::Test {
protected:
    void SetUp() override { ResetSettings(); }
    void TearDown() override { ResetSettings(); }
};

PwdRules Rules(int min, int max, bool digit, bool upper, bool lower, bool symbol) {
    return {min, max, digit, upper, lower, symbol};
}

const std::string kTooShort = "密碼長度不足\n";
const std::string kTooLong = "密碼長度超過限制\n";
const std::string kNoDigit = "憑證檔密碼必需包含數字\n";
const std::string kNoUpper = "憑證檔密碼必需包含大寫英文字母\n";
const std::string kNoLower = "憑證檔密碼必需包含小寫英文字母\n";
const std::string kNoSymbol = "憑證檔密碼必需包含特殊符號\n";

} // namespace

TEST_F(PfxPwdRulesTest, SettingsGiveTheRules) {
    struct Case {
        const char *minLen, *maxLen, *digit, *upper, *lower, *punctuation;
        PwdRules rules;
    };
    const Case cases[] = {
        {"8", "12", "Y", "Y", "N", "", Rules(8, 12, true, true, false, false)},
        {"abc", "6x", "y", "Yes", "Y", "Y", Rules(0, 6, false, false, true, true)},
        {" +10", "-4", "", " Y", "Y ", "N", Rules(10, 0, false, false, false, false)},
    };
    for (const Case& c : cases) {
        SetSetting("pfx.pwd.minLen", c.minLen);
        SetSetting("pfx.pwd.maxLen", c.maxLen);
        SetSetting("pfx.pwd.digit", c.digit);
        SetSetting("pfx.pwd.UCAlph", c.upper);
        SetSetting("pfx.pwd.LCAlph", c.lower);
        SetSetting("pfx.pwd.punctuation", c.punctuation);
        const PwdRules rules = ReadPwdRules();
        EXPECT_EQ(rules.minLength, c.rules.minLength) << c.minLen;
        EXPECT_EQ(rules.maxLength, c.rules.maxLength) << c.maxLen;
        EXPECT_EQ(rules.digit, c.rules.digit) << c.digit;
        EXPECT_EQ(rules.upper, c.rules.upper) << c.upper;
        EXPECT_EQ(rules.lower, c.rules.lower) << c.lower;
        EXPECT_EQ(rules.symbol, c.rules.symbol) << c.punctuation;
    }
    SetSetting("pfx.pwd.prompt", "憑證檔密碼長度 8 至 12 碼");
    EXPECT_EQ(GetPfxPwdPrompt(), "憑證檔密碼長度 8 至 12 碼");
}

TEST_F(PfxPwdRulesTest, PasswordsAgainstTheRules) {
    const PwdRules gateway = Rules(8, 10, true, true, false, false);
    const PwdRules wide = Rules(8, 12, true, true, false, false);
    const PwdRules all = Rules(0, 0, true, true, true, true);
    const PwdRules symbol = Rules(8, 0, false, false, false, true);
    struct Case {
        std::string password;
        PwdRules rules;
        std::string message;
    };
    const Case cases[] = {
        {"abcdefg1", gateway, kNoUpper},
        {"Abcdefg1", gateway, ""},
        {"ABCDEFGH", gateway, kNoDigit},
        {"Abcdefg", gateway, kTooShort},
        {"Abcdefgh123", gateway, kTooLong},
        {"Abcdefgh12", gateway, ""},
        // The ceiling of 10 (the trading client's certificate box) holds under a wider maximum
        // and without one.
        {"Abcdefgh123", wide, kTooLong},
        {"Abcdefgh123", Rules(0, 0, false, false, false, false), kTooLong},
        {"Abcdefgh12", Rules(0, 0, false, false, false, false), ""},
        {"Abcdefgh1", Rules(8, 9, false, false, false, false), ""},
        {"Abcdefgh12", Rules(8, 9, false, false, false, false), kTooLong},
        // The floor of 8 holds whatever the gateway's minimum, and comes before the classes.
        {"", all, kTooShort},
        {"Ab1!xyz", all, kTooShort},
        {"Ab1!xyzw", all, ""},
        {"abc", Rules(4, 2, true, true, true, true), kTooShort},
        {"ABCDEFG!", all, kNoDigit},
        {"ABCDEF1!", all, kNoLower},
        {"abcdef1!", all, kNoUpper},
        {"Abcdefg1", all, kNoSymbol},
        // A blank or a Chinese character is a symbol; Chinese characters are no letters or digits.
        {"abcdefg h", symbol, ""},
        {"abcdefg中", symbol, ""},
        {"中文密碼中文密碼", Rules(8, 0, false, true, false, false), kNoUpper},
        {"中文密碼中文密碼", Rules(8, 0, true, false, false, false), kNoDigit},
        {"中文密碼中文密碼", Rules(8, 0, false, false, true, false), kNoLower},
        // Lengths count UTF-16 units: a character beyond the basic plane counts twice.
        {"\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80", symbol, ""},
        {"\xF0\x9F\x98\x80" "Abcdefg1", gateway, ""},
        {"\xF0\x9F\x98\x80" "Abcdefg12", gateway, kTooLong},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CheckPasswordRules(c.password, c.rules), c.message) << c.password;
}

TEST_F(PfxPwdRulesTest, DialogChecksInTheirOrder) {
    const PwdRules all = Rules(0, 0, true, true, true, true);
    // Save: the trimmed path first, then the confirmation, then the rules; only the first.
    EXPECT_EQ(CheckSavePfxFields(" \t ", "a", "b", all), "憑證儲存路徑未指定\n");
    EXPECT_EQ(CheckSavePfxFields("/a.pfx", "abc", "abd", all), "密碼與密碼確認欄位值不同\n");
    EXPECT_EQ(CheckSavePfxFields("/a.pfx", "", "", all), kTooShort);
    EXPECT_EQ(CheckSavePfxFields("/a.pfx", "Ab1!xyzw", "Ab1!xyzw", all), "");
    // Change: the path is not trimmed; the confirmation of the new password, then the rules.
    EXPECT_EQ(CheckChgPfxPwdFields("", "a", "b", all), "憑證檔路徑未指定");
    EXPECT_EQ(CheckChgPfxPwdFields(" ", "Ab1!xyzw", "Ab1!xyzW", all), "新密碼與新密碼確認值不相同");
    EXPECT_EQ(CheckChgPfxPwdFields(" ", "", "", all), kTooShort);
    EXPECT_EQ(CheckChgPfxPwdFields("/a.pfx", "Ab1!xyzw", "Ab1!xyzw", all), "");
    // Load: any password, also none.
    EXPECT_EQ(CheckLoadPfxFields(""), "憑證檔儲存路徑未指定");
    EXPECT_EQ(CheckLoadPfxFields("/a.pfx"), "");
    // Deploy targets: a browser first; the password may be empty when its confirmation is.
    EXPECT_EQ(CheckDepCertFields(false, "a", "b"), "請先指定目的瀏覽器");
    EXPECT_EQ(CheckDepCertFields(true, "a", "b"), "瀏覽器憑證密碼與密碼確認不同");
    EXPECT_EQ(CheckDepCertFields(true, "", ""), "");
    EXPECT_EQ(CheckDepCertNoPwdFields(false), "未指定目的瀏覽器");
    EXPECT_EQ(CheckDepCertNoPwdFields(true), "");
}

TEST_F(PfxPwdRulesTest, ChosenFolderKeepsTheFileName) {
    const std::pair<std::pair<const char*, const char*>, const char*> cases[] = {
        {{"/", "/home/u/Certs/S.pfx"}, "/S.pfx"},
        {{"/tmp/x", "/home/u/Certs/S.pfx"}, "/tmp/x/S.pfx"},
        {{"/tmp/x/", "S.pfx"}, "/tmp/x/S.pfx"},
        {{"/tmp/憑證", "/a/憑證.pfx"}, "/tmp/憑證/憑證.pfx"},
    };
    for (const auto& [in, path] : cases)
        EXPECT_EQ(PathInFolder(in.first, in.second), path) << in.first;
}

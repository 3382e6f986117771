// The login id and password on the certificate manager's standard input.

#include "StartArguments.h"

#include <gtest/gtest.h>

#include <cstdio>

using namespace Vantor;

TEST(StartArgumentsTest, SplitAtTheFirstBlankOnly) {
    const struct {
        const char* text;
        const char* loginId;
        const char* password;
    } cases[] = {
        {"A123456789 pass word", "A123456789", "pass word"},
        {"A123456789  secret ", "A123456789", " secret "},    // two blanks: the password starts with one
        {"A123456789\tsecret", "", "A123456789\tsecret"},     // a tab does not split
        {"A123456789\nsecret\n", "", "A123456789\nsecret\n"}, // the old writer's lines: no automatic login
        {"A123456789", "", "A123456789"},
        {"", "", ""},
        {" \t\n A123 \"q\"", "A123", "\"q\""}, // leading blanks and controls skipped, quotes kept
    };
    for (const auto& c : cases) {
        const StartArguments parsed = ParseStartArguments(c.text);
        EXPECT_EQ(parsed.loginId, c.loginId) << c.text;
        EXPECT_EQ(parsed.password, c.password) << c.text;
    }
}

TEST(StartArgumentsTest, ReadsAtMostFourKilobytesOfTheInput) {
    std::FILE* input = std::tmpfile();
    ASSERT_TRUE(input);
    const std::string password(5000, 'p');
    std::fputs(("A123 " + password).c_str(), input);
    std::rewind(input);
    const StartArguments parsed = ReadStartArguments(input);
    std::fclose(input);
    EXPECT_EQ(parsed.loginId, "A123");
    EXPECT_EQ(parsed.password, password.substr(0, 4096 - 5));
    EXPECT_TRUE(ReadStartArguments(nullptr).loginId.empty());
}

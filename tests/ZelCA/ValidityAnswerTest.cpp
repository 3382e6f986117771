// The certificate server's answers about a personal ID: codes, and the certificates listed as
// expiring soon or expired recently.
#include "ZelCA/ValidityAnswer.h"

#include <gtest/gtest.h>

#include <ctime>

namespace {

// The date the given number of days from 2026-03-10 (a date without clock changes near it).
std::string Day(int offset) {
    std::tm day{};
    day.tm_year = 2026 - 1900;
    day.tm_mon = 2;
    day.tm_mday = 10 + offset;
    day.tm_isdst = -1;
    std::mktime(&day);
    char text[16];
    std::strftime(text, sizeof text, "%Y%m%d", &day);
    return text;
}

std::string Answer(const std::string& status, int endOffset) {
    return "castatus=" + status + "|validdate=" + Day(-300) + "|expiredate=" + Day(endOffset) + "\r\n";
}

TEST(ValidityAnswer, CodesAndLists) {
    const std::string today = Day(0);
    struct Case {
        const char* name;
        std::string answer;
        int code;
        std::vector<std::string> expiring;
        std::vector<std::string> expired;
    };
    const Case cases[] = {
        {"valid, ends in 9 days: listed with 9 left", Answer("0|", 9), 2,
         {"9", "A123456789", "name", Day(-300), Day(9)}, {}},
        {"valid, ends in 25 days: not listed", Answer("0|", 25), 2, {}, {}},
        {"status 31 is valid", Answer("31", 40), 2, {}, {}},
        {"status 20", Answer("20", 40), 1, {}, {}},
        {"expired 10 days ago: listed and valid", Answer("30", -10), 2, {}, {"A123456789"}},
        {"expired 40 days ago: fails", Answer("30", -40), -1, {}, {}},
        {"an answer beginning with 100 is valid whatever follows", "100 castatus=99|expiredate=" + Day(90), 2, {}, {}},
        {"unknown status", Answer("77", 40), -3, {}, {}},
        {"no status", "<html>garbage</html>", -3, {}, {}},
        {"status cut short", "castatus=", -3, {}, {}},
        {"dates that are no dates list nothing", "castatus=0||expiredate=2026xx01", 2, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CValidityLists lists;
        EXPECT_EQ(CValidityAnswer::Judge(c.answer, today, "A123456789", "name", lists), c.code);
        EXPECT_EQ(lists.expiring, c.expiring);
        EXPECT_EQ(lists.expired, c.expired);
    }
}

TEST(ValidityAnswer, AnIdIsListedOnce) {
    CValidityLists lists;
    for (int i = 0; i < 2; ++i) {
        CValidityAnswer::Judge(Answer("0|", 3), Day(0), "A123456789", "first", lists);
        CValidityAnswer::Judge(Answer("30", -2), Day(0), "B223456781", "second", lists);
    }
    EXPECT_EQ(lists.expiring.size(), 5u);
    EXPECT_EQ(lists.expired, std::vector<std::string>{"B223456781"});
}

} // namespace

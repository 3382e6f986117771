// The code lists: the rules of a request text, one list per client session.

#include "CodeLists.h"

#include <gtest/gtest.h>

namespace {

TEST(CodeListsTest, RequestTextsAndOneListPerSession) {
    struct Case {
        const char* topic;
        const char* text;
        const char* answer;
    };
    const Case cases[] = {
        {"SUB/M/127.0.0.1:1/A", "+2330+2454", "OK"},
        {"SUB/M/127.0.0.1:1/A", "-2454+TXF", "OK"},
        {"SUB/M/127.0.0.1:1/A", "2330", "ERR"},
        {"SUB/M/127.0.0.1:1/A", "+2330+", "ERR"},
        {"SUB/M/127.0.0.1:1/A", "", "ERR"},
        {"SUB/M/127.0.0.1:1/A", "+23 30", "ERR"},
        {"SUB/M", "+1101", "ERR"},
        {"SUB/M1/127.0.0.1:1/B", "+1101", "OK"},
    };
    CCodeLists lists;
    for (const Case& c : cases)
        EXPECT_EQ(lists.Apply(c.topic, c.text), c.answer) << c.topic << " " << c.text;
    // A refused text changes nothing; each session keeps its own list.
    EXPECT_EQ(lists.CodesOf("127.0.0.1:1/A"), (std::vector<std::string>{"2330", "TXF"}));
    EXPECT_EQ(lists.CodesOf("127.0.0.1:1/B"), (std::vector<std::string>{"1101"}));
    EXPECT_TRUE(lists.CodesOf("127.0.0.1:1/C").empty());
}

} // namespace

// The code lists: the rules of a request text, one list per client session, and the lists kept
// in a file across a restart of the bus services.

#include "CodeLists.h"
#include "TempDir.h"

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

// A restarted DemoBus serves the sessions that registered before it: they do not send their
// lists again while their own bus connection stays up.
TEST(CodeListsTest, ListsKeptInAFileOutliveTheProcess) {
    TempDir dir;
    const std::string file = dir.str() + "/bus-code-lists.txt";
    {
        CCodeLists lists;
        lists.KeepIn(file);
        EXPECT_EQ(lists.Apply("SUB/M/127.0.0.1:1/A", "+2330+2454+1101"), "OK");
        EXPECT_EQ(lists.Apply("SUB/M/127.0.0.1:1/A", "-2454"), "OK");
        EXPECT_EQ(lists.Apply("SUB/M/127.0.0.1:1/B", "+TXF"), "OK");
        EXPECT_EQ(lists.Apply("SUB/M/127.0.0.1:1/B", "-TXF"), "OK");
        EXPECT_EQ(lists.Apply("SUB/M/127.0.0.1:1/C", "+23 30"), "ERR");
    }
    CCodeLists restarted;
    restarted.KeepIn(file);
    EXPECT_EQ(restarted.CodesOf("127.0.0.1:1/A"), (std::vector<std::string>{"2330", "1101"}));
    EXPECT_TRUE(restarted.CodesOf("127.0.0.1:1/B").empty());
    EXPECT_EQ(restarted.Lists().size(), 1u);
    // Changes after the restart go on from the kept list.
    EXPECT_EQ(restarted.Apply("SUB/M/127.0.0.1:1/A", "+2330+2603"), "OK");
    CCodeLists again;
    again.KeepIn(file);
    EXPECT_EQ(again.CodesOf("127.0.0.1:1/A"), (std::vector<std::string>{"2330", "1101", "2603"}));
}

} // namespace

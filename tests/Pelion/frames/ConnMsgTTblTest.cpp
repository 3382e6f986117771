#include "Pelion/frames/ConnMsgTTbl.h"
#include "Pelion/frames/ServerPacket.h"
#include "PelionMessages.h"
#include "PromptRecorder.h"
#include "TempDir.h"
#include "ZelCommon/files/EnvMgr.h"

#include <gtest/gtest.h>

namespace {

class ConnMsgTTblTest : public ::testing::Test {
protected:
    void SetUp() override { CEnvMgr::Reset((m_root.path() / "Bin" / "Pelion").string()); }
    void TearDown() override { CEnvMgr::Reset(); }

    TempDir m_root;
    PromptRecorder m_prompts;
};

TEST_F(ConnMsgTTblTest, BuiltInRowsAndTheirLookups) {
    m_root.Write("Data/Realconfig.cfg", "");
    CConnMsgTTbl table;
    table.Load();
    struct Row {
        const char* tr;
        int32_t type;
        int32_t kind;
    };
    const Row byTR[] = {
        {"030000", 7, 3},  {"030001", 8, 1},  {"000010", 21, 3}, {"000011", 22, 3}, {"020000", 16, 3},
        {"020003", 26, 3}, {"010020", 18, 3}, {"010022", 19, 3}, {"010021", 20, 3}, {"000001", 2, 1},
        {"000002", 3, 1},  {"050000", 48, 1}, {"999999", 0, 0},  {"20000", 0, 0},
    };
    for (const Row& row : byTR) {
        SCOPED_TRACE(row.tr);
        EXPECT_EQ(table.FindByTR(row.tr).type, row.type);
        EXPECT_EQ(table.GetKind(row.tr), row.kind);
    }
    // "020000" is in the table twice: its text gives the first row, both types give the text.
    EXPECT_EQ(table.FindByType(PT_LOGIN).tr, "020000");
    EXPECT_EQ(table.FindByType(PT_LOGIN_ALT).tr, "020000");
    EXPECT_EQ(table.FindByType(PT_LOGIN_ALT).kind, 3);
    // A reply's TR number formats to the table's key.
    EXPECT_EQ(table.FindByTR(CServerPacket::TrText(50000)).type, PT_SERVICE);
    // Unknown types answer nothing, and look-ups add nothing.
    EXPECT_EQ(table.FindByType(999).tr, "");
    EXPECT_EQ(table.FindByType(999).kind, 0);
    EXPECT_EQ(table.FindByType(0).tr, "");
    EXPECT_EQ(table.FindByTR("999999").type, 0);
    EXPECT_TRUE(m_prompts.prompts.empty());
}

TEST_F(ConnMsgTTblTest, RealconfigAddsRealtimeRows) {
    m_root.Write("Data/Realconfig.cfg",
                 "# real-time packet types\n"
                 "   # an indented comment is skipped too\n"
                 "\n"
                 " \t \n"
                 "  600001   90  \r\n"
                 "600002 7\n"       // built-in type: only the TR is new
                 "600003\n"         // no type
                 "600004 abc\n"     // not a number
                 "600005 0\n"       // not a packet type
                 "600006 -4\n"
                 "600007\t93\n"
                 "600001 94\n");    // the first row of a TR wins
    CConnMsgTTbl table;
    table.Load();
    EXPECT_TRUE(m_prompts.prompts.empty());

    EXPECT_EQ(table.FindByTR("600001").type, 90);
    EXPECT_EQ(table.GetKind("600001"), TR_KIND_REALTIME);
    EXPECT_EQ(table.FindByType(90).tr, "600001");
    EXPECT_EQ(table.FindByType(90).kind, TR_KIND_REALTIME);

    EXPECT_EQ(table.FindByTR("600002").type, 7);
    EXPECT_EQ(table.GetKind("600002"), TR_KIND_REALTIME);
    EXPECT_EQ(table.FindByType(7).tr, "030000");
    EXPECT_EQ(table.FindByType(7).kind, TR_KIND_LOGIN);

    for (const char* skipped : {"600003", "600004", "600005", "600006", "#", "real-time"})
        EXPECT_EQ(table.FindByTR(skipped).type, 0) << skipped;
    EXPECT_EQ(table.FindByTR("600007").type, 93);
    EXPECT_EQ(table.FindByType(94).tr, "600001");
}

// Rows that would take over the process's own messages (copy-data ids 5 and 6 are its results
// and requests) are refused with a log line. A row of a built-in TR leaves the TR's login-phase row
// as it was and adds only a new type; the rows after them count.
TEST_F(ConnMsgTTblTest, RowsOfTheProcesssOwnIdsAreRefusedAndABuiltInTrAddsOnlyItsNewType) {
    m_root.Write("Data/Realconfig.cfg", "190005 5\n190006 6\n010021 95\n000010 7\n190085 85\n");
    std::vector<std::string> log;
    CConnMsgTTbl table;
    table.Load([&](const std::string& line) { log.push_back(line); });
    EXPECT_TRUE(m_prompts.prompts.empty());
    for (uint32_t id : kPelionCopyIds)
        EXPECT_NE(table.FindByType(int32_t(id)).kind, TR_KIND_REALTIME) << id;
    EXPECT_EQ(table.FindByTR("190005").type, 0);
    EXPECT_EQ(table.FindByTR("190006").type, 0);
    EXPECT_EQ(table.FindByTR("010021").type, PT_CA_INFO);
    EXPECT_EQ(table.GetKind("010021"), TR_KIND_LOGIN);
    EXPECT_EQ(table.FindByType(95).tr, "010021");
    EXPECT_EQ(table.FindByType(95).kind, TR_KIND_REALTIME);
    // Neither its TR nor its type is new: nothing changes.
    EXPECT_EQ(table.FindByTR("000010").type, PT_PUBLIC_KEY);
    EXPECT_EQ(table.FindByType(7).tr, "030000");
    EXPECT_EQ(table.FindByType(7).kind, TR_KIND_LOGIN);
    EXPECT_EQ(table.FindByType(85).tr, "190085");
    EXPECT_EQ(table.GetKind("190085"), TR_KIND_REALTIME);
    EXPECT_EQ(log, (std::vector<std::string>{
                       "ERROR: Realconfig.cfg row \"190005 5\" refused: its packet type is one of the program's own "
                       "message ids.",
                       "ERROR: Realconfig.cfg row \"190006 6\" refused: its packet type is one of the program's own "
                       "message ids.",
                   }));
}

TEST_F(ConnMsgTTblTest, MissingRealconfigIsToldAndBuiltInRowsStay) {
    CConnMsgTTbl table;
    table.Load();
    ASSERT_EQ(m_prompts.prompts.size(), 1u);
    EXPECT_EQ(m_prompts.prompts[0].text, CEnvMgr::GetDataDir() + "/Realconfig.cfg can not find.");
    EXPECT_EQ(table.FindByTR("000010").type, PT_PUBLIC_KEY);
    EXPECT_EQ(table.FindByType(PID_CLIENTPOLL).tr, "000002");
}

}  // namespace

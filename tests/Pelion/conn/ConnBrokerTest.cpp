// The connections against the demo broker: its main server, file server and CONNECT proxy.
#include "../ConnTestSupport.h"
#include "DemoBrokerFixture.h"
#include "Pelion/frames/ConnMsgTTbl.h"
#include "Pelion/conn/ConnTCPFileServer.h"
#include "Pelion/conn/ConnTCPMainServer.h"
#include "ZelCommon/files/EnvMgr.h"

#include <gtest/gtest.h>

namespace {

class ConnBrokerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        EnsureCoreApp();
        s_broker = new CDemoBrokerFixture();
        ASSERT_TRUE(s_broker->Start()) << s_broker->Output();
    }
    static void TearDownTestSuite() {
        delete s_broker;
        s_broker = nullptr;
    }
    void SetUp() override {
        m_root.Write("Data/Realconfig.cfg", "");
        CEnvMgr::Reset((m_root.path() / "Bin" / "Pelion").string());
        m_table.Load();
    }
    void TearDown() override { CEnvMgr::Reset(); }

    template <class Conn> void Prepare(Conn& conn, CTestOwner& owner) {
        conn.SetOwner(owner.Hwnd());
        conn.SetTRTable(&m_table);
    }
    static std::string Main() { return "127.0.0.1:" + std::to_string(s_broker->MainPort()); }
    static std::string File() { return "127.0.0.1:" + std::to_string(s_broker->FilePort()); }
    static std::string Proxy(const std::string& credentials) {
        return "127.0.0.1:" + std::to_string(s_broker->ProxyPort()) + credentials;
    }
    static bool Send(CConnBase& conn, const std::string& frame) {
        return conn.Send(reinterpret_cast<const uint8_t*>(frame.data()), frame.size());
    }

    static CDemoBrokerFixture* s_broker;
    TempDir m_root;
    CConnMsgTTbl m_table;
};
CDemoBrokerFixture* ConnBrokerTest::s_broker = nullptr;

uint32_t TrOf(const std::string& frame) {
    ServerPacketHeader header;
    ServerPacketHeader::Read(reinterpret_cast<const uint8_t*>(frame.data()), frame.size(), header);
    return header.trNumber;
}

// Direct and through the proxy: the service TR arrives as a service reply (its body counts among
// the sealed ones; the dialog drops it once opened), an unknown one as a result.
TEST_F(ConnBrokerTest, MainServerRepliesReachTheOwnerByType) {
    for (const std::string& proxy : {std::string(), Proxy(":proxy:" + s_broker->Password("proxy"))}) {
        SCOPED_TRACE(proxy.empty() ? "direct" : "proxy");
        CTestOwner owner;
        CConnTCPMainServer conn;
        Prepare(conn, owner);
        conn.SetModes(!proxy.empty(), 1, false);
        ASSERT_TRUE(conn.Connect(Main(), proxy));
        ASSERT_TRUE(Send(conn, MakeFrame(50000, "")));
        ASSERT_TRUE(Send(conn, MakeFrame(987654, "")));
        ASSERT_TRUE(owner.WaitFor([&] { return owner.record.packets.size() == 2; }));
        owner.Pump(100);
        ASSERT_EQ(owner.record.packets.size(), 2u);
        EXPECT_EQ(TrOf(owner.record.packets[0].frame), 50000u);
        EXPECT_EQ(owner.record.packets[0].type, PT_SERVICE);
        EXPECT_EQ(TrOf(owner.record.packets[1].frame), 987654u);
        EXPECT_EQ(owner.record.packets[1].type, 5);
        EXPECT_EQ(owner.record.packets[1].connId, 1u);
        ASSERT_EQ(owner.record.notices.size(), 1u);
        EXPECT_EQ(owner.record.notices[0], (std::pair<uint64_t, int64_t>{1, 1}));
    }
}

TEST_F(ConnBrokerTest, ProxyWithoutCredentialsRefusesWithoutANotice) {
    CTestOwner owner;
    CConnTCPMainServer conn;
    Prepare(conn, owner);
    conn.SetModes(true, 1, false);
    EXPECT_FALSE(conn.Connect(Main(), Proxy("")));
    EXPECT_FALSE(conn.Connect(Main(), Proxy(":proxy:wrong")));
    owner.Pump(50);
    EXPECT_TRUE(owner.record.notices.empty());
}

// Plain frames and HTTP POST; the file-server reply of its TR arrives as a direct reply.
TEST_F(ConnBrokerTest, FileServerRepliesArriveAsDirectReplies) {
    for (bool http : {false, true}) {
        SCOPED_TRACE(http);
        CTestOwner owner;
        CConnTCPFileServer conn;
        Prepare(conn, owner);
        conn.SetModes(false, 0, http);
        ASSERT_TRUE(conn.Connect(File(), ""));
        ASSERT_TRUE(Send(conn, MakeFrame(30001, "nothing\x01"
                                                "0\x01")));
        ASSERT_TRUE(Send(conn, MakeFrame(30001, "nothing\x01"
                                                "1\x01")));
        ASSERT_TRUE(owner.WaitFor([&] { return owner.record.packets.size() == 2; }));
        for (const auto& packet : owner.record.packets) {
            EXPECT_EQ(packet.type, 9);
            EXPECT_EQ(packet.connId, 0u);
            EXPECT_EQ(TrOf(packet.frame), 30001u);
        }
        EXPECT_EQ(owner.DisconnectNotices(), 0);
    }
}

// Last: it stops the broker.
TEST_F(ConnBrokerTest, ZStoppingTheBrokerEndsBothConnectionsWithOneNoticeEach) {
    CTestOwner owner;
    CConnTCPMainServer main;
    CConnTCPFileServer file;
    Prepare(main, owner);
    Prepare(file, owner);
    ASSERT_TRUE(main.Connect(Main(), ""));
    ASSERT_TRUE(file.Connect(File(), ""));
    s_broker->Stop();
    ASSERT_TRUE(owner.WaitFor([&] { return owner.DisconnectNotices() == 2; }));
    owner.Pump(100);
    std::vector<std::pair<uint64_t, int64_t>> ends;
    for (auto& notice : owner.record.notices)
        if (notice.first == 2) ends.push_back(notice);
    std::sort(ends.begin(), ends.end());
    EXPECT_EQ(ends, (std::vector<std::pair<uint64_t, int64_t>>{{2, 0}, {2, 1}}));
    EXPECT_EQ(main.GetRunningCount(), 0);
    EXPECT_EQ(file.GetRunningCount(), 0);
}

} // namespace

// The dialog's bus: the client made from the login reply's settings, its batch topic, the
// records relayed to the client windows, a restart by a second login reply, the bus switch, and
// a session of a demo user against the demo bus services.
#include "../PelionRoot.h"
#include "../SolRecorder.h"

#include "DemoSystemFixture.h"
#include "NatsServer.h"
#include "Pelion/PelionApp.h"
#include "Pelion/dialog/PelionDlg.h"
#include "ZelCommon/files/EnvMgr.h"
#include "ZelUI/status/TaskbarNotifier.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <thread>

using namespace std::chrono_literals;

namespace {

// A client window registered with the dialog: the records it was relayed.
struct ClientWindow {
    std::vector<std::pair<uint32_t, std::string>> records;
    std::function<void()> onRecord;
    CMsgWindow window{[this](const CMsg& msg) {
        if (msg.message == zel::WM_COPYDATA && msg.copyId != PT_LOGIN_BLOCK && msg.copyId != PT_BUS_SWITCH) {
            records.emplace_back(msg.copyId, std::string(msg.data));
            if (onRecord) onRecord();
        }
        return int64_t(0);
    }};
    size_t Count(const std::string& data) const {
        size_t n = 0;
        for (const auto& record : records)
            n += record.second == data;
        return n;
    }
};

// A plain publisher on the test's server.
struct Publisher {
    CBusContext context;
    std::unique_ptr<CBusSession> session;
    explicit Publisher(const std::string& host) {
        const char* props[] = {"SESSION_HOST", host.c_str(), nullptr, nullptr};
        if (CBusSession::Create(props, context, {}, session) != kBusOk || session->Connect() != kBusOk)
            session.reset();
    }
    void Send(const std::string& topic, const std::string& payload) {
        BusMsgPtr msg(BinaryMsg(topic, payload));
        session->SendMsg(*msg);
    }
};

class PelionBusTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_server = new NatsServer;
        s_started = s_server->Start();
    }
    static void TearDownTestSuite() {
        delete s_server;
        s_server = nullptr;
    }
    void SetUp() override {
        ASSERT_TRUE(s_started) << "nats-server did not start";
        ASSERT_TRUE(m_dlg.Create());
        // The batch converter forwards the payload as record 40.
        m_dlg.BusConverters() = m_recorder.Table([](CSolClient& client, const SolMessage& message) {
            client.PostToClients(40, int32_t(message.payload.size()), message.payload.data());
        });
        CWinMsg::SendMessage(m_dlg.GetHwnd(), UM_REGISTER_CLIENT, m_client.window.GetHwnd());
        SetBus(s_server->HostPort(), "HT.test/A1");
    }
    void TearDown() override { m_dlg.DestroyWindow(); }

    void SetBus(const std::string& host, const std::string& clientName) {
        BusSettings& bus = m_dlg.Bus();
        bus.strHost = host;
        bus.strVpn = "demo";
        bus.strConnectTimeout = "2000";
        bus.strCompression = "0";
        bus.strClientName = clientName;
        bus.strCacheName = "demo_lvc";
    }
    // A round trip over the client's connection: the server has its subscriptions after it.
    void Settle() {
        std::string reply;
        m_dlg.BusClient()->Request("none/here", "", reply);
    }

    static inline NatsServer* s_server = nullptr;
    static inline bool s_started = false;
    CPelionRoot m_root;
    CPelionApp m_app;
    CPelionDlg m_dlg{m_app};
    ConverterRecorder m_recorder;
    ClientWindow m_client;
};

TEST_F(PelionBusTest, TheBatchTopicOfTheClientNameReachesTheClientWindows) {
    struct Case {
        const char* clientName;
        const char* suffix;
    };
    const Case cases[] = {{"HT.test/A1", "A1"}, {"HT.a/b/c", "b/c"}, {"HT.solo", "HT.solo"}};
    Publisher publisher(s_server->HostPort());
    ASSERT_TRUE(publisher.session);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clientName);
        SetBus(s_server->HostPort(), c.clientName);
        // Each start after the first replaces a running client.
        m_dlg.StartBus();
        ASSERT_NE(m_dlg.BusClient(), nullptr);
        EXPECT_EQ(m_dlg.TopicSuffix(), c.suffix);
        Settle();
        const std::string payload = std::string("batch of ") + c.clientName;
        publisher.Send("BST/" + std::string(c.suffix), payload);
        ASSERT_TRUE(PumpUntil([&] { return m_client.Count(payload) == 1; }));
        EXPECT_EQ(m_client.records.back().first, 40u);
    }
    // Only the last session is left: one message, one record.
    publisher.Send("BST/A1", "to an old session");
    publisher.Send("BST/b/c", "to an old session");
    publisher.Send("BST/HT.solo", "to the session");
    ASSERT_TRUE(PumpUntil([&] { return m_client.Count("to the session") == 1; }));
    PumpUntil([] { return false; }, 200);
    EXPECT_EQ(m_client.Count("to the session"), 1u);
    EXPECT_EQ(m_client.Count("to an old session"), 0u);
    EXPECT_EQ(m_dlg.Relay().BusEnabled(), 1);

    m_dlg.DestroyWindow();
    EXPECT_EQ(m_dlg.BusClient(), nullptr);
}

// The main connection's end can arrive while a record is being relayed (a client window in another
// process is waited for in an event loop): the bus stops there without waiting for the worker
// that waits for that very relay, hears nothing more (not even the records that came with the
// one being relayed), and a new start works.
TEST_F(PelionBusTest, TheBusStopsInsideTheRelayOfOneOfItsRecords) {
    m_dlg.BusConverters() = m_recorder.Table([](CSolClient& client, const SolMessage& message) {
        const std::string second = std::string(message.payload) + ", second";
        client.PostToClients(40, int32_t(message.payload.size()), message.payload.data());
        client.PostToClients(40, int32_t(second.size()), second.data());
    });
    Publisher publisher(s_server->HostPort());
    ASSERT_TRUE(publisher.session);
    m_dlg.StartBus();
    ASSERT_NE(m_dlg.BusClient(), nullptr);
    Settle();
    std::atomic<bool> done{false};
    std::thread watchdog([&] {
        for (int waited = 0; waited < 300 && !done; ++waited)
            std::this_thread::sleep_for(100ms);
        if (!done) {
            std::fprintf(stderr, "the bus stop waited for the relay it was called from\n");
            std::_Exit(1);
        }
    });
    bool stopped = false;
    m_client.onRecord = [&] {
        if (stopped) return;
        stopped = true;
        m_dlg.StopBus();
    };
    publisher.Send("BST/A1", "the last record");
    const bool relayed = PumpUntil([&] { return stopped; });
    done = true;
    watchdog.join();
    ASSERT_TRUE(relayed);
    EXPECT_EQ(m_dlg.BusClient(), nullptr);
    publisher.Send("BST/A1", "to a stopped client");
    PumpUntil([] { return false; }, 300);
    EXPECT_EQ(m_client.Count("the last record"), 1u);
    EXPECT_EQ(m_client.Count("the last record, second"), 0u);
    EXPECT_EQ(m_client.Count("to a stopped client"), 0u);

    m_client.onRecord = nullptr;
    m_dlg.StartBus();
    ASSERT_NE(m_dlg.BusClient(), nullptr);
    Settle();
    publisher.Send("BST/A1", "after the restart");
    EXPECT_TRUE(PumpUntil([&] { return m_client.Count("after the restart") == 1; }));
}

// A burst of quotes to two client windows: each gets every record once, in the order the
// converters made them, however the records were batched on their way to the dialog.
TEST_F(PelionBusTest, ABurstOfRecordsReachesEveryClientWindowInOrder) {
    ClientWindow second;
    CWinMsg::SendMessage(m_dlg.GetHwnd(), UM_REGISTER_CLIENT, second.window.GetHwnd());
    m_dlg.BusConverters() = m_recorder.Table([](CSolClient& client, const SolMessage& message) {
        const std::string book = std::string(message.payload) + " book";
        client.PostToClients(50, int32_t(message.payload.size()), message.payload.data());
        client.PostToClients(51, int32_t(book.size()), book.data());
    });
    Publisher publisher(s_server->HostPort());
    ASSERT_TRUE(publisher.session);
    m_dlg.StartBus();
    ASSERT_NE(m_dlg.BusClient(), nullptr);
    Settle();
    std::vector<std::pair<uint32_t, std::string>> expected;
    for (int n = 0; n < 2000; ++n) {
        const std::string payload = "quote " + std::to_string(n);
        publisher.Send("BST/A1", payload);
        expected.emplace_back(50, payload);
        expected.emplace_back(51, payload + " book");
    }
    ASSERT_TRUE(PumpUntil([&] {
        return m_client.records.size() >= expected.size() && second.records.size() >= expected.size();
    }));
    EXPECT_EQ(m_client.records, expected);
    EXPECT_EQ(second.records, expected);
}

TEST_F(PelionBusTest, TheBusFlagDecidesAndAFailedConnectTurnsItOff) {
    m_dlg.Relay().SetBusEnabled(0);
    m_dlg.StartBus();
    EXPECT_EQ(m_dlg.BusClient(), nullptr);

    m_dlg.Relay().SetBusEnabled(1);
    NatsServer stopped;
    ASSERT_TRUE(stopped.Start());
    const std::string host = stopped.HostPort();
    stopped.Stop();
    SetBus(host, "HT.test/A1");
    m_dlg.StartBus();
    EXPECT_EQ(m_dlg.BusClient(), nullptr);
    EXPECT_EQ(m_dlg.Relay().BusEnabled(), 0);

    // Switched on again by a client window; the next login reply starts it, a restart ends it.
    const char on[] = "1";
    m_dlg.OnCopyData(m_client.window.GetHwnd(), PT_BUS_SWITCH, std::string_view(on, sizeof on));
    SetBus(s_server->HostPort(), "HT.test/A1");
    m_dlg.StartBus();
    ASSERT_NE(m_dlg.BusClient(), nullptr);
    m_dlg.OnCopyData(m_client.window.GetHwnd(), PT_BUS_RESTART, {});
    EXPECT_EQ(m_dlg.BusClient(), nullptr);
    EXPECT_EQ(m_dlg.Relay().BusEnabled(), 0);
}

TEST_F(PelionBusTest, ClosingStopsTheRecordsAtOnce) {
    m_dlg.StartBus();
    ASSERT_NE(m_dlg.BusClient(), nullptr);
    Settle();
    CWinMsg::SendMessage(m_dlg.GetHwnd(), zel::WM_CLOSE);
    EXPECT_FALSE(m_dlg.BusClient()->IsValid());
    Publisher publisher(s_server->HostPort());
    publisher.Send("BST/A1", "after close");
    PumpUntil([] { return false; }, 300);
    EXPECT_EQ(m_client.Count("after close"), 0u);
}

// The bus library gives a lost connection a few tries only. Down for longer, the bus comes back
// through a new session: the main client hears the bus is down (its screens say so, no box) and
// back, the notifier says both, and the topics subscribed before carry records again.
TEST_F(PelionBusTest, ABusDownLongerThanTheLibraryTriesComesBackOnANewSession) {
    std::vector<uint64_t> told;
    CMsgWindow mainClient([&](const CMsg& msg) {
        if (msg.message == UM_BUS_LINK) told.push_back(msg.wParam);
        return int64_t(0);
    });
    ASSERT_TRUE(mainClient.SetName(CEnvMgr::GetZelClassName("Zelta_MAIN")));
    std::filesystem::create_directories(m_root.Path("Image"));
    m_root.Install(std::filesystem::path(ZEL_SOURCE_DIR) / "installation/Image/Notify.bmp",
                   "Image/Notify.bmp");
    m_dlg.StartBus();
    ASSERT_NE(m_dlg.BusClient(), nullptr);
    Settle();
    const int port = s_server->Port();
    s_server->Stop();
    ASSERT_TRUE(PumpUntil([&] { return m_dlg.BusDown(); }, 5000));
    ASSERT_TRUE(PumpUntil([&] { return told == std::vector<uint64_t>{0}; }, 2000));
    EXPECT_EQ(m_dlg.Notifier()->GetText().toStdString(), "報價連線中斷，重新連線中");
    // Past the library's seven tries a second apart.
    PumpUntil([] { return false; }, 12000);
    EXPECT_TRUE(m_dlg.BusDown());

    ASSERT_TRUE(s_server->Start(port));
    Publisher publisher(s_server->HostPort());
    ASSERT_TRUE(publisher.session);
    // The new session comes within the longest wait between tries, and subscribes again.
    EXPECT_TRUE(PumpUntil([&] { return !m_dlg.BusDown(); }, 10000));
    EXPECT_TRUE(PumpUntil(
        [&] {
            publisher.Send("BST/A1", "after the outage");
            return m_client.Count("after the outage") > 0;
        },
        5000));
    EXPECT_TRUE(PumpUntil([&] { return told == std::vector<uint64_t>{0, 1}; }, 2000));
    EXPECT_EQ(m_dlg.Notifier()->GetText().toStdString(), "報價已重新連線，斷線期間的報價不會自動補齊。");
}

TEST(PelionBusDemo, ADemoUsersSessionGetsItsCodeListAndJsonReplies) {
    CDemoSystemFixture demo;
    ASSERT_TRUE(demo.Start()) << demo.Output();
    CPelionRoot root;
    CPelionApp app;
    CPelionDlg dlg(app);
    ASSERT_TRUE(dlg.Create());
    ConverterRecorder recorder;
    dlg.BusConverters() = recorder.Table();
    BusSettings& bus = dlg.Bus();
    bus.strHost = demo.Bus().HostPort();
    bus.strVpn = "demo";
    bus.strUser = "DEMO01";
    bus.strPassword = demo.BusPassword("DEMO01");
    bus.strConnectTimeout = "5000";
    bus.strCompression = "0";
    bus.strClientName = "HT.test/" + demo.Bus().HostPort() + "/DEMO01";
    bus.strCacheName = "demo_lvc";
    dlg.StartBus();
    CSolClient* client = dlg.BusClient();
    ASSERT_NE(client, nullptr);
    EXPECT_EQ(dlg.TopicSuffix(), demo.Bus().HostPort() + "/DEMO01");

    // A request waits 250 ms for its reply, which a loaded machine may not give the bus
    // services: the same code list is asked again until it is answered.
    std::string reply;
    int result = -1;
    for (int attempt = 0; attempt < 200 && result != 0; ++attempt)
        result = client->Request("SUB/M/" + dlg.TopicSuffix(), "+2330", reply);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(reply, "OK");

    // A JSON request as the services expect it; its reply carries a map.
    std::string replyTo;
    ASSERT_EQ(client->GetProperty("SESSION_REPLY_TO_DEFAULT_DEST", replyTo), 0);
    const std::string id = "FFFFFFFF0001E2404D2A";
    const std::string json =
        "{ \"func\":\"fetchmstr\" ,\"from\":\"" + replyTo + "\" ,\"correlationid\":\"" + id +
        "\" ,\"nest\":\"jobdone_mstr\" ,\"query\":\"2330\" ,\"code\":\"2330\" ,\"codetype\":\"\"  }";
    std::vector<char> mapBuffer(4000), toBuffer(200), jsonBuffer(2000), redisBuffer(100);
    CBusContainer map, to, text, redis;
    CBusContainer::CreateMap(map, mapBuffer.data(), mapBuffer.size());
    CBusContainer::CreateStream(to, toBuffer.data(), toBuffer.size());
    CBusContainer::CreateStream(text, jsonBuffer.data(), jsonBuffer.size());
    CBusContainer::CreateStream(redis, redisBuffer.data(), redisBuffer.size());
    to.AddString(nullptr, "backlog_mstr");
    text.AddString(nullptr, json);
    redis.AddString(nullptr, "TSE");
    map.AddContainer("reqTo", to);
    map.AddContainer("reqJson", text);
    map.AddContainer("reqRedis", redis);
    map.CloseMapStream();
    BusMsgPtr request(CBusMsg::Alloc());
    request->SetDestination("REQ/HTS");
    request->SetCorrelationId(id);
    request->SetBinaryAttachmentContainer(map);
    const char descriptor[44] = {};
    ASSERT_EQ(client->SendAsyncRequest(*request, id, "122104", descriptor), 0);
    ASSERT_TRUE(recorder.WaitForReplies(1));
    EXPECT_EQ(recorder.Replies().front(), std::make_pair(id, std::string("fetchmstr")));
    dlg.DestroyWindow();
}

} // namespace

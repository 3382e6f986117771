// Losing the main-server connection while the main client runs: what the main client is told,
// the countdown on the notifier, the re-login attempts on a recorded clock and when they stop,
// and the new session's tag each re-login hands the client windows.
#include "../HeldSends.h"
#include "../PelionRoot.h"

#include "ClientHeaders.h"
#include "Gallery.h"
#include "IZelCrypto.h"
#include "Pelion/conn/ConnTCPMainServer.h"
#include "Pelion/PelionApp.h"
#include "Pelion/dialog/PelionDiagWnd.h"
#include "Pelion/dialog/PelionDlg.h"
#include "PelionMessages.h"
#include "ServerPacketHeader.h"
#include "ZelCommon/files/EnvMgr.h"
#include "ZelUI/status/TaskbarNotifier.h"
#include "versign/SessionTag.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPushButton>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using State = std::pair<uint64_t, int64_t>;

// The dialog with its timers recorded, the shipped notifier skin, a main server that is down and
// a stand-in main client window that keeps what it is told.
class ReconnectTest : public ::testing::Test {
protected:
    void SetUp() override {
        EnsureWidgetApp();
        std::filesystem::create_directories(root.Path("Image"));
        root.Install(std::filesystem::path(ZEL_SOURCE_DIR) / "installation/Image/Notify.bmp",
                     "Image/Notify.bmp");
        ASSERT_TRUE(dlg.Create());
        dlg.SetTimerControl([this](int id, int ms) { timers.emplace_back(id, ms); });
        dlg.OnInitDialog();
        ConnServerGroup& main = dlg.Settings().m_MainServer;
        main.m_bManual = 1;
        main.m_strServer = "127.0.0.1";
        main.m_strPort = std::to_string(ClosedPort());
    }
    bool StartMainClient() { return mainClient.SetName(CEnvMgr::GetZelClassName("Zelta_MAIN")); }
    void TearDown() override { dlg.DestroyWindow(); }

    // A port nobody listens on: taken from the system, then given back.
    static int ClosedPort() { return Bound(false).second; }
    // A socket on a free loopback port, listening when asked (connections wait in its backlog).
    static std::pair<int, int> Bound(bool listening) {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
        if (listening) {
            ::listen(fd, 4);
            return {fd, ntohs(address.sin_port)};
        }
        ::close(fd);
        return {-1, ntohs(address.sin_port)};
    }
    // Posts to the dialog as a connection does and lets the posts both ways arrive.
    void Post(uint32_t message, uint64_t wParam, int64_t lParam) {
        ASSERT_TRUE(CWinMsg::PostMessage(dlg.GetHwnd(), message, wParam, lParam));
        Settle();
    }
    static void Settle() {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    bool TimerRuns(int id) const {
        for (auto it = timers.rbegin(); it != timers.rend(); ++it)
            if (it->first == id) return it->second > 0;
        return false;
    }
    std::string NoticeText() const {
        return dlg.Notifier() ? dlg.Notifier()->GetText().toStdString() : std::string();
    }
    // One whole countdown from its start value, then the attempt it ends in (which fails).
    void RunCountdown() {
        for (int second = dlg.ReconnectCountdown(); second > 0; --second) {
            dlg.OnTimer(CPelionDlg::ID_TIMER_RECONNECT);
            EXPECT_EQ(NoticeText(), "系統斷線中，準備重連，倒數 " + std::to_string(second) + " 秒");
        }
        dlg.OnTimer(CPelionDlg::ID_TIMER_RECONNECT);
        Settle();
    }

    // A new main connection made and connected to a listening socket of ours, as an attempt
    // makes it; the listening socket (to close at the end), -1 when the connection failed.
    int ConnectNewMainConnection() {
        const auto [server, port] = Bound(true);
        auto connection = std::make_unique<CConnTCPMainServer>();
        CConnBase* open = connection.get();
        if (!connection->Init()) return -1;
        dlg.SetConnection(1, std::move(connection));
        return open->Connect("127.0.0.1:" + std::to_string(port), "") ? server : -1;
    }

    // An open main connection dropped by the given command: its own notice starts the countdown.
    void DropOpenConnection(const std::function<void()>& drop) {
        ASSERT_TRUE(StartMainClient());
        const int server = ConnectNewMainConnection();
        ASSERT_GE(server, 0);
        Settle();
        Post(UM_CONN_STATE, 0, 0);
        EXPECT_EQ(told, (std::vector<State>{{0, 1}}));

        told.clear();
        drop();
        Settle();
        ::close(server);
        EXPECT_EQ(told, (std::vector<State>{{1, 0}}));
        EXPECT_EQ(dlg.ReconnectMode(), 1);
        EXPECT_TRUE(TimerRuns(CPelionDlg::ID_TIMER_RECONNECT));
        EXPECT_EQ(NoticeText(), "系統斷線，進行重連");
        Post(UM_CONN_STATE, 0, 0);
        EXPECT_EQ(told.back(), State(0, 0));
    }

    CPelionRoot root;
    CPelionApp app;
    CPelionDlg dlg{app};
    std::vector<std::pair<int, int>> timers;
    std::vector<State> told;
    // The main client's screen area on the desktop, as it answers for it.
    const QRect screenArea{120, 90, 900, 560};
    CMsgWindow mainClient{[this](const CMsg& msg) -> int64_t {
        if (msg.message == UM_CONN_STATE) told.emplace_back(msg.wParam, msg.lParam);
        if (msg.message == UM_SCREEN_AREA)
            return int64_t(uint64_t(screenArea.x()) | uint64_t(screenArea.y()) << 16 |
                           uint64_t(screenArea.width()) << 32 | uint64_t(screenArea.height()) << 48);
        return 0;
    }};
};

// The same with the user's packet log on.
class ReconnectLogTest : public ReconnectTest {
protected:
    void SetUp() override {
        std::ofstream(root.Path("Data/UserDef/PelionConf.xml")) << "<PELIONCONF><LOG>YES</LOG></PELIONCONF>";
        ReconnectTest::SetUp();
    }
};

} // namespace

TEST_F(ReconnectTest, LostMainConnectionCountsDownAndGivesUpAfterTheSixthFailedAttempt) {
    ASSERT_TRUE(StartMainClient());
    Post(UM_CONN_NOTICE, 2, 1);
    EXPECT_EQ(told, (std::vector<State>{{1, 0}}));
    EXPECT_EQ(dlg.ReconnectMode(), 1);
    EXPECT_TRUE(TimerRuns(CPelionDlg::ID_TIMER_RECONNECT));
    ASSERT_NE(dlg.Notifier(), nullptr);
    EXPECT_EQ(NoticeText(), "系統斷線，進行重連");
    const CTaskbarNotifier* notifier = dlg.Notifier();

    // The main client asking meanwhile hears that the connection is down.
    Post(UM_CONN_STATE, 0, 0);
    EXPECT_EQ(told.back(), State(0, 0));
    told.clear();

    dlg.OnTimer(CPelionDlg::ID_TIMER_RECONNECT);
    SaveGalleryImage("pelion-reconnect-countdown", dlg.Notifier()->grab().toImage());
    // It slides in at the foot of the main client's screen area and stays inside it; the
    // countdown breaks after its comma, never before the unit.
    CTaskbarNotifier* shown = dlg.Notifier();
    for (int step = 0; step < 1000 && shown->GetState() != 2; ++step)
        shown->OnTimer(1);
    EXPECT_EQ(shown->GetState(), 2);
    const QRect placed(shown->GetPosition(), shown->size());
    EXPECT_TRUE(screenArea.contains(placed)) << placed.x() << "," << placed.y();
    EXPECT_EQ(placed.bottom(), screenArea.bottom());
    EXPECT_EQ(placed.right(), screenArea.right());
    EXPECT_EQ(shown->GetShownText().toStdString(), "系統斷線中，準備重連，\n倒數 5 秒");
    for (int attempt = 1; attempt <= 6; ++attempt) {
        SCOPED_TRACE(attempt);
        RunCountdown();
        EXPECT_EQ(dlg.ReconnectAttempts(), attempt);
        EXPECT_EQ(NoticeText(), "系統重連中....第" + std::to_string(attempt) + "次重連");
        EXPECT_EQ(dlg.ReconnectCountdown(), 5);
        if (attempt < 6) {
            EXPECT_EQ(dlg.ReconnectMode(), 1);
            EXPECT_TRUE(TimerRuns(CPelionDlg::ID_TIMER_RECONNECT));
            EXPECT_TRUE(told.empty());
        }
        if (attempt == 1) {
            dlg.OnTimer(CPelionDlg::ID_TIMER_RECONNECT); // the first second of the next
            EXPECT_EQ(NoticeText(), "系統斷線中，準備重連，倒數 5 秒");
        }
    }
    // Given up: the main client is told once, and no seventh attempt follows whatever the clock does.
    EXPECT_EQ(told, (std::vector<State>{{0, 0}}));
    EXPECT_EQ(dlg.ReconnectMode(), 0);
    EXPECT_FALSE(TimerRuns(CPelionDlg::ID_TIMER_RECONNECT));
    for (int i = 0; i < 10; ++i)
        dlg.OnTimer(CPelionDlg::ID_TIMER_RECONNECT);
    Settle();
    EXPECT_EQ(dlg.ReconnectAttempts(), 6);
    EXPECT_EQ(dlg.Notifier(), notifier); // made once
}

TEST_F(ReconnectTest, ConnectionLostAgainAfterFiveAttemptsIsGivenUpAtOnce) {
    ASSERT_TRUE(StartMainClient());
    Post(UM_CONN_NOTICE, 2, 1);
    for (int attempt = 1; attempt <= 5; ++attempt)
        RunCountdown();
    ASSERT_EQ(dlg.ReconnectAttempts(), 5);
    told.clear();
    Post(UM_CONN_NOTICE, 2, 1);
    EXPECT_EQ(told, (std::vector<State>{{0, 0}}));
    EXPECT_EQ(dlg.ReconnectMode(), 0);
    // The tick the failed attempt had started makes no further attempt.
    for (int i = 0; i < 10; ++i)
        dlg.OnTimer(CPelionDlg::ID_TIMER_RECONNECT);
    Settle();
    EXPECT_EQ(dlg.ReconnectAttempts(), 5);
}

TEST_F(ReconnectTest, FileServerLossAndShutdownStartNoReconnection) {
    ASSERT_TRUE(StartMainClient());
    Post(UM_CONN_NOTICE, 2, 0);
    EXPECT_TRUE(told.empty());
    EXPECT_EQ(dlg.ReconnectMode(), 0);

    dlg.EndDialog(2);
    Post(UM_CONN_NOTICE, 2, 1);
    EXPECT_EQ(told, (std::vector<State>{{0, 0}}));
    EXPECT_EQ(dlg.ReconnectMode(), 0);
    EXPECT_FALSE(TimerRuns(CPelionDlg::ID_TIMER_RECONNECT));
    EXPECT_EQ(dlg.Notifier(), nullptr);
}

TEST_F(ReconnectTest, WithoutAMainClientALostConnectionChangesNothingElse) {
    Post(UM_CONN_NOTICE, 2, 1);
    EXPECT_EQ(dlg.ReconnectMode(), 0);
    EXPECT_FALSE(TimerRuns(CPelionDlg::ID_TIMER_RECONNECT));
}

TEST_F(ReconnectTest, Button1022DropsAnOpenConnectionAndItsNoticeStartsTheCountdown) {
    DropOpenConnection([this] { qobject_cast<QPushButton*>(dlg.DiagWnd().Control(1022))->click(); });

    // The re-login's last step on its new connection: the main client hears it is back.
    const int server = ConnectNewMainConnection();
    ASSERT_GE(server, 0);
    told.clear();
    dlg.OnLoginStep(10);
    Settle();
    EXPECT_EQ(told, (std::vector<State>{{0, 1}}));
    EXPECT_EQ(dlg.ReconnectMode(), 0);
    EXPECT_EQ(dlg.ReconnectAttempts(), 0);
    EXPECT_EQ(NoticeText(), "已重新連線完成，斷線期間的報價不會自動補齊，請自行將畫面關閉並重新開啟即可。");
    SaveGalleryImage("pelion-reconnect-done", dlg.Notifier()->grab().toImage());
    dlg.DestroyWindow();
    ::close(server);
}

TEST_F(ReconnectTest, BusSwitchedOffDropsAnOpenConnectionTheSameWay) {
    DropOpenConnection(
        [this] { CWinMsg::SendCopyData(dlg.GetHwnd(), 0, PT_BUS_SWITCH, std::string("0\0", 2)); });
}

TEST_F(ReconnectTest, RepliesAndClientRequestsAreDroppedUntilTheReloginEnds) {
    ASSERT_TRUE(StartMainClient());
    std::vector<uint32_t> kinds; // copy-data kinds the client window gets
    CMsgWindow client([&](const CMsg& msg) {
        if (msg.message == zel::WM_COPYDATA) kinds.push_back(msg.copyId);
        return int64_t(0);
    });
    ASSERT_EQ(CWinMsg::SendMessage(dlg.GetHwnd(), UM_REGISTER_CLIENT, client.GetHwnd()), 0);
    const auto reply = [] {
        ServerPacketHeader header;
        header.trNumber = 20001;
        std::string frame(ServerPacketHeader::kSize, '\0');
        header.Write(reinterpret_cast<uint8_t*>(frame.data()));
        return frame + "late";
    }();
    const auto shortRequest = [&] {
        ClientRequestHeader header;
        header.requesterWindow = client.GetHwnd();
        header.requestKey = 1;
        header.SetTr("100039");
        std::string bytes(ClientRequestHeader::kSize, '\0');
        header.Write(reinterpret_cast<uint8_t*>(bytes.data()));
        return bytes + "short"; // answered here with an error result when relaying is on
    }();
    const auto deliver = [&] {
        kinds.clear();
        CWinMsg::Send(dlg.GetHwnd(), UM_SERVER_PACKET, 1, PT_RESULT, reply);
        CWinMsg::SendCopyData(dlg.GetHwnd(), client.GetHwnd(), PT_REQUEST, shortRequest);
        Settle();
    };

    Post(UM_CONN_NOTICE, 2, 1);
    ASSERT_EQ(dlg.ReconnectMode(), 1);
    // The attempt's new connection is up but its re-login has not ended: nothing reaches the client.
    const int server = ConnectNewMainConnection();
    ASSERT_GE(server, 0);
    deliver();
    EXPECT_TRUE(kinds.empty());

    dlg.OnLoginStep(10);
    Settle();
    ASSERT_EQ(dlg.ReconnectMode(), 0);
    deliver();
    EXPECT_EQ(kinds, (std::vector<uint32_t>{PT_RESULT, PT_RESULT}));
    dlg.DestroyWindow();
    ::close(server);
}

// The re-login's last step tells every client window the new session's tag before the main
// client hears that the link is back, so that its next order is signed for the new session; a
// window that registers later gets the tag after the login block.
TEST_F(ReconnectTest, EachReloginTellsTheClientWindowsItsSessionTagFirst) {
    ASSERT_TRUE(StartMainClient());
    std::vector<std::string> tags;
    std::vector<size_t> toldBefore; // how many states the main client had heard at each tag
    CMsgWindow client([&](const CMsg& msg) {
        if (msg.message == zel::WM_COPYDATA && msg.copyId == PT_SESSION_TAG) {
            tags.emplace_back(msg.data);
            toldBefore.push_back(told.size());
        }
        return int64_t(0);
    });
    ASSERT_EQ(CWinMsg::SendMessage(dlg.GetHwnd(), UM_REGISTER_CLIENT, client.GetHwnd()), 0);
    EXPECT_TRUE(tags.empty()); // no session yet

    std::vector<std::string> expected;
    std::vector<int> servers; // closed at the end, as the broker would keep them
    for (const char fill : {'a', 'b'}) {
        Post(UM_CONN_NOTICE, 2, 1);
        ASSERT_EQ(dlg.ReconnectMode(), 1);
        servers.push_back(ConnectNewMainConnection());
        ASSERT_GE(servers.back(), 0);
        const std::string key(IZelCrypto::kSessionKeySize, fill);
        dlg.SetSession(nullptr, key);
        expected.push_back(CSessionTag::Of(key));
        told.clear();
        dlg.OnLoginStep(10);
        Settle();
        EXPECT_EQ(tags, expected);
        EXPECT_EQ(toldBefore.back(), 0u);
        // (The connection the last attempt left may tell of its end afterwards.)
        ASSERT_FALSE(told.empty());
        EXPECT_EQ(told.front(), State(0, 1));
    }
    EXPECT_NE(expected[0], expected[1]);

    std::vector<uint32_t> kinds;
    std::string lateTag;
    CMsgWindow late([&](const CMsg& msg) {
        if (msg.message != zel::WM_COPYDATA) return int64_t(0);
        kinds.push_back(msg.copyId);
        if (msg.copyId == PT_SESSION_TAG) lateTag = msg.data;
        return int64_t(0);
    });
    ASSERT_EQ(CWinMsg::SendMessage(dlg.GetHwnd(), UM_REGISTER_CLIENT, late.GetHwnd()), 0);
    EXPECT_EQ(kinds, (std::vector<uint32_t>{PT_LOGIN_BLOCK, PT_SESSION_TAG, PT_BUS_SWITCH}));
    EXPECT_EQ(lateTag, expected[1]);
    dlg.DestroyWindow();
    for (const int server : servers)
        ::close(server);
}

// Copies waiting for the main window at a re-login (quotes relayed while it was busy): the new
// session's tag goes ahead of them, and the main client hears that the link is back only once
// its window has taken the tag, so that an order it places on what it reads next is signed for
// the new session.
TEST_F(ReconnectTest, TheTagGoesAheadOfTheWaitingCopiesAndTheLinkIsBackOnceTheMainWindowHasIt) {
    ASSERT_TRUE(StartMainClient());
    HeldSends sends(dlg.Relay());
    ASSERT_EQ(CWinMsg::SendMessage(dlg.GetHwnd(), UM_REGISTER_CLIENT, mainClient.GetHwnd()), 0);
    sends.TakeAll();
    Post(UM_CONN_NOTICE, 2, 1);
    ASSERT_EQ(dlg.ReconnectMode(), 1);
    const size_t start = sends.sent.size();
    for (const char* quote : {"q1", "q2", "q3", "q4"})
        dlg.Relay().Broadcast(130, quote);
    const int server = ConnectNewMainConnection();
    ASSERT_GE(server, 0);
    const std::string key(IZelCrypto::kSessionKeySize, 'c');
    dlg.SetSession(nullptr, key);
    std::string tag = CSessionTag::Of(key);
    std::replace(tag.begin(), tag.end(), '\0', '.');
    told.clear();
    dlg.OnLoginStep(10);
    Settle();
    EXPECT_EQ(dlg.ReconnectMode(), 0);
    EXPECT_TRUE(told.empty()); // q1 is still on its way
    sends.End(start);
    Settle();
    EXPECT_TRUE(told.empty());
    EXPECT_EQ(sends.From(start), (std::vector<std::string>{"130:q1", "154:" + tag}));
    sends.End(start + 1);
    QElapsedTimer waited;
    waited.start();
    while (told.empty() && waited.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_FALSE(told.empty());
    EXPECT_EQ(told.front(), State(0, 1));
    sends.TakeAll();
    EXPECT_EQ(sends.From(start), (std::vector<std::string>{"130:q1", "154:" + tag, "130:q2", "130:q3", "130:q4"}));
    dlg.DestroyWindow();
    ::close(server);
}

// The re-login's connection appends to the packet log of the one that was lost, so the line
// that says why it ended is still there afterwards.
TEST_F(ReconnectLogTest, TheReloginKeepsTheLostConnectionsLog) {
    ASSERT_TRUE(dlg.Options().m_bLog);
    ASSERT_TRUE(StartMainClient());
    const std::string log = root.Path("Log/PelionMainServer.log");
    const std::string cause = "#BeginPacket==[26/12/17 10:00:00] - ====\nPROTOCOL ERROR: a forged frame\n\n";
    std::ofstream(log) << cause;
    const auto [server, port] = Bound(true);
    dlg.Settings().m_MainServer.m_strPort = std::to_string(port);
    Post(UM_CONN_NOTICE, 2, 1);
    RunCountdown(); // the attempt connects and asks for the server's key
    const auto sent = [&] {
        return root.Read("Log/PelionMainServer.log").find(">>>> Send") != std::string::npos;
    };
    QElapsedTimer waited;
    waited.start();
    while (!sent() && waited.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_TRUE(sent()) << root.Read("Log/PelionMainServer.log");
    EXPECT_TRUE(root.Read("Log/PelionMainServer.log").starts_with(cause));
    dlg.DestroyWindow();
    ::close(server);
}

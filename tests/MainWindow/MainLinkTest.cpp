// The main window and the communications process: registration, the login block, requests and
// results, connection states and the close by exit reason.
#include "MainWindowFixture.h"

#include "HttpsStub.h"
#include "IZelMainFrame.h"
#include "IZelMenu.h"
#include "ZelUI/status/StatusBarXP.h"

#include <QMenuBar>
#include <QPainter>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QSystemTrayIcon>

#include <ctime>
#include <filesystem>
#include <fstream>

namespace {

std::string ResultBytes(uint32_t window, const std::string& tr, uint32_t sequence, const std::string& body,
                        uint32_t code = 0) {
    ClientResultHeader header;
    header.requesterWindow = window;
    header.requestKey = sequence;
    header.SetTr(tr);
    header.errorCode = code;
    std::string bytes(ClientResultHeader::kSize, '\0');
    header.Write(reinterpret_cast<uint8_t*>(bytes.data()));
    return bytes + body;
}

TEST_F(MainWindowTest, RegistersEverySecondUntilTheLoginBlockThenBuildsTheWindow) {
    StartPeer();
    CreateFrame();
    // Asked for the certificate and the connection state at creation, then registered each second.
    ASSERT_TRUE(WaitFor([this] { return PeerCount("register") >= 3; }, 4000));
    EXPECT_EQ(PeerCount("request 100041"), 1u);
    EXPECT_EQ(PeerCount("conn 0 0"), 1u);
    EXPECT_TRUE(m_frame->IsRegistering());

    ASSERT_TRUE(PeerToMain(PT_LOGIN_BLOCK, LoginBlock("A123456789", '1')));
    Flush();
    DropModuleReports();
    EXPECT_FALSE(m_frame->IsRegistering());
    EXPECT_TRUE(m_frame->IsWatching());
    const size_t registrations = PeerCount("register");
    Pump(1300);
    EXPECT_EQ(PeerCount("register"), registrations);

    // The own requests and the user's subscriptions went out.
    EXPECT_EQ(PeerCount("request 131803"), 1u);
    EXPECT_EQ(PeerCount("request 650601"), 1u);
    EXPECT_GE(PeerCount("service 50000"), 1u);
    bool userKey = false;
    for (const std::string& line : PeerLog())
        if (line.starts_with("service 50002") && line.find("A123456789") != std::string::npos) userKey = true;
    EXPECT_TRUE(userKey);

    // The default user type's menus, bars and the start screen.
    EXPECT_EQ(m_frame->GetMenuFile(), "ZelMenu.xml");
    EXPECT_EQ(m_frame->GetSetupResult(), 0);
    EXPECT_GE(m_frame->menuBar()->actions().size(), 4);
    EXPECT_EQ(OpenCodes(), std::vector<std::string>{"0099"});
    EXPECT_EQ(m_frame->GetWindowLimit(), 40);
    EXPECT_TRUE(prompts.empty()) << prompts.front();
    EXPECT_FALSE(SaveGalleryWidget("MainWindowAfterLogin", *m_frame).isEmpty());
}

TEST_F(MainWindowTest, RepliesReachTheRequesterKeyedBySequenceAndFeedTheClock) {
    StartPeer();
    Login();
    ResultWindow target;
    const std::string today = m_frame->GetServerDate();
    ASSERT_NE(today, "20260102");
    ASSERT_TRUE(PeerToMain(PT_RESULT, ResultBytes(target.window.GetHwnd(), "650601", 7, "20260102030405")));
    ASSERT_TRUE(WaitFor([&] { return !target.results.empty(); }));
    EXPECT_EQ(target.results[0].key, "650601_7");
    EXPECT_EQ(m_frame->GetServerDate(), today); // a keyed reply is not the clock's

    ASSERT_TRUE(
        PeerToMain(PT_RESULT, ResultBytes(target.window.GetHwnd(), "650601", 0, "20260102030405", 0)));
    ASSERT_TRUE(WaitFor([&] { return target.results.size() == 2; }));
    EXPECT_EQ(target.results[1].key, "650601");
    EXPECT_EQ(m_frame->GetServerDate(), "20260102");

    // The main window's own reply feeds the clock and goes no further.
    testing::internal::CaptureStderr();
    ASSERT_TRUE(PeerToMain(PT_RESULT, ResultBytes(m_frame->GetHwnd(), "650601", 0, "20260103040506", 0)));
    ASSERT_TRUE(WaitFor([&] { return m_frame->GetServerDate() == "20260103"; }));
    Flush();
    EXPECT_EQ(testing::internal::GetCapturedStderr().find("dropped"), std::string::npos);
    EXPECT_EQ(target.results.size(), 2u);

    // A result made in this process, or from a window of another program, is not a reply.
    const CSendResult own = CWinMsg::SendCopyData(m_frame->GetHwnd(), 0, PT_RESULT,
                                                  ResultBytes(target.window.GetHwnd(), "650601", 3, ""));
    EXPECT_TRUE(own.delivered);
    Flush();
    EXPECT_EQ(target.results.size(), 2u);
}

TEST_F(MainWindowTest, CopyDataFromAProcessOtherThanTheCommunicationsOneIsDropped) {
    StartPeer();
    Login();
    ResultWindow target;
    // Another process of the user, under a name of its own, that learned the main window.
    QProcess intruder;
    const std::string elsewhere = (std::filesystem::path(m_mainPath).parent_path().parent_path() / "Other" /
                                   "Bin" / "Main").string();
    intruder.start(FAKE_PELION, {QString::fromStdString(elsewhere), "x"});
    ASSERT_TRUE(intruder.waitForStarted(5000));
    ASSERT_TRUE(WaitFor([&] { return intruder.canReadLine(); }));
    const std::string line = intruder.readLine().trimmed().toStdString();
    ASSERT_TRUE(line.starts_with("ready ")) << line;
    const auto other = static_cast<zel::HWND>(std::stoul(line.substr(6)));
    CWinMsg::SendMessage(other, UM_REGISTER_CLIENT, m_frame->GetHwnd());
    auto fromIntruder = [&](uint32_t copyId, const std::string& data) {
        return CWinMsg::Send(other, fakepeer::kCmdCopy, copyId, 0, data).result == 1;
    };
    const std::string image = m_frame->GetCommImage();
    ASSERT_TRUE(fromIntruder(PT_BUS_SWITCH, std::string("1\0", 2)));
    ASSERT_TRUE(fromIntruder(PT_RESULT, ResultBytes(target.window.GetHwnd(), "650601", 7, "20260102030405")));
    ASSERT_TRUE(fromIntruder(PT_LOGIN_BLOCK, LoginBlock("B987654321", '1')));
    ASSERT_TRUE(fromIntruder(PT_SESSION_TAG, std::string(32, 'e')));
    Flush();
    Pump(200);
    EXPECT_EQ(m_frame->GetCommImage(), image);
    EXPECT_TRUE(target.results.empty());
    ZelUserInfo* user = nullptr;
    m_frame->GetUserInfo(user);
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(user->m_strSessionTag, "");
    intruder.kill();
    intruder.waitForFinished(5000);
    // The communications process's own are taken as before; the session tag is what orders are
    // signed for.
    ASSERT_TRUE(PeerToMain(PT_BUS_SWITCH, std::string("1\0", 2)));
    EXPECT_EQ(m_frame->GetCommImage(), "CommAlive_sol.bmp");
    ASSERT_TRUE(PeerToMain(PT_SESSION_TAG, std::string(32, 'c')));
    EXPECT_EQ(user->m_strSessionTag, std::string(32, 'c'));
}

TEST_F(MainWindowTest, ScreenRequestsGoOutWithTheirHeaderAndResultsWaitForTheSendToReturn) {
    StartPeer();
    Login();
    ResultWindow target([this] { return m_frame->IsSending(); });
    CRequestInfo info;
    info.m_hReplyWnd = target.window.GetHwnd();
    info.m_strTrCode = fakepeer::kNestedTr;
    // The peer answers this request with a result before its own call returns.
    SendScreenRequest(m_frame->GetMainFrame(), info, std::to_string(target.window.GetHwnd()));
    EXPECT_EQ(PeerCount("request 777001"), 1u);
    ASSERT_TRUE(WaitFor([&] { return !target.results.empty(); }));
    EXPECT_FALSE(target.results[0].duringSend);
    EXPECT_EQ(target.results[0].key, "131803");
    EXPECT_TRUE(info.m_arrHeader.empty()); // the buffer is freed once sent

    // A request whose descriptor is gone is dropped.
    const size_t requests = PeerLog().size();
    std::string stale = "body";
    {
        CRequestInfo gone;
        const CRequestInfo::CHandle handle(gone);
        for (int shift = 24; shift >= 0; shift -= 8)
            stale.push_back(static_cast<char>((handle.Get() >> shift) & 0xFF));
    }
    m_frame->GetMainFrame()->SendRequest(reinterpret_cast<const unsigned char*>(stale.data()),
                                         static_cast<int>(stale.size()), PT_REQUEST);
    EXPECT_EQ(PeerLog().size(), requests);
}

// A reply that reached the main window while it still waits in its send to the communications
// window answers the request: the time-out, whose clock runs meanwhile, does not answer it first.
TEST_F(MainWindowTest, AReplyThatArrivedDuringASlowSendIsNotTimedOut) {
    std::ofstream(m_root.path() / "Data/ZelReqTimeOutInfo.xml")
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<REQTIMEOUT><TIMEOUT>1</TIMEOUT></REQTIMEOUT>\n";
    StartPeer();
    Login();
    ResultWindow target([this] { return m_frame->IsSending(); });
    CRequestInfo info;
    info.m_hReplyWnd = target.window.GetHwnd();
    info.m_strTrCode = fakepeer::kSlowTr;
    SendScreenRequest(m_frame->GetMainFrame(), info, std::to_string(target.window.GetHwnd()));
    ASSERT_TRUE(WaitFor([&] { return !target.results.empty(); }));
    EXPECT_EQ(target.results[0].key, fakepeer::kSlowTr);
    EXPECT_EQ(target.results[0].code, 0) << target.results[0].message;
    EXPECT_FALSE(target.results[0].duringSend);
}

TEST_F(MainWindowTest, ReconnectResubscribesSilentlyWithoutCancelledKeys) {
    StartPeer();
    Login();
    m_frame->SendRealtimeKeys({"1,KEEP01", "1,GONE01"}, 1);
    m_frame->SendRealtimeKeys({"1,GONE01"}, 0);
    const size_t before = PeerLog().size();

    PeerPost(UM_CONN_STATE, 1, 0);
    ASSERT_TRUE(WaitFor([this] { return m_frame->GetCommImage() == "CommDead.bmp"; }));
    PeerPost(UM_CONN_STATE, 0, 1);
    ASSERT_TRUE(WaitFor([this] { return m_frame->GetCommImage() == "CommAlive.bmp"; }));
    EXPECT_TRUE(prompts.empty());
    const std::vector<std::string> log = PeerLog();
    const std::vector<std::string> after(log.begin() + static_cast<long>(before), log.end());
    bool keep = false, gone = false, halted = false, clock = false;
    for (const std::string& line : after) {
        keep |= line.starts_with("service 50000") && line.find("KEEP01") != std::string::npos;
        gone |= line.starts_with("service 50000") && line.find("GONE01") != std::string::npos;
        halted |= line.starts_with("request 131803");
        clock |= line.starts_with("request 650601");
    }
    EXPECT_TRUE(keep);
    EXPECT_FALSE(gone);
    EXPECT_TRUE(halted);
    EXPECT_TRUE(clock);

    // The bus switch picks the bus pictures.
    ASSERT_TRUE(PeerToMain(PT_BUS_SWITCH, std::string("1\0", 2)));
    EXPECT_EQ(m_frame->GetCommImage(), "CommAlive_sol.bmp");
}

// The communications program logs in again while the window is still being created (its
// certificate confirmation open): nothing is renewed, and the login block that comes at the
// registration builds the window.
TEST_F(MainWindowTest, AReloginBeforeTheLoginBlockLeavesTheLoginToIt) {
    StartPeer();
    CreateFrame();
    PeerPost(UM_CONN_STATE, 1, 0);
    ASSERT_TRUE(WaitFor([this] { return m_frame->GetCommImage() == "CommDead.bmp"; }));
    PeerPost(UM_CONN_STATE, 0, 1);
    ASSERT_TRUE(WaitFor([this] { return m_frame->GetCommImage() == "CommAlive.bmp"; }));
    EXPECT_EQ(PeerCount("request 131803"), 0u);
    ASSERT_TRUE(WaitFor([this] { return PeerCount("register") >= 1; }));
    ASSERT_TRUE(PeerToMain(PT_LOGIN_BLOCK, LoginBlock("A123456789", '1')));
    Flush();
    DropModuleReports();
    EXPECT_NE(m_frame->GetMainFrame(), nullptr);
    EXPECT_FALSE(m_frame->IsRegistering());
    EXPECT_EQ(PeerCount("request 131803"), 1u);
    EXPECT_EQ(OpenCodes(), std::vector<std::string>{"0099"});
    EXPECT_TRUE(prompts.empty());
}

// The bus's outage shows through the link state alone, without a box; the link is up again only
// once both the connection and the bus are.
TEST_F(MainWindowTest, TheBusDownHoldsTheLinkDownWithoutABox) {
    StartPeer();
    Login();
    prompts.clear();
    PeerPost(UM_BUS_LINK, 0, 0);
    ASSERT_TRUE(WaitFor([this] { return !m_frame->LinkUp(); }));
    // The main connection lost and back meanwhile: the bus still holds the link down.
    PeerPost(UM_CONN_STATE, 1, 0);
    PeerPost(UM_CONN_STATE, 0, 1);
    ASSERT_TRUE(WaitFor([this] { return m_frame->GetCommImage() == "CommAlive.bmp"; }));
    EXPECT_FALSE(m_frame->LinkUp());
    PeerPost(UM_BUS_LINK, 1, 0);
    EXPECT_TRUE(WaitFor([this] { return m_frame->LinkUp(); }));
    EXPECT_TRUE(prompts.empty());
}

TEST_F(MainWindowTest, LostLinkAsksToReconnect) {
    struct Case {
        int answer;
        int exitReason; // after the close ran
    };
    for (const Case& c : {Case{zel::IDYES, CMainFrame::kLogout}, Case{zel::IDNO, CMainFrame::kLinkLost}}) {
        SCOPED_TRACE(c.answer);
        StartPeer();
        Login();
        prompts.clear();
        answer = c.answer;
        PeerPost(UM_CONN_STATE, 0, 0);
        ASSERT_TRUE(WaitFor([this] { return !m_frame->isVisible(); }));
        EXPECT_EQ(prompts, std::vector<std::string>{Big5("連線中斷, 請重新連線")});
        EXPECT_EQ(m_frame->GetExitReason(), c.exitReason);
        // No logout request; the communications process is closed.
        EXPECT_EQ(PeerCount("request 20001"), 0u);
        EXPECT_EQ(PeerCount("close"), 1u);
        m_frame.reset();
        StopPeer();
    }
}

// Closing tells the communications process to end, whose lost link then arrives late: the
// window is gone and asks nothing, and the program hears once that its window closed.
TEST_F(MainWindowTest, TheLinkLostAfterTheCloseAsksNothing) {
    StartPeer();
    Login();
    int closed = 0;
    m_frame->SetOnClosed([&] { ++closed; });
    prompts.clear();
    m_frame->CloseApp(CMainFrame::kConfirmed);
    ASSERT_TRUE(WaitFor([this] { return !m_frame->isVisible(); }));
    EXPECT_EQ(PeerCount("close"), 1u);
    PeerPost(UM_CONN_STATE, 0, 0);
    Flush();
    EXPECT_TRUE(prompts.empty());
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(m_frame->GetExitReason(), CMainFrame::kConfirmed);
}

TEST_F(MainWindowTest, WithoutThePeerScreenRequestsFailAtOnce) {
    StartPeer();
    Login();
    ResultWindow target;
    CRequestInfo info;
    info.m_hReplyWnd = target.window.GetHwnd();
    info.m_strTrCode = "131803";
    // The watchdog finds the window gone; while its box is open a screen asks.
    answer = zel::IDNO;
    onPrompt = [&](const std::string& text) {
        if (text == Big5("連線中斷, 請重新連線")) SendScreenRequest(m_frame->GetMainFrame(), info, "x");
    };
    StopPeer();
    ASSERT_TRUE(WaitFor([&] { return !target.results.empty(); }, 3000));
    EXPECT_EQ(target.results[0].code, CRequestResult::kNotConnected);
    EXPECT_EQ(target.results[0].message, "Local : not connected");
    EXPECT_EQ(target.results[0].key, "131803");
    EXPECT_FALSE(m_frame->IsWatching());
}

TEST_F(MainWindowTest, CloseByExitReason) {
    StartPeer();
    Login();
    // Logout refused: the window stays with reason 0, and the next close asks to close.
    answer = zel::IDNO;
    m_frame->CloseApp(CMainFrame::kLogout);
    ASSERT_TRUE(WaitFor([this] { return !prompts.empty(); }));
    Flush();
    EXPECT_EQ(prompts.back(), Big5("確定要登出嗎?"));
    EXPECT_TRUE(m_frame->isVisible());
    EXPECT_EQ(m_frame->GetExitReason(), CMainFrame::kUserClose);

    // A lost link while the question is open shows nothing more.
    answer = zel::IDYES;
    prompts.clear();
    onPrompt = [this](const std::string&) {
        PeerPost(UM_CONN_STATE, 0, 0);
        Pump(200);
    };
    m_frame->close();
    onPrompt = nullptr;
    EXPECT_EQ(prompts, std::vector<std::string>{Big5("確定要關閉程式嗎?")});
    EXPECT_FALSE(m_frame->isVisible());
    EXPECT_EQ(m_frame->GetExitReason(), CMainFrame::kConfirmed);
    EXPECT_EQ(PeerCount("request 20001"), 1u);
    EXPECT_EQ(PeerCount("close"), 1u);
    // The bar visibility was kept for the next run.
    const std::string status = ReadFile(m_root.path() / "Data/UserDef/ToolBarStatus.xml");
    EXPECT_EQ(status.substr(0, 48), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<TOOLBAR");
    EXPECT_NE(status.find("<STATUSBAR>\r\n\t<VALUE>1</VALUE>\r\n</STATUSBAR>\r\n"), std::string::npos);
}

// Without the tray library the trip to the notification area stops at the box that says so: the
// window stays where the user can reach it.
TEST_F(MainWindowTest, WithoutTheTrayLibraryTheWindowStaysShown) {
    StartPeer();
    Login();
    prompts.clear();
    CWinMsg::SendMessage(m_frame->GetHwnd(), UM_MINI_TRAY);
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_TRUE(prompts[0].ends_with("/Bin/libBrelIntr.so not found.")) << prompts[0];
    Flush();
    EXPECT_TRUE(m_frame->isVisible());
    EXPECT_FALSE(m_frame->isMinimized());
}

// Without a tray host the trip to the notification area leaves the tray's stand-in in view, with
// the mini quote, for as long as the main window is away; its "還原視窗" brings the main window back
// and takes the stand-in and the mini quote away.
TEST_F(MainWindowTest, WithoutATrayHostTheStandInInViewIsTheWayBack) {
    ASSERT_FALSE(QSystemTrayIcon::isSystemTrayAvailable()); // the offscreen platform has none
    const fs::path root = m_root.path();
    fs::create_symlink(fs::path(ZEL_BINARY_DIR) / "Bin/libBrelIntr.so", root / "Bin/libBrelIntr.so");
    fs::copy_file(fs::path(ZEL_BINARY_DIR) / "installation/Form/BIntr.fgx", root / "Form/BIntr.fgx");
    StartPeer();
    Login();
    const auto topLevel = [](const QString& title) -> QWidget* {
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window->windowTitle() == title) return window;
        return nullptr;
    };
    CWinMsg::SendMessage(m_frame->GetHwnd(), UM_MINI_TRAY);
    Flush();
    EXPECT_FALSE(m_frame->isVisible());
    QPointer<QWidget> standIn = topLevel("Orvexa Tray Icon");
    ASSERT_TRUE(standIn);
    EXPECT_TRUE(standIn->isVisible());
    EXPECT_FALSE(standIn->windowState() & Qt::WindowMinimized);
    EXPECT_TRUE(standIn->screen()->availableGeometry().contains(standIn->frameGeometry()));
    QPointer<QWidget> miniQuote = topLevel(QString::fromUtf8("自選"));
    ASSERT_TRUE(miniQuote);
    EXPECT_TRUE(miniQuote->isVisible());
    // The close box of the window manager leaves it where it is.
    EXPECT_FALSE(standIn->windowFlags() & Qt::WindowCloseButtonHint);
    standIn->close();
    EXPECT_TRUE(standIn->isVisible());

    // What the user sees: every shown window where it lies on the screen.
    SaveGalleryWidget("MainWindow_tray_stand_in", *standIn);
    const QRect screen = standIn->screen()->geometry();
    QImage picture(screen.size(), QImage::Format_RGB32);
    picture.fill(Qt::darkGray);
    QPainter painter(&picture);
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible()) painter.drawPixmap(window->frameGeometry().topLeft() - screen.topLeft(), window->grab());
    painter.end();
    SaveGalleryImage("MainWindow_tray_stand_in_screen", picture);

    QPushButton* restore = nullptr;
    for (QPushButton* button : standIn->findChildren<QPushButton*>())
        if (button->text() == QString::fromUtf8("還原視窗")) restore = button;
    ASSERT_NE(restore, nullptr);
    restore->click();
    Flush();
    EXPECT_TRUE(m_frame->isVisible());
    EXPECT_FALSE(m_frame->isMinimized());
    EXPECT_FALSE(standIn && standIn->isVisible());
    EXPECT_FALSE(miniQuote) << "the mini quote goes with the restore";
}

TEST_F(MainWindowTest, CertificateToConfirmFailsTheCreationWithoutTheSigningComponent) {
    fs::create_directories(m_root.path() / "diag");
    StartPeer("A123456789");
    m_frame = std::make_unique<CMainFrame>();
    EXPECT_FALSE(m_frame->Create());
    EXPECT_EQ(m_frame->GetExitReason(), CMainFrame::kLogout);
    EXPECT_EQ(PeerCount("close"), 1u);
    EXPECT_EQ(PeerCount("register"), 0u);
    std::string log;
    for (const auto& file : fs::directory_iterator(m_root.path() / "diag"))
        if (file.path().filename().string().starts_with("ca2confirm.")) log = ReadFile(file.path());
    EXPECT_TRUE(log.starts_with("BRDurododideATL load failed, err=Error: Cannot load dll, err=")) << log;
}

TEST_F(MainWindowTest, ASecondMainWindowOfTheInstallationIsRefused) {
    CreateFrame();
    CMainFrame second;
    EXPECT_FALSE(second.Create());
}

TEST_F(MainWindowTest, RefusedLoginBlockClosesWithoutRestart) {
    StartPeer();
    CreateFrame();
    ASSERT_TRUE(WaitFor([this] { return PeerCount("register") >= 1; }));
    ASSERT_TRUE(PeerToMain(PT_LOGIN_BLOCK, "short"));
    ASSERT_TRUE(WaitFor([this] { return !m_frame->isVisible(); }));
    EXPECT_EQ(prompts.size(), 1u);
    EXPECT_EQ(m_frame->GetExitReason(), CMainFrame::kLinkLost);
    EXPECT_EQ(m_frame->GetMainFrame(), nullptr);
}

TEST_F(MainWindowTest, CaptionChangesOnlyToZeltaTexts) {
    CreateFrame();
    m_frame->setWindowTitle("Other");
    EXPECT_EQ(m_frame->windowTitle(), "Orvexa");
    m_frame->setWindowTitle("Zelta 1F");
    EXPECT_EQ(m_frame->windowTitle(), "Zelta 1F");
}

} // namespace

namespace {

// After login the certificate check asks the broker's certificate server about the account
// owner; a certificate that ends in 9 days opens its notice.
TEST_F(MainWindowTest, ExpiringCertificateOpensItsNoticeAfterLogin) {
    const fs::path root = m_root.path();
    fs::create_symlink(fs::path(ZEL_BINARY_DIR) / "Bin/libZelCA.so", root / "Bin/libZelCA.so");
    fs::copy_file(fs::path(ZEL_BINARY_DIR) / "installation/Form/CaDelay.fgx", root / "Form/CaDelay.fgx");
    const testpfx::Authority ca(testpfx::KeyType::Rsa, "Demo Root");
    fs::create_directories(root / "Config");
    std::ofstream(root / "Config/DemoRootCA.pem") << Pem(ca.cert.get());
    const LoopbackIdentity identity = IssueLoopback(ca);
    CStubServer server(identity.certPem, identity.keyPem);
    std::time_t now = std::time(nullptr);
    std::tm day{};
    localtime_r(&now, &day);
    day.tm_mday += 9;
    day.tm_hour = 12;
    std::mktime(&day);
    char end[16];
    std::strftime(end, sizeof end, "%Y%m%d", &day);
    server.body = std::string("castatus=0|validdate=20250101|expiredate=") + end;
    std::ofstream(root / "Data/EDCAData.xml")
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?><EDCA><ADDRESS>127.0.0.1</ADDRESS><PORT>" << server.Port()
        << "</PORT><OBJECT>/ca/</OBJECT><QUERY_FMT>check?id=%s</QUERY_FMT></EDCA>";
    StartPeer();
    Login("A123456789");
    EXPECT_EQ(server.paths, std::vector<std::string>{"/ca/check?id=A123456789"});
    QPointer<QWidget> notice;
    EXPECT_TRUE(WaitFor([&notice] {
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window->isVisible() && window->windowTitle() == QString::fromUtf8("憑證到期通知")) // UTF-8
                notice = window;
        return !notice.isNull();
    }));
    // Closed as the user closes it, before the main window goes.
    if (notice) notice->close();
    Flush();
}

} // namespace

// The login sequence of the communications dialog: the login reply and its block, the login body,
// the steps out of order, the timers on a recorded clock, and an update restart that logs in
// against the demo broker with the real crypto module and a stand-in main client.
#include "../ConnTestSupport.h"
#include "DemoBrokerFixture.h"
#include "../MainServerTap.h"
#include "../PelionRoot.h"
#include "PromptRecorder.h"

#include "ClientHeaders.h"
#include "IVersionKeeper.h"
#include "IZelCrypto.h"
#include "IZelLogin.h"
#include "Pelion/PelionApp.h"
#include "Pelion/dialog/PelionDiagWnd.h"
#include "Pelion/dialog/PelionDlg.h"
#include "PelionMessages.h"
#include "ZelCommon/files/FileBytes.h"
#include "ZelCommon/system/ModuleLoader.h"
#include "ZelCommon/text/QtText.h"
#include "usersecret/UserSecret.h"

#include <QByteArray>
#include <QLabel>
#include <QListWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// "登入版本（在員工編號下方）選擇有誤" in Big5.
const char* const kWrongEdition = "\xB5n\xA4J\xAA\xA9\xA5\xBB\xA1]\xA6\x62\xAD\xFB\xA4u\xBDs\xB8\xB9\xA4U"
                                  "\xA4\xE8\xA1^\xBF\xEF\xBE\xDC\xA6\xB3\xBB~";

bool WaitFor(const std::function<bool()>& done, int ms = 20000) {
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

// A login reply of 383 bytes, blank where a test does not set a field.
struct ReplyBuilder {
    std::string bytes = std::string(383, ' ');
    ReplyBuilder& Set(size_t offset, const std::string& value) {
        bytes.replace(offset, value.size(), value);
        return *this;
    }
};

// A dialog in a temporary installation whose timers are recorded, not run.
struct LoginDialog {
    explicit LoginDialog(bool rerun = false) : dlg(app) {
        app.m_bRerun = rerun;
        ok = dlg.Create();
        dlg.SetTimerControl([this](int id, int ms) { timers.emplace_back(id, ms); });
    }
    ~LoginDialog() { dlg.DestroyWindow(); }
    // Starts the dialog and lets the login window's delay run out.
    void Start() {
        dlg.OnInitDialog();
        dlg.OnTimer(CPelionDlg::ID_TIMER_LOGIN);
    }
    std::string Status() const {
        return zel::FromQString(qobject_cast<QLabel*>(dlg.DiagWnd().Control(1012))->text());
    }
    bool Started(int id, int ms) const {
        return std::find(timers.begin(), timers.end(), std::make_pair(id, ms)) != timers.end();
    }
    // The dialog's log, oldest line first, for failure messages.
    std::string Log() const {
        QListWidget* list = dlg.DiagWnd().LogList();
        std::string text;
        for (int i = list->count() - 1; i >= 0; --i)
            text += zel::FromQString(list->item(i)->text()) + "\n";
        for (const auto& prompt : prompts.prompts)
            text += "box: " + prompt.text + "\n";
        return text;
    }
    bool Traced(const std::string& line) const {
        const auto trace = root.Trace();
        return std::find(trace.begin(), trace.end(), line) != trace.end();
    }

    CPelionRoot root;
    PromptRecorder prompts;
    CPelionApp app;
    CPelionDlg dlg;
    bool ok = false;
    std::vector<std::pair<int, int>> timers;
};

} // namespace

TEST(LoginReply, FillsTheLoginBlockTheBusSettingsAndChecksTheEdition) {
    struct Case {
        const char* name;
        std::string userId;
        std::string rights;
        char kindFlag;
        const char* edition;
        int result;
        const char* mask;
        const char* group;
        int kind;
    };
    const Case cases[] = {
        {"kind 1, rights 3 7 0", "DEMO00023", "370", 'N', "0", 7, "00120008", "M1", 1},
        {"rights 0 0 0, short id", "ABCDEF", "000", 'N', "0", 7, "00100401", "M", 1},
        {"a non-digit counts 0", "ABCDEFGH5", "3x0", 'N', "0", 7, "00100408", "M4", 1},
        {"kind 2 by a lower-case y, edition 0 and 370 refused", "ABCDEFGH7", "370", 'y', "0", 0, "00120008",
         "M7", 2},
        {"kind 2, edition 2 and 370 accepted", "ABCDEFGH9", "370", 'Y', "2", 7, "00120008", "M7", 2},
        {"kind 2, edition 0 and 999 accepted", "ABCDEFGHx", "999", 'Y', "0", 7, "20080200", "M", 2},
        {"kind 2, edition 2 and 000 refused", "ABCDEFGH2", "000", 'Y', "2", 0, "00100401", "M1", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoginDialog d;
        ASSERT_TRUE(d.ok);
        d.dlg.Settings().m_strVersion = c.edition;
        d.dlg.Settings().m_strPassword = "typed-password";
        d.dlg.Settings().m_MainServer.m_strConnServer = "main-server-host-20c";
        ReplyBuilder reply;
        reply.Set(0, c.userId).Set(10, " B22345678").Set(20, "  name  ").Set(60, "1").Set(61, c.rights);
        reply.Set(64, "H").Set(66, "C").Set(67, "001").Set(70, "002").Set(73, std::string(1, c.kindFlag));
        reply.Set(74, "MNOP").Set(78, "1").Set(79, "nats://127.0.0.1:4222").Set(218, "S1/host/" + c.userId);
        reply.Set(283, "11022 122102");

        EXPECT_EQ(d.dlg.ParseLoginReply(reply.bytes), c.result);
        const std::string& block = d.dlg.LoginBlock();
        ASSERT_EQ(block.size(), 155u);
        EXPECT_EQ(block.substr(0, 10), c.userId + std::string(10 - c.userId.size(), '\0'));
        EXPECT_EQ(block.substr(10, 16), std::string(16, '\0')); // the password never goes to the clients
        EXPECT_EQ(block.substr(26, 10), std::string("B22345678") + '\0');
        EXPECT_EQ(block.substr(36, 5), std::string("name") + '\0');
        EXPECT_EQ(block.substr(76, 16), "1" + c.rights + "HMNOPC001002");
        EXPECT_EQ(block.substr(92, 15), "main-server-hos"); // cut to its field
        EXPECT_EQ(block.substr(122, 9), std::string(c.mask) + '\0');
        EXPECT_EQ(block[154], c.kind == 2 ? '2' : '1');
        EXPECT_EQ(d.dlg.GetLoginKind(), c.kind);
        EXPECT_EQ(d.dlg.Bus().strGroup, c.group);
        EXPECT_EQ(d.dlg.Bus().strHost.substr(0, 21), "nats://127.0.0.1:4222");
        EXPECT_EQ(d.dlg.Bus().strClientName.substr(0, 11 + c.userId.size()), "HT.S1/host/" + c.userId);
        EXPECT_EQ(d.dlg.Bus().strJsonTrList.size(), 100u);
        EXPECT_EQ(d.Status() == kWrongEdition, c.result == 0);
    }
}

TEST(LoginReply, AShortReplyReadsTheMissingFieldsAsEmpty) {
    LoginDialog d;
    ReplyBuilder reply;
    reply.Set(0, "DEMO01").Set(61, "999").Set(78, "0");
    EXPECT_EQ(d.dlg.ParseLoginReply(reply.bytes.substr(0, 100)), 7);
    EXPECT_EQ(d.dlg.LoginBlock().substr(0, 6), "DEMO01");
    EXPECT_EQ(d.dlg.Bus().strFlag, "0");
    EXPECT_EQ(d.dlg.Bus().strHost, std::string(21, ' ')); // what the reply holds of it
    EXPECT_EQ(d.dlg.Bus().strVpn, "");
    EXPECT_EQ(d.dlg.Bus().strClientName, "HT.");
    EXPECT_EQ(d.dlg.Relay().BusEnabled(), 0); // bus flag "0" switches it off
    EXPECT_EQ(d.dlg.LoginBody().back(), '0');
}

TEST(LoginBody, FieldsArePaddedAndCut) {
    LoginDialog d;
    d.dlg.Settings().m_strUserID = "A1234567";
    d.dlg.Settings().m_strPassword = "abcdefghijklmnopqrstU"; // 21 characters
    const std::string body = d.dlg.LoginBody();
    ASSERT_EQ(body.size(), 50u);
    EXPECT_EQ(body.substr(0, 10), "A1234567  ");
    EXPECT_EQ(body.substr(10, 20), "abcdefghijklmnopqrst");
    EXPECT_EQ(body[30], 'E');
    auto six = [](std::string text) {
        text.resize(6, ' ');
        return text;
    };
    EXPECT_EQ(body.substr(31, 6), six(std::to_string(::getpid())));
    EXPECT_EQ(body.substr(37, 6), six(std::to_string(d.dlg.GetHwnd())));
    EXPECT_EQ(body.substr(43, 6), "      "); // no main connection: no local port
    EXPECT_EQ(body[49], '1');
}

TEST(LoginSteps, StepsOutOfOrderRestartAndUnknownStepsAreNoted) {
    LoginDialog d;
    d.Start();
    ASSERT_TRUE(d.root.WaitForTrace("login CreateModeless"));
    EXPECT_TRUE(d.Started(CPelionDlg::ID_TIMER_LOGIN, 0)); // the delay ran once
    struct Case {
        int step;
        int state;
        bool restarts;
    };
    // Without a main connection every step that needs one fails; 1, 9 and above 10 are no steps.
    const Case cases[] = {{7, 0, true},  {8, 0, true},   {4, 0, true},   {5, 0, true},   {6, 0, true},
                          {10, 0, true}, {1, 99, false}, {9, 99, false}, {11, 99, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        std::filesystem::remove(d.root.Path("Temp/trace.txt"));
        CWinMsg::SendMessage(d.dlg.GetHwnd(), UM_LOGIN_STEP, uint64_t(c.step));
        EXPECT_EQ(d.dlg.GetLoginState(), c.state);
        EXPECT_EQ(d.Traced("login EnableControls 1"), c.restarts);
    }
    EXPECT_TRUE(d.dlg.LoginRequestInFlight().empty()); // nothing was sent
}

TEST(LoginSteps, VersionDoneWithoutTheOptionFileEndsInStepZero) {
    LoginDialog d;
    d.Start();
    ASSERT_TRUE(d.root.WaitForTrace("login CreateModeless"));
    std::filesystem::remove(d.root.Path("Data/OptionToStock.txt"));
    CWinMsg::SendMessage(d.dlg.GetHwnd(), UM_VERSION_DONE, 0, 2);
    EXPECT_EQ(d.Status(), "ERROR: Can't make option.txt or future.txt file.");
    EXPECT_TRUE(d.root.WaitForTrace("login EnableControls 1"));
    EXPECT_EQ(d.dlg.GetLoginState(), 0);
    EXPECT_TRUE(d.Traced("login ShowWindow 5"));
}

TEST(LoginSteps, NoAnswerToThePublicKeyRequestRestartsAtThirtySeconds) {
    CFakeServer server([](int fd) { CFakeServer::ReadUntilClosed(fd, 5000); });
    LoginDialog d(true);
    d.Start();
    ASSERT_TRUE(d.root.WaitForTrace("login SetAutoLogin"));
    ConnSettings* settings = d.dlg.Modules().Login()->GetLoginInfo();
    settings->m_strUserID = "DEMO01";
    settings->m_MainServer.m_bManual = 0;
    settings->m_MainServer.m_Hosts = {"127.0.0.1"};
    settings->m_MainServer.m_Ports = {std::to_string(server.Port())};
    CWinMsg::SendMessage(d.dlg.GetHwnd(), UM_LOGIN_RESULT, 1);
    EXPECT_TRUE(d.Traced("login EnableControls 0"));
    EXPECT_EQ(d.dlg.GetLoginState(), 4); // a re-run skips the version check
    EXPECT_EQ(d.dlg.Settings().m_MainServer.m_strConnPort, std::to_string(server.Port()));
    EXPECT_EQ(d.dlg.LoginRequestInFlight(), "000010");
    ASSERT_TRUE(d.Started(CPelionDlg::ID_TIMER_SENDMSG, CPelionDlg::kSendTimeoutMs));
    d.dlg.OnTimer(CPelionDlg::ID_TIMER_SENDMSG);
    // "Error: 下載逾時!![TR000010]" in Big5.
    EXPECT_EQ(d.Status(), "Error: \xA4U\xB8\xFC\xB9O\xAE\xC9!![TR000010]");
    EXPECT_TRUE(WaitFor([&] { return d.dlg.GetLoginState() == 0; }));
    EXPECT_TRUE(d.Traced("login EnableControls 1"));
}

namespace {

// The login block a client window got, as the stand-in main client recorded it.
struct StandInRecord {
    std::string args;
    std::vector<std::string> loginBlocks;
};

StandInRecord ReadStandIn(const CPelionRoot& root) {
    StandInRecord record;
    std::istringstream in(root.Read("Temp/MainStandIn.txt"));
    for (std::string line; std::getline(in, line);) {
        if (line.starts_with("args ")) record.args = line.substr(5);
        if (line.starts_with("copy 153 "))
            record.loginBlocks.push_back(
                QByteArray::fromHex(QByteArray::fromStdString(line.substr(line.rfind(' ') + 1)))
                    .toStdString());
    }
    return record;
}

// A credentials note as the demo broker writes it, with the file mode and the user's login edition
// (none when empty) given.
std::string WriteNote(const TempDir& dir, const std::string& user, const std::string& password, int mode,
                      const std::string& edition = {}) {
    const std::string path = dir.str() + "/demo-credentials.ini";
    dir.Write("demo-credentials.ini", "; note\n[Login]\nUser=" + user + "\n[" + user + "]\nPassword=" + password +
                                          "\n" + (edition.empty() ? "" : "Edition=" + edition + "\n"));
    ::chmod(path.c_str(), mode_t(mode));
    return path;
}

} // namespace

class LoginBrokerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_broker = new CDemoBrokerFixture();
        ASSERT_TRUE(s_broker->Start()) << s_broker->Output();
    }
    static void TearDownTestSuite() {
        delete s_broker;
        s_broker = nullptr;
    }
    void TearDown() override { ::unsetenv("ZEL_DEMO_LOGIN"); }
    // The shipped data, the broker's servers and keys and the real codec in the dialog's
    // installation, and the stand-in as Bin/Main.
    static void Prepare(const CPelionRoot& root) {
        namespace fs = std::filesystem;
        for (const char* folder : {"Config", "Form", "Temp/Down", "Temp/Del"})
            fs::create_directories(root.Path(folder));
        fs::copy(std::string(ZEL_SOURCE_DIR) + "/installation/Data", root.Path("Data"),
                 fs::copy_options::recursive | fs::copy_options::skip_existing);
        std::filesystem::copy_file(s_broker->Root() + "/Data/PelionData.xml",
                                   root.Path("Data/PelionData.xml"),
                                   std::filesystem::copy_options::overwrite_existing);
        root.Install(s_broker->Root() + "/Config/ZelCrypto.ini", "Config/ZelCrypto.ini");
        root.Install(std::string(ZEL_BINARY_DIR) + "/Bin/MainStandIn", "Bin/Main");
        // The version check unpacks what it downloads: the real codec in place of the double.
        fs::copy_file(std::string(ZEL_BINARY_DIR) + "/Bin/libZelCmpr.so", root.Path("Bin/libZelCmpr.so"),
                      fs::copy_options::overwrite_existing);
    }
    static CDemoBrokerFixture* s_broker;
};
CDemoBrokerFixture* LoginBrokerTest::s_broker = nullptr;

TEST_F(LoginBrokerTest, DemoUserLogsInThroughTheVersionCheckAndTheMainClientGetsItsBlock) {
    TempDir notes;
    LoginDialog d;
    Prepare(d.root);
    ::setenv("ZEL_DEMO_LOGIN", WriteNote(notes, "DEMO00023", s_broker->Password("DEMO00023"), 0600).c_str(),
             1);
    d.Start();
    ASSERT_TRUE(d.root.WaitForTrace("login SetAutoLogin"));
    EXPECT_TRUE(d.Traced("login SetLoginInfo DEMO00023"));
    CWinMsg::SendMessage(d.dlg.GetHwnd(), UM_LOGIN_RESULT, 1);
    ASSERT_TRUE(WaitFor([&] { return d.dlg.GetLoginState() == 10; }, 60000)) << d.Log();
    EXPECT_TRUE(d.Traced("login ShowWindow 0")); // hidden during the version check
    // The version check proved the typed password for the user's own account file.
    EXPECT_NE(d.root.Read("Data/master/account.dat"), "");
    EXPECT_TRUE(d.Traced("login SetLoginState 1"));
    EXPECT_TRUE(d.Traced("login destroy"));
    EXPECT_EQ(d.dlg.ReconnectCountdown(), 4); // the id ends in 3
    EXPECT_TRUE(d.Started(CPelionDlg::ID_TIMER_CLIENTPOLL, CPelionDlg::kClientPollMs));
    EXPECT_TRUE(d.Started(CPelionDlg::ID_TIMER_WATCHMAIN, CPelionDlg::kWatchMainMs));

    ASSERT_TRUE(WaitFor([&] { return !ReadStandIn(d.root).loginBlocks.empty(); }));
    const StandInRecord record = ReadStandIn(d.root);
    EXPECT_EQ(record.args, "main run");
    ASSERT_EQ(record.loginBlocks.size(), 1u);
    const std::string& got = record.loginBlocks[0];
    ASSERT_GT(got.size(), 165u);
    EXPECT_EQ(got.substr(0, 10), std::string("DEMO00023") + '\0');
    EXPECT_EQ(got.substr(122, 9), std::string("00120008") + '\0');
    EXPECT_EQ(got[154], '1');
    const size_t accounts = std::stoul(got.substr(155, 6));
    EXPECT_GT(accounts, 0u);
    const size_t ca = std::stoul(got.substr(161 + accounts, 4));
    EXPECT_GT(ca, 0u);
    EXPECT_EQ(got.size(), 165 + accounts + ca);

    // The poll goes to the main server on the clock's word.
    d.dlg.OnTimer(CPelionDlg::ID_TIMER_CLIENTPOLL);
    EXPECT_NE(d.Status(), "Error: Can't make a packet for PID_CLIENTPOLL.");
}

// Staff with rights 370 are let in on edition 2 only: the note's edition goes into the settings as
// the user and password do, is saved with them for the main client, and on another edition the
// login is refused as before, with no main client.
TEST_F(LoginBrokerTest, TheNotesEditionLetsStaffWithRights370In) {
    for (const bool in : {true, false}) {
        const std::string edition = in ? "2" : "0";
        SCOPED_TRACE("edition " + edition);
        TempDir notes;
        LoginDialog d;
        Prepare(d.root);
        ::setenv("ZEL_DEMO_LOGIN",
                 WriteNote(notes, "DEMO000052", s_broker->Password("DEMO000052"), 0600, edition).c_str(), 1);
        d.Start();
        ASSERT_TRUE(d.root.WaitForTrace("login SetAutoLogin"));
        EXPECT_EQ(d.dlg.Settings().m_strVersion, edition);
        CWinMsg::SendMessage(d.dlg.GetHwnd(), UM_LOGIN_RESULT, 1);
        EXPECT_NE(d.root.Read("Data/UserDef/PelionConf.xml").find("<VERSION>" + edition + "</VERSION>"),
                  std::string::npos);
        if (in) {
            ASSERT_TRUE(WaitFor([&] { return d.dlg.GetLoginState() == 10; }, 60000)) << d.Log();
            ASSERT_TRUE(WaitFor([&] { return !ReadStandIn(d.root).loginBlocks.empty(); })) << d.Log();
            const std::string block = ReadStandIn(d.root).loginBlocks.at(0);
            ASSERT_GE(block.size(), 165u);
            EXPECT_EQ(block.substr(0, 11), std::string("DEMO000052") + '\0');
            EXPECT_EQ(block[154], '2');
        } else {
            ASSERT_TRUE(d.root.WaitForTrace(std::string("login ShowMessage ") + kWrongEdition, 60000)) << d.Log();
            EXPECT_NE(d.dlg.GetLoginState(), 10);
            EXPECT_FALSE(d.root.Exists("Temp/MainStandIn.txt")); // no main client
        }
    }
}

// The shipped real-time rows: the order report that the main server pushes after an order reaches
// every registered client window as its real-time type, without the server header.
TEST_F(LoginBrokerTest, PushedOrderReportsReachTheClientWindowsWithoutHeader) {
    TempDir notes;
    LoginDialog d;
    Prepare(d.root);
    ::setenv("ZEL_DEMO_LOGIN", WriteNote(notes, "DEMO01", s_broker->Password("DEMO01"), 0600).c_str(), 1);
    // The broker reads its order TRs' layouts from the installation.
    std::filesystem::create_directories(s_broker->Root() + "/Request");
    std::filesystem::copy_file(std::string(ZEL_BINARY_DIR) + "/installation/Request/ZelOrder.fgx",
                               s_broker->Root() + "/Request/ZelOrder.fgx",
                               std::filesystem::copy_options::overwrite_existing);
    d.Start();
    ASSERT_TRUE(d.root.WaitForTrace("login SetAutoLogin"));
    CWinMsg::SendMessage(d.dlg.GetHwnd(), UM_LOGIN_RESULT, 1);
    ASSERT_TRUE(WaitFor([&] { return d.dlg.GetLoginState() == 10; }, 60000)) << d.Log();

    struct Client {
        CMsgWindow window{[this](const CMsg& msg) {
            if (msg.message == zel::WM_COPYDATA) got.emplace_back(msg.copyId, std::string(msg.data));
            return int64_t(0);
        }};
        std::vector<std::pair<uint32_t, std::string>> got;
        const std::string* Find(uint32_t id) const {
            for (const auto& [copyId, data] : got)
                if (copyId == id) return &data;
            return nullptr;
        }
    } client;
    CWinMsg::SendMessage(d.dlg.GetHwnd(), UM_REGISTER_CLIENT, client.window.GetHwnd());

    // A buy of one lot of 2330 at 1450.00 for the user's own account, as the order button packs it
    // for a user who signs nothing: the empty block, then the fields of the shipped layout.
    auto field = [](std::string text, size_t width) {
        text.resize(width, ' ');
        return text;
    };
    const std::string order = std::string(16, '0') + field("DEMO01", 10) + std::string(32, 'a') + "0" +
                              field("150", 3) + field("2101", 8) + "S9A95   0012345" + std::string(8, '0') + "01" +
                              "0" + "0" + "2330  " + "014500000" + "00000001" + "B" + "L" + field("", 5) + " " +
                              "2" + "0" + "C";
    ClientRequestHeader header;
    header.requesterWindow = client.window.GetHwnd();
    header.requestKey = 1;
    header.SetTr("40001");
    std::string request(ClientRequestHeader::kSize, '\0');
    header.Write(reinterpret_cast<uint8_t*>(request.data()));
    CWinMsg::SendCopyData(d.dlg.GetHwnd(), client.window.GetHwnd(), PT_REQUEST, request + order);

    ASSERT_TRUE(WaitFor([&] { return client.Find(85) != nullptr; })) << d.Log();
    const std::string& report = *client.Find(85);
    // The envelope (kind and count) and the record: no server header, no result header.
    ASSERT_EQ(report.size(), 4u + 187u);
    EXPECT_EQ(report.substr(0, 4), "8501");
    const std::string record = report.substr(4);
    EXPECT_EQ(record.substr(8, 15), "S9A95   0012345");
    EXPECT_EQ(record.substr(34, 10), std::string("2330  \0\0\0\0", 10));
    EXPECT_EQ(record.substr(47, 2), "2 "); // a cash buy
    EXPECT_EQ(record.substr(49, 10), "0000145000"); // the stock cell format's DIV(100)
    EXPECT_EQ(record.substr(72, 6), "001000");
    EXPECT_EQ(record.substr(104, 4), "00  ");
    ASSERT_NE(client.Find(PT_RESULT), nullptr); // the order's own reply came too
}

TEST_F(LoginBrokerTest, UpdateRestartHandsTheCredentialsOverAndLogsInWithoutTheVersionCheck) {
    TempDir config;
    ::setenv("XDG_CONFIG_HOME", config.str().c_str(), 1);
    CUserSecret::Reset();
    const std::string password = s_broker->Password("DEMO000071");
    {
        LoginDialog before;
        Prepare(before.root);
        before.dlg.Settings().m_strUserID = "DEMO000071";
        before.dlg.Settings().m_strPassword = password;
        CWinMsg::SendMessage(before.dlg.GetHwnd(), UM_VERSION_DONE, 1, 1);
        EXPECT_EQ(before.app.m_bUpdatePending, 1);
        EXPECT_TRUE(before.dlg.IsClosing());
        struct stat info {};
        ASSERT_EQ(::stat(before.root.Path("Pelion.tmp").c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0600u);
        EXPECT_EQ(before.root.Read("Pelion.tmp").find(password), std::string::npos);

        // The restarted process of the same installation.
        before.dlg.DestroyWindow();
        LoginDialog d(true);
        Prepare(d.root);
        d.root.Install(before.root.Path("Pelion.tmp"), "Pelion.tmp");
        d.Start();
        ASSERT_TRUE(d.root.WaitForTrace("login SetAutoLogin"));
        EXPECT_FALSE(d.root.Exists("Pelion.tmp"));
        EXPECT_TRUE(d.Traced("login SetLoginInfo DEMO000071"));
        CWinMsg::SendMessage(d.dlg.GetHwnd(), UM_LOGIN_RESULT, 1);
        ASSERT_TRUE(WaitFor([&] { return d.dlg.GetLoginState() == 10; }, 30000)) << d.Status();
        EXPECT_FALSE(d.Traced("login ShowWindow 0")); // no version check
        // Kind 2: the account list by 010022, and no certificate information after it.
        EXPECT_EQ(d.dlg.GetLoginKind(), 2);
        EXPECT_EQ(d.dlg.LoginRequestInFlight(), "010022");
        ASSERT_TRUE(WaitFor([&] { return !ReadStandIn(d.root).loginBlocks.empty(); }));
        const std::string got = ReadStandIn(d.root).loginBlocks.at(0);
        ASSERT_GE(got.size(), 165u);
        EXPECT_EQ(got[154], '2');
        EXPECT_EQ(got.substr(got.size() - 4), std::string(4, '\0'));
    }
    ::unsetenv("XDG_CONFIG_HOME");
    CUserSecret::Reset();
}

TEST_F(LoginBrokerTest, WrongPasswordIsToldInTheLoginWindowAndAPrivateNoteOnlyIsRead) {
    TempDir notes;
    {
        // A note others may read is not taken.
        LoginDialog d;
        ::setenv("ZEL_DEMO_LOGIN", WriteNote(notes, "DEMO01", "wrong", 0644).c_str(), 1);
        d.Start();
        ASSERT_TRUE(d.root.WaitForTrace("login CreateModeless"));
        EXPECT_FALSE(d.Traced("login SetAutoLogin"));
        EXPECT_TRUE(d.dlg.Settings().m_strUserID.empty());
    }
    LoginDialog d;
    Prepare(d.root);
    ::setenv("ZEL_DEMO_LOGIN", WriteNote(notes, "DEMO01", "wrong-password", 0600).c_str(), 1);
    d.Start();
    ASSERT_TRUE(d.root.WaitForTrace("login SetAutoLogin"));
    CWinMsg::SendMessage(d.dlg.GetHwnd(), UM_LOGIN_RESULT, 1);
    ASSERT_TRUE(d.root.WaitForTrace("login ShowMessage 72100", 60000)) << d.Log();
    // The version check ran first and the wrong password got no account file.
    EXPECT_TRUE(d.Traced("login ShowWindow 0"));
    EXPECT_FALSE(d.root.Exists("Data/master/account.dat"));
    EXPECT_TRUE(WaitFor([&] { return d.dlg.GetLoginState() == 0; }));
    EXPECT_TRUE(d.root.WaitForTrace("login EnableControls 1"));
    EXPECT_FALSE(d.root.Exists("Temp/MainStandIn.txt")); // no main client
}

// Through a man in the middle who holds the session key: a real session's replies come through;
// a reply in the clear, whether he wrote it or opened a real one, reaches no window and ends the
// connection, and the communications program logs in again on a new one.
TEST_F(LoginBrokerTest, RepliesInTheClearAfterTheKeyEndTheConnectionAndTheLoginRunsAgain) {
    std::string privateKey;
    ASSERT_TRUE(CFileBytes::Read(s_broker->State() + "/server-key.der", privateKey));
    CMainServerTap tap(s_broker->MainPort(), privateKey);
    TempDir notes;
    LoginDialog d;
    Prepare(d.root);
    std::string servers = d.root.Read("Data/PelionData.xml");
    const std::string port = "<MAIN>" + std::to_string(s_broker->MainPort()) + "</MAIN>";
    ASSERT_NE(servers.find(port), std::string::npos);
    servers.replace(servers.find(port), port.size(), "<MAIN>" + std::to_string(tap.Port()) + "</MAIN>");
    std::ofstream(d.root.Path("Data/PelionData.xml"), std::ios::binary | std::ios::trunc) << servers;
    ::setenv("ZEL_DEMO_LOGIN", WriteNote(notes, "DEMO01", s_broker->Password("DEMO01"), 0600).c_str(), 1);
    d.Start();
    ASSERT_TRUE(d.root.WaitForTrace("login SetAutoLogin"));
    CWinMsg::SendMessage(d.dlg.GetHwnd(), UM_LOGIN_RESULT, 1);
    ASSERT_TRUE(WaitFor([&] { return d.dlg.GetLoginState() == 10; }, 60000)) << d.Log();
    // The main client (the stand-in) is there: a lost connection is won back for it.
    ASSERT_TRUE(WaitFor([&] { return !ReadStandIn(d.root).loginBlocks.empty(); }));
    EXPECT_EQ(tap.Connections(), 1);

    // A client window's certificate check (TR 100039), answered to that window.
    struct Client {
        CMsgWindow window{[this](const CMsg& msg) {
            ClientResultHeader result;
            if (msg.message == zel::WM_COPYDATA && msg.copyId == PT_RESULT &&
                ClientResultHeader::Read(reinterpret_cast<const uint8_t*>(msg.data.data()), msg.data.size(), result))
                keys.push_back(result.requestKey);
            return int64_t(0);
        }};
        std::vector<uint32_t> keys;
    } client;
    CWinMsg::SendMessage(d.dlg.GetHwnd(), UM_REGISTER_CLIENT, client.window.GetHwnd());
    uint16_t nextKey = 0;
    const auto ask = [&] {
        ClientRequestHeader header;
        header.requesterWindow = client.window.GetHwnd();
        header.requestKey = ++nextKey;
        header.SetTr("100039");
        std::string request(ClientRequestHeader::kSize, '\0');
        header.Write(reinterpret_cast<uint8_t*>(request.data()));
        CWinMsg::SendCopyData(d.dlg.GetHwnd(), client.window.GetHwnd(), PT_REQUEST, request + std::string(10, '\0'));
        return uint32_t(nextKey);
    };
    const auto answered = [&](uint32_t key) {
        return std::find(client.keys.begin(), client.keys.end(), key) != client.keys.end();
    };
    const uint32_t first = ask();
    ASSERT_TRUE(WaitFor([&] { return answered(first); })) << d.Log();

    const auto countBack = [&] {
        const std::string record = d.root.Read("Temp/MainStandIn.txt");
        size_t count = 0;
        for (size_t at = 0; (at = record.find("\nstate 0 1\n", at)) != std::string::npos; ++at)
            ++count;
        return count;
    };
    for (CMainServerTap::Forgery forgery :
         {CMainServerTap::Forgery::WrittenInTheClear, CMainServerTap::Forgery::OpenedInTheClear}) {
        SCOPED_TRACE(int(forgery));
        const int connections = tap.Connections();
        const size_t back = countBack();
        tap.Arm(forgery, 100039);
        const uint32_t forged = ask();
        ASSERT_TRUE(WaitFor([&] { return d.dlg.ReconnectMode() != 0; })) << d.Log();
        EXPECT_EQ(tap.Forged(), int(forgery));
        // The countdown runs on the reconnect timer's ticks, up to the new attempt.
        for (int tick = 0; tick < 10 && tap.Connections() == connections; ++tick) {
            d.dlg.OnTimer(CPelionDlg::ID_TIMER_RECONNECT);
            WaitFor([&] { return tap.Connections() > connections; }, 200);
        }
        ASSERT_EQ(tap.Connections(), connections + 1);
        ASSERT_TRUE(WaitFor([&] { return countBack() > back; }, 60000)) << d.Log();
        EXPECT_EQ(d.dlg.GetLoginState(), 10);
        EXPECT_FALSE(answered(forged));
        // The new session's replies arrive.
        const uint32_t after = ask();
        ASSERT_TRUE(WaitFor([&] { return answered(after); })) << d.Log();
        EXPECT_FALSE(answered(forged));
    }
}

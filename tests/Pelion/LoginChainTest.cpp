// The whole chain as run.sh starts it, headless: the update launcher in a complete installation,
// the communications program with the real login window, version manager and crypto module,
// the demo broker, and the main client: a stand-in that records its login block, or the real
// one up to its start screen.
#include "ChainSupport.h"

#include "ZelCommon/files/EnvMgr.h"
#include "winmsg/WinMsg.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QProcess>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;

std::string LoginBlockOf(const std::string& record) {
    std::istringstream in(record);
    for (std::string line; std::getline(in, line);)
        if (line.starts_with("copy 153 "))
            return QByteArray::fromHex(QByteArray::fromStdString(line.substr(line.rfind(' ') + 1)))
                .toStdString();
    return {};
}

} // namespace

TEST(LoginChain, LauncherToALoggedInMainClientHeadless) {
    CDemoBrokerFixture broker;
    ASSERT_TRUE(broker.Start()) << broker.Output();
    const std::string root = broker.Root();
    LayOutInstallation(root);
    const std::string shots = root + "/../shots";

    QProcess launcher;
    launcher.setProcessEnvironment(HeadlessEnvironment(shots, broker));
    launcher.setProcessChannelMode(QProcess::ForwardedChannels);
    launcher.start(QString::fromStdString(root + "/Bin/UpdateLauncher"), {});
    ASSERT_TRUE(launcher.waitForFinished(30000));
    EXPECT_EQ(launcher.exitCode(), 0);

    CEnvMgr::Reset(root + "/Bin/Pelion");
    const fs::path record = fs::path(root) / "Temp/MainStandIn.txt";
    const bool registered = WaitFor([&] { return !LoginBlockOf(Read(record)).empty(); }, 120000);
    const zel::HWND pelion = CWinMsg::FindWindow(CEnvMgr::GetZelWndName("Zelta_PELION"));
    if (pelion) CWinMsg::PostMessage(pelion, zel::WM_CLOSE);
    EXPECT_TRUE(WaitFor([] { return !CWinMsg::FindWindow(CEnvMgr::GetZelWndName("Zelta_PELION")); }, 30000));
    CEnvMgr::Reset();
    ASSERT_TRUE(registered);

    // The default demo user of the broker's note: kind 1, rights 9 9 9, both lists.
    const std::string block = LoginBlockOf(Read(record));
    ASSERT_GT(block.size(), 165u);
    EXPECT_EQ(block.substr(0, 7), std::string("DEMO01") + '\0');
    EXPECT_EQ(block.substr(122, 8), "20080200");
    EXPECT_EQ(block[154], '1');
    EXPECT_TRUE(Read(record).starts_with("args main run\n"));
    const QStringList pictures = QDir(QString::fromStdString(shots)).entryList({"Pelion-*.png"});
    EXPECT_FALSE(pictures.isEmpty());
}

// The demo broker goes down under a running chain and comes back on the same port: the main
// client (the stand-in) hears the loss, the communications program counts down, logs in again on
// a new connection and tells the main client it is connected again.
TEST(LoginChain, MainClientIsKeptWhileTheBrokerRestarts) {
    CDemoBrokerFixture broker;
    ASSERT_TRUE(broker.Start()) << broker.Output();
    const std::string root = broker.Root();
    LayOutInstallation(root);
    QProcess launcher;
    launcher.setProcessEnvironment(HeadlessEnvironment(root + "/../shots", broker));
    launcher.setProcessChannelMode(QProcess::ForwardedChannels);
    launcher.start(QString::fromStdString(root + "/Bin/UpdateLauncher"), {});
    ASSERT_TRUE(launcher.waitForFinished(30000));

    CEnvMgr::Reset(root + "/Bin/Pelion");
    const fs::path record = fs::path(root) / "Temp/MainStandIn.txt";
    const auto has = [&](const std::string& line) { return Read(record).find("\n" + line + "\n") != std::string::npos; };
    const bool registered = WaitFor([&] { return !LoginBlockOf(Read(record)).empty(); }, 120000);
    bool lost = false, back = false;
    if (registered) {
        const uint16_t port = broker.MainPort();
        broker.Stop();
        lost = WaitFor([&] { return has("state 1 0"); }, 30000);
        // Back on the address the communications program knows; the countdown of the demo user
        // (its id ends in 1) is two seconds.
        const bool restarted = broker.Start({"--main-port", QString::number(port)});
        EXPECT_TRUE(restarted) << broker.Output();
        back = restarted && WaitFor([&] { return has("state 0 1"); }, 60000);
    }
    // What the stand-in was told up to now: closing the communications program below tells it
    // (0, 0) as designed.
    const std::string told = Read(record);
    const zel::HWND pelion = CWinMsg::FindWindow(CEnvMgr::GetZelWndName("Zelta_PELION"));
    if (pelion) CWinMsg::PostMessage(pelion, zel::WM_CLOSE);
    EXPECT_TRUE(WaitFor([] { return !CWinMsg::FindWindow(CEnvMgr::GetZelWndName("Zelta_PELION")); }, 30000));
    CEnvMgr::Reset();
    ASSERT_TRUE(registered);
    EXPECT_TRUE(lost) << Read(record);
    EXPECT_TRUE(back) << Read(record);
    // Told once it was lost and once it was back, and never that the connection was given up.
    EXPECT_EQ(told.find("\nstate 0 0\n"), std::string::npos) << told;
}

namespace {

// Starts the chain at the launcher with the real main client in the environment given and waits
// until the main client has pictured its main window (main-window.png in shots) and the chain has
// ended; the programs' output goes to log.
struct ChainRun {
    bool opened = false;
    bool ended = false;
};
ChainRun RunToTheMainWindow(const std::string& root, const std::string& shots, const std::string& log,
                            const QProcessEnvironment& env) {
    // The programs the launcher starts inherit its output: a file outlives them all, where a pipe
    // would close under them when the launcher ends.
    QProcess launcher;
    launcher.setProcessEnvironment(env);
    launcher.setStandardOutputFile(QString::fromStdString(log));
    launcher.setStandardErrorFile(QString::fromStdString(log), QIODevice::Append);
    launcher.start(QString::fromStdString(root + "/Bin/UpdateLauncher"), {});
    ChainRun run;
    if (!launcher.waitForFinished(30000)) return run;
    const fs::path picture = fs::path(shots) / "main-window.png";
    run.opened = WaitFor([&] { return fs::exists(picture) && fs::file_size(picture) > 0; }, 120000);
    CEnvMgr::Reset(root + "/Bin/Pelion");
    run.ended = WaitFor(
        [] {
            return !CWinMsg::FindWindow(CEnvMgr::GetZelWndName("Zelta_PELION")) &&
                   !CWinMsg::FindWindow(CEnvMgr::GetZelWndName("Zelta_MAIN"));
        },
        60000);
    if (!run.ended)
        for (const char* name : {"Zelta_MAIN", "Zelta_PELION"})
            if (zel::HWND window = CWinMsg::FindWindow(CEnvMgr::GetZelWndName(name)))
                CWinMsg::PostMessage(window, zel::WM_CLOSE);
    CEnvMgr::Reset();
    return run;
}

} // namespace

// The chain run.sh --offscreen shows: the real main client logs in, opens its start screen, saves
// its picture and closes with exit reason 1, which ends the communications program too.
TEST(LoginChain, MainClientOpensItsStartScreenAndEndsTheChain) {
    CDemoBrokerFixture broker;
    ASSERT_TRUE(broker.Start()) << broker.Output();
    const std::string root = broker.Root();
    LayOutInstallation(root, true);
    const std::string shots = root + "/../shots";
    const std::string log = root + "/../chain.log";
    const ChainRun run = RunToTheMainWindow(root, shots, log, HeadlessEnvironment(shots, broker));
    ASSERT_TRUE(run.opened);
    EXPECT_TRUE(run.ended);
    // The main window holds its menus, bars and the start screen: a picture of a real window size.
    QImage image;
    ASSERT_TRUE(image.load(QString::fromStdString(shots + "/main-window.png")));
    EXPECT_GE(image.width(), 800);
    EXPECT_GE(image.height(), 600);
    // A clean start asks nothing of the user: no message box was answered on the way (headless
    // runs log each box as "[caption] text").
    const std::string output = Read(log);
    for (const std::string caption : {"[Error]", "[錯誤]"}) {
        EXPECT_EQ(output.find("\n" + caption), std::string::npos) << output;
        EXPECT_NE(output.rfind(caption, 0), 0u) << output;
    }
    // Nothing waited out a send: the programs never held each other up.
    EXPECT_EQ(output.find("did not answer"), std::string::npos) << output;
}

// As run.sh --user starts them, the broker's staff reach the main window: DEMO000052 (rights 370)
// on the login edition its section of the broker's note names, DEMO000071 (rights 999) on its own;
// the edition is kept in the user settings the main client reads.
TEST(LoginChain, StaffUsersReachTheMainWindowOnTheirEdition) {
    CDemoBrokerFixture broker;
    ASSERT_TRUE(broker.Start()) << broker.Output();
    const std::string root = broker.Root();
    LayOutInstallation(root, true);
    const std::string shots = root + "/../shots";
    const std::string note = Read(broker.State() + "/demo-credentials.ini");
    const std::string defaultUser = "[Login]\nUser=DEMO01\n";
    ASSERT_NE(note.find(defaultUser), std::string::npos) << note;
    struct Case {
        const char* user;
        const char* edition;
    };
    for (const Case& c : {Case{"DEMO000052", "2"}, Case{"DEMO000071", "0"}}) {
        SCOPED_TRACE(c.user);
        // A private copy of the note whose [Login] names the user.
        std::string text = note;
        text.replace(text.find(defaultUser), defaultUser.size(), std::string("[Login]\nUser=") + c.user + "\n");
        const std::string login = root + "/../login-" + c.user + ".ini";
        std::ofstream(login) << text;
        fs::permissions(login, fs::perms::owner_read | fs::perms::owner_write);
        QProcessEnvironment env = HeadlessEnvironment(shots, broker);
        env.insert("ZEL_DEMO_LOGIN", QString::fromStdString(login));
        fs::remove_all(shots);
        const std::string log = root + "/../chain-" + c.user + ".log";
        const ChainRun run = RunToTheMainWindow(root, shots, log, env);
        EXPECT_TRUE(run.opened) << Read(log);
        EXPECT_TRUE(run.ended);
        EXPECT_NE(Read(fs::path(root) / "Data/UserDef/PelionConf.xml")
                      .find(std::string("<VERSION>") + c.edition + "</VERSION>"),
                  std::string::npos);
    }
}

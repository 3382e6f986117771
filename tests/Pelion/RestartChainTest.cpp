// The whole chain riding through a restart of the demo broker and of the message bus, headless:
// the quote and quote-board screens say "連線中斷" while the link is lost, the communications
// program logs in again by itself on the same port, real time flows into the same screens again,
// and no new communications or main process is started.

#include "LiveScreens.h"

#include <QDir>

#include <csignal>

namespace {

namespace fs = std::filesystem;

using RestartChain = CLiveScreensChainTest;

TEST_F(RestartChain, TheScreensRideThroughABrokerCrashAndRestart) {
    CScreenDriver& d = m_driver;
    const std::string kStale = "0,100,100,100"; // 1101's grey of prices that are not live
    OpenLiveScreens();
    d.Picture("1101", "1101_before_broker_restart");

    // The broker dies: both screens say so, and the prices are drawn as not live.
    m_system.Broker().Kill();
    EXPECT_TRUE(d.Until({"prop", "1101", "Status.TEXT"}, Is("連線中斷"), 20000)) << Log();
    EXPECT_TRUE(d.Until({"prop", "1001", "Status.TEXT"}, Is("連線中斷"), 20000));
    EXPECT_EQ(d({"prop", "1101", "Last.FORECOLOR"}), kStale);
    d.Picture("1101", "1101_broker_down");
    d.Picture("1001", "1001_broker_down");

    // Started again with the same state: the same ports, so the client's countdown finds it.
    ASSERT_TRUE(m_system.Broker().Start({"--bus-port", QString::number(m_system.Bus().Port())}))
        << m_system.Broker().Output();
    ExpectRealTimeFlows("after the broker restart");
    EXPECT_NE(d({"prop", "1101", "Last.FORECOLOR"}), kStale);
    d.Picture("1101", "1101_after_broker_restart");
    d.Picture("1001", "1001_after_broker_restart");
    // No box on the way: the attempts did not run out.
    EXPECT_FALSE(LoggedBox("連線中斷, 請重新連線")) << Log();
}

TEST_F(RestartChain, TheScreensRideThroughARestartOfTheBus) {
    OpenLiveScreens();
    NatsServer& bus = m_system.Bus();
    const int port = bus.Port();
    const std::string state = m_system.Broker().State();
    bus.Stop();
    // The configuration names the port --init chose: the restarted server listens there again.
    ASSERT_TRUE(bus.StartConfig(state + "/nats-server.conf", state + "/nats-server.log"));
    EXPECT_EQ(bus.Port(), port);
    ExpectRealTimeFlows("after the bus restart");
}

// run.sh's Ctrl-C ends the detached programs with SIGTERM, the main client first: each closes as
// its user would close it, without a question, and lets go of its window.
TEST_F(RestartChain, SigtermClosesTheMainClientAndTheCommunicationsProgram) {
    OpenLiveScreens();
    CEnvMgr::Reset(m_root + "/Bin/Pelion");
    // A close saves the open screens for the next start; a killed client would leave nothing.
    const fs::path userDef = fs::path(m_root) / "Data/UserDef";
    auto recoveryFiles = [&] {
        std::vector<fs::path> files;
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(userDef, error))
            if (entry.path().filename().string().starts_with("ZelRecoveryScreen"))
                files.push_back(entry.path());
        return files;
    };
    for (const fs::path& file : recoveryFiles())
        fs::remove(file);
    for (const int pid : m_main)
        ::kill(pid, SIGTERM);
    EXPECT_TRUE(WaitFor([&] { return ProcessesOf(m_root + "/Bin/Main").empty(); }, 30000)) << Log();
    EXPECT_FALSE(CWinMsg::FindWindow(CEnvMgr::GetZelClassName("Zelta_MAIN")));
    EXPECT_FALSE(recoveryFiles().empty()) << "the main client did not close as its user closes it";
    // With the main client gone the communications program may end by itself; SIGTERM ends it
    // otherwise.
    for (const int pid : ProcessesOf(m_root + "/Bin/Pelion"))
        ::kill(pid, SIGTERM);
    EXPECT_TRUE(WaitFor([&] { return ProcessesOf(m_root + "/Bin/Pelion").empty(); }, 30000)) << Log();
    EXPECT_FALSE(CWinMsg::FindWindow(CEnvMgr::GetZelWndName("Zelta_PELION")));
    CEnvMgr::Reset();
    EXPECT_FALSE(LoggedBox("確定要關閉程式嗎?")) << Log();
    EXPECT_FALSE(LoggedBox("連線中斷, 請重新連線")) << Log();
}

} // namespace

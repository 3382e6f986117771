// The relay to the windows of a client process that stops and runs again, over the real
// connection between the processes; the take time limit runs on the test's own clock.
#include "../ConnTestSupport.h"

#include "ClientHeaders.h"
#include "Pelion/dialog/ClientRelay.h"
#include "PelionMessages.h"
#include "winmsg/WinMsg.h"

#include <QCoreApplication>
#include <QProcess>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kRecord = zel::WM_USER + 5; // the peer's UM_RECORD

bool WaitFor(const std::function<bool()>& done, int ms = 60000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done() && std::chrono::steady_clock::now() < end)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

// A client process with two windows that keep what they take; killed when the test ends.
class ClientProcess {
public:
    ClientProcess() {
        m_process.setProgram(WINMSG_PEER);
        m_process.setArguments({"pair", "ZeltaRelayProcessTest" + QString::number(::getpid())});
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start();
        while (!m_process.canReadLine() && m_process.waitForReadyRead(10000)) {
        }
        std::istringstream ready(m_process.readLine().toStdString());
        std::string word;
        ready >> word >> windows[0] >> windows[1];
    }
    ~ClientProcess() {
        Continue();
        m_process.kill();
        m_process.waitForFinished();
    }
    void Stop() { ::kill(pid_t(m_process.processId()), SIGSTOP); }
    void Continue() { ::kill(pid_t(m_process.processId()), SIGCONT); }
    // What the window took, as "<copy id>:<bytes>" (a result's without its header, a zero byte
    // shown as '.').
    std::vector<std::string> Took(zel::HWND window) {
        const std::string record = CWinMsg::Send(window, kRecord, 0, 0).data;
        std::vector<std::string> took;
        for (size_t at = 0; at < record.size();) {
            const size_t line = record.find('\n', at);
            std::istringstream head(record.substr(at, line - at));
            uint32_t id = 0;
            size_t length = 0;
            head >> id >> length;
            std::string bytes = record.substr(line + 1, length);
            if (id == PT_RESULT) bytes.erase(0, ClientResultHeader::kSize);
            std::replace(bytes.begin(), bytes.end(), '\0', '.');
            took.push_back(std::to_string(id) + ":" + bytes);
            at = line + 1 + length;
        }
        return took;
    }

    zel::HWND windows[2] = {0, 0};

private:
    QProcess m_process;
};

// A relay whose take time limit is measured on a clock the test moves.
struct TestRelay {
    TestRelay() : relay(dialog.GetHwnd(), [this](const std::string& line) { log.push_back(line); }) {
        relay.SetClock([this] { return now; });
    }
    void Realtime(const std::string& body) {
        const std::string frame = MakeFrame(70001, body);
        relay.RelayRealtime(130, reinterpret_cast<const uint8_t*>(frame.data()), frame.size());
    }
    // A reply to the window that asked for the TR, or to every window without one.
    void Reply(uint32_t tr, const std::string& body, zel::HWND asked = 0) {
        if (asked) relay.SetTrWindow(tr, asked);
        const std::string frame = MakeFrame(tr, body);
        relay.RelayResult(reinterpret_cast<const uint8_t*>(frame.data()), frame.size());
    }
    size_t Lines(const std::string& text) const {
        return size_t(std::count_if(log.begin(), log.end(),
                                    [&](const std::string& line) { return line.find(text) != std::string::npos; }));
    }

    CMsgWindow dialog{[](const CMsg&) { return int64_t(0); }};
    CClientRelay::Clock::time_point now = CClientRelay::Clock::now();
    std::vector<std::string> log;
    CClientRelay relay;
};

} // namespace

// The process stops for 90 s: its window is given up at 60 s, the copy on its way and the one
// waiting dropped, and so is what is relayed meanwhile. Running again, it takes the bus switch
// sent to tell when it does, then the session tag of the moment and the bus switch, then the
// next report and reply; what it was given up with it never handles, though its bytes reached
// the process.
TEST(RelayProcess, AWindowStopped90SecondsGetsTheCurrentTagThenTheNextReportAndReply) {
    ClientProcess client;
    const zel::HWND window = client.windows[0];
    ASSERT_NE(window, 0u);
    TestRelay t;
    ASSERT_TRUE(t.relay.Register(window, "block"));
    t.relay.SetSessionTag("tag-1");
    ASSERT_TRUE(WaitFor([&] { return t.relay.Quiet(); }));
    const size_t before = client.Took(window).size();

    client.Stop();
    t.Realtime("r1");
    t.Reply(50001, "reply-1");
    t.now += std::chrono::seconds(90);
    ASSERT_TRUE(WaitFor([&] { return t.Lines("took nothing for 60000 ms") == 2; }));
    t.Realtime("r2");
    t.Realtime("r3");
    t.relay.SetSessionTag("tag-2");
    EXPECT_EQ(t.Lines("has taken nothing since it was given up"), 3u);
    EXPECT_EQ(t.relay.Held()->load(), 0u);

    client.Continue();
    ASSERT_TRUE(WaitFor([&] { return t.relay.Quiet(); }));
    t.Realtime("r4");
    t.Reply(50002, "reply-2");
    ASSERT_TRUE(WaitFor([&] { return t.relay.Quiet(); }));
    const std::vector<std::string> took = client.Took(window);
    EXPECT_EQ(std::vector<std::string>(took.begin() + std::ptrdiff_t(before), took.end()),
              (std::vector<std::string>{"80:1.", "154:tag-2", "80:1.", "130:r4", "5:reply-2"}));
    EXPECT_EQ(t.Lines("bytes dropped"), 5u);
    EXPECT_EQ(t.relay.Held()->load(), 0u);
}

// Two windows of one process that stops: the first is given up while a copy to the second waits
// behind its large copy, still in this process. The second gets every copy once, in order, when
// the process runs again; the first never handles the copy given up.
TEST(RelayProcess, AWindowGivenUpLosesNoCopyOfAnotherWindowOfItsProcess) {
    ClientProcess client;
    const auto [first, second] = client.windows;
    ASSERT_NE(second, 0u);
    TestRelay t;
    ASSERT_TRUE(t.relay.Register(first, "block"));
    ASSERT_TRUE(t.relay.Register(second, "block"));
    ASSERT_TRUE(WaitFor([&] { return t.relay.Quiet(); }));
    const size_t before[] = {client.Took(first).size(), client.Took(second).size()};

    client.Stop();
    // More than the kernel holds for a stopped reader: what follows waits in this process.
    t.Reply(100039, std::string(1 << 20, 'a'), first);
    t.now += std::chrono::seconds(30);
    for (const char* body : {"b1", "b2", "b3"})
        t.Reply(100040, body, second);
    t.now += std::chrono::seconds(30);
    ASSERT_TRUE(WaitFor([&] { return t.Lines("took nothing") == 1; }));
    client.Continue();
    ASSERT_TRUE(WaitFor([&] { return t.relay.Quiet(); }));
    const std::vector<std::string> took = client.Took(second);
    EXPECT_EQ(std::vector<std::string>(took.begin() + std::ptrdiff_t(before[1]), took.end()),
              (std::vector<std::string>{"5:b1", "5:b2", "5:b3"}));
    const std::vector<std::string> tookFirst = client.Took(first); // the bus switch as it runs again, then again
    EXPECT_EQ(std::vector<std::string>(tookFirst.begin() + std::ptrdiff_t(before[0]), tookFirst.end()),
              (std::vector<std::string>{"80:1.", "80:1."}));
    EXPECT_EQ(t.Lines("bytes dropped"), 1u);
    EXPECT_EQ(t.relay.Held()->load(), 0u);
}

// Both windows of a process stopped past the limit are given up at 60 s, though giving up the
// first abandons the copy on its way to the second, which goes again; running again, both take
// again and get what is relayed next.
TEST(RelayProcess, BothWindowsOfAStoppedProcessAreGivenUpAndBothTakeAgain) {
    ClientProcess client;
    const auto [first, second] = client.windows;
    ASSERT_NE(second, 0u);
    TestRelay t;
    ASSERT_TRUE(t.relay.Register(first, "block"));
    ASSERT_TRUE(t.relay.Register(second, "block"));
    ASSERT_TRUE(WaitFor([&] { return t.relay.Quiet(); }));
    const size_t before[] = {client.Took(first).size(), client.Took(second).size()};

    client.Stop();
    t.Realtime("r1");
    t.now += std::chrono::seconds(59);
    t.Realtime("r2"); // waits behind r1 and starts no time of its own
    t.now += std::chrono::seconds(1);
    ASSERT_TRUE(WaitFor([&] { return t.Lines("took nothing for 60000 ms") == 4; })) << testing::PrintToString(t.log);
    for (const zel::HWND window : {first, second}) {
        char given[64];
        std::snprintf(given, sizeof given, "Client window %#x took nothing", window);
        EXPECT_EQ(t.Lines(given), 2u) << window;
    }
    EXPECT_EQ(t.relay.Held()->load(), 0u);

    client.Continue();
    ASSERT_TRUE(WaitFor([&] { return t.Lines("takes again") == 2; })) << testing::PrintToString(t.log);
    ASSERT_TRUE(WaitFor([&] { return t.relay.Quiet(); }));
    t.Realtime("r3");
    ASSERT_TRUE(WaitFor([&] { return t.relay.Quiet(); }));
    for (const int i : {0, 1}) {
        const std::vector<std::string> took = client.Took(client.windows[i]);
        ASSERT_GT(took.size(), before[i]);
        EXPECT_EQ(took.back(), "130:r3") << i;
        EXPECT_EQ(std::count(took.begin() + std::ptrdiff_t(before[i]), took.end(), "130:r1"), 0) << i;
    }
    EXPECT_EQ(t.relay.Held()->load(), 0u);
}

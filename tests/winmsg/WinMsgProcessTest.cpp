// Messages between real processes: the test talks to WinMsgPeer, started for each test.

#include "PeerMessages.h"
#include "WinMsgTestEnv.h"
#include "winmsg/Endpoint.h"
#include "winmsg/InstanceLock.h"
#include "winmsg/WinMsg.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <csignal>
#include <filesystem>
#include <vector>
#include <linux/securebits.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A peer process; killed when the test ends.
class Peer {
public:
    Peer(const char* mode, const std::string& name) : Peer(QStringList{mode, QString::fromStdString(name)}) {}
    explicit Peer(const QStringList& arguments) {
        m_process.setProgram(WINMSG_PEER);
        m_process.setArguments(arguments);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start();
    }
    ~Peer() {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }
    std::string Line() {
        while (!m_process.canReadLine() && m_process.waitForReadyRead(5000)) {
        }
        return m_process.readLine().trimmed().toStdString();
    }
    QProcess& Process() { return m_process; }

private:
    QProcess m_process;
};

zel::HWND ReadyId(Peer& peer) {
    std::string line = peer.Line();
    return line.rfind("ready ", 0) == 0 ? static_cast<zel::HWND>(std::stoul(line.substr(6))) : 0;
}

// Waits, with events flowing, until the condition holds or the time is up.
template <class F>
bool WaitFor(F condition, int milliseconds) {
    for (int waited = 0; !condition(); waited += 10) {
        if (waited >= milliseconds)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(10);
    }
    return true;
}

// A connection to an endpoint's socket as a stray or hostile peer makes it; -1 when nothing
// listens there.
int RawConnect(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    path.copy(address.sun_path, std::min(path.size(), sizeof address.sun_path - 1));
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        fd = -1;
    }
    return fd;
}

// Whether the endpoint closed the connection (it stays open with nothing to read otherwise).
bool Refused(int fd) {
    char byte;
    return ::read(fd, &byte, 1) == 0;
}

int CountRefused(const std::vector<int>& fds) {
    int refused = 0;
    for (int fd : fds)
        refused += Refused(fd) ? 1 : 0;
    return refused;
}

// Asks through a fresh connection whether the window exists, waiting for the answer with events
// flowing: the endpoint still listens and serves.
bool AnswersOnANewConnection(zel::HWND window) {
    int fd = RawConnect(winmsg::CEndpoint::SocketPath(static_cast<uint16_t>(window >> 16)));
    if (fd < 0)
        return false;
    std::string frame;
    winmsg::AppendFrame(frame, winmsg::FrameKind::Exists, 9, window, 0, 0, 0, {});
    winmsg::CFrameReader reader;
    winmsg::CFrame reply;
    bool answered = false;
    bool closed = false;
    if (::write(fd, frame.data(), frame.size()) == static_cast<ssize_t>(frame.size()))
        WaitFor(
            [&] {
                char bytes[256];
                ssize_t n = ::read(fd, bytes, sizeof bytes);
                if (n > 0)
                    reader.Append(bytes, static_cast<size_t>(n));
                closed = n == 0;
                answered = reader.Next(reply);
                return answered || closed;
            },
            3000);
    ::close(fd);
    return answered && reply.kind == winmsg::FrameKind::Reply && reply.seq == 9 && reply.lParam == 1;
}

void CloseAll(std::vector<int>& fds) {
    for (int fd : fds)
        ::close(fd);
    fds.clear();
}

TEST(WinMsgProcess, CopyDataOf64KiBTravelsBothWays) {
    Peer peer("window", "Zelta_PELION_copy");
    zel::HWND remote = ReadyId(peer);
    ASSERT_NE(remote, 0u);
    EXPECT_EQ(CWinMsg::FindWindow("Zelta_PELION_copy"), remote);
    EXPECT_TRUE(CWinMsg::IsWindow(remote));

    std::string payload(64 * 1024, '\0');
    for (size_t i = 0; i < payload.size(); ++i)
        payload[i] = static_cast<char>(i * 7 + (i >> 8));
    CSendResult sent = CWinMsg::SendCopyData(remote, 0, 5, payload);
    EXPECT_TRUE(sent.delivered);
    EXPECT_EQ(sent.result, 64 * 1024);
    EXPECT_EQ(sent.data, payload);

    // An id of the peer's block that no window holds.
    EXPECT_FALSE(CWinMsg::IsWindow(remote + 1000));
    EXPECT_FALSE(CWinMsg::Send(remote + 1000, zel::WM_USER, 0, 0).delivered);
}

TEST(WinMsgProcess, SendAnswersAfterTheHandlerWhileOurEventsFlow) {
    Peer peer("window", "Zelta_PELION_send");
    zel::HWND remote = ReadyId(peer);
    ASSERT_NE(remote, 0u);
    std::vector<std::string> notices;
    CMsgWindow self([&](const CMsg& msg) -> int64_t {
        if (msg.message == zel::WM_COPYDATA && msg.copyId == peer::kNoticeId)
            notices.emplace_back(msg.data);
        return 1;
    });
    // The peer's handler sends us a notice before it returns: it can only arrive if our event
    // loop runs during the send, and the reply only after it.
    CSendResult sent = CWinMsg::Send(remote, peer::UM_SLOW, self.GetHwnd(), 0);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0], "handler ran");
    EXPECT_TRUE(sent.delivered);
    EXPECT_EQ(sent.result, 42);
    EXPECT_EQ(sent.data, "after");
}

// The peer's handler of a post waits on a send to us while a second post of ours lies read behind
// it; our handler of that send sends to the peer in turn, which must be handled in between.
TEST(WinMsgProcess, ASendReachesAPeerWhoseHandlerOfAnEarlierPostIsWaitingOnUs) {
    Peer peer("window", "Zelta_PELION_cross");
    zel::HWND remote = ReadyId(peer);
    ASSERT_NE(remote, 0u);
    std::optional<CSendResult> report;
    CMsgWindow self([&](const CMsg& msg) -> int64_t {
        if (msg.message == zel::WM_COPYDATA && msg.copyId == peer::kNoticeId)
            report = CWinMsg::Send(remote, peer::UM_REPORT, 0, 0);
        return 1;
    });
    winmsg::CEndpoint::SetSendTimeLimit(3000);
    ASSERT_TRUE(CWinMsg::PostMessage(remote, peer::UM_CALL_BACK, self.GetHwnd(), 0));
    ASSERT_TRUE(CWinMsg::PostMessage(remote, peer::UM_SEQ, 0, 0, std::string(peer::kPostBytes, 'p')));
    QElapsedTimer clock;
    clock.start();
    while (!report && clock.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    winmsg::CEndpoint::SetSendTimeLimit(30000);
    ASSERT_TRUE(report.has_value());
    EXPECT_TRUE(report->delivered);
    EXPECT_EQ(report->result, 1); // the post behind the waiting handler was handled first
}

TEST(WinMsgProcess, PostsArriveInOrderBeforeALaterSend) {
    Peer peer("window", "Zelta_PELION_order");
    zel::HWND remote = ReadyId(peer);
    ASSERT_NE(remote, 0u);
    std::string bytes(peer::kPostBytes, 'p');
    for (int i = 0; i < 2000; ++i)
        ASSERT_TRUE(CWinMsg::PostMessage(remote, peer::UM_SEQ, 0, i, bytes));
    EXPECT_EQ(CWinMsg::SendMessage(remote, peer::UM_REPORT), 2000);
}

TEST(WinMsgProcess, PostsToAPeerThatStoppedReadingAreRefusedOnceTheQueueIsFull) {
    Peer peer("window", "Zelta_PELION_stopped");
    zel::HWND remote = ReadyId(peer);
    ASSERT_NE(remote, 0u);
    pid_t pid = static_cast<pid_t>(peer.Process().processId());
    ::kill(pid, SIGSTOP);
    std::string bytes(peer::kPostBytes, 's');
    int accepted = 0;
    for (int i = 0; i < 200000; ++i) {
        if (!CWinMsg::PostMessage(remote, peer::UM_SEQ, 0, i, bytes))
            break;
        ++accepted;
        if (i % 256 == 0)
            QCoreApplication::processEvents();
    }
    EXPECT_LT(accepted, 200000);
    // Finding a window does not wait for its process: a stopped holder is found at once.
    EXPECT_EQ(CWinMsg::FindWindow("Zelta_PELION_stopped"), remote);
    ::kill(pid, SIGCONT);
    // Nothing accepted was lost, and the peer takes posts again.
    EXPECT_EQ(CWinMsg::SendMessage(remote, peer::UM_REPORT), accepted);
    EXPECT_TRUE(CWinMsg::PostMessage(remote, peer::UM_SEQ, 0, accepted, bytes));
    EXPECT_EQ(CWinMsg::SendMessage(remote, peer::UM_REPORT), accepted + 1);
}

// A process that posts and returns from main at once: every post it was told went out arrives,
// in order, whether made on the UI thread or a worker.
TEST(WinMsgProcess, PostsMadeJustBeforeTheProgramEndsAllArrive) {
    struct Case {
        const char* mode;
        int posts;
    };
    for (Case c : {Case{"post", 1}, Case{"post", 5000}, Case{"wpost", 3000}}) {
        int inOrder = 0;
        int64_t next = 0;
        CMsgWindow window([&](const CMsg& msg) -> int64_t {
            if (msg.message == peer::UM_SEQ && msg.lParam == next++ && msg.data.size() == peer::kPostBytes)
                ++inOrder;
            return 0;
        });
        Peer poster({c.mode, QString::number(window.GetHwnd()), QString::number(c.posts)});
        ASSERT_TRUE(WaitFor([&] { return poster.Process().state() == QProcess::NotRunning; }, 10000));
        EXPECT_EQ(poster.Process().exitCode(), 0) << c.mode;
        EXPECT_TRUE(WaitFor([&] { return inOrder == c.posts; }, 5000))
            << c.mode << " " << c.posts << ": " << inOrder << " arrived in order";
        EXPECT_EQ(next, c.posts);
    }
}

// A send to a process that stopped answering gives up after the time limit and says so; our
// events flow meanwhile, and the peer answers again once it runs.
TEST(WinMsgProcess, ASendToAStoppedPeerGivesUpAfterTheTimeLimit) {
    Peer peer("window", "Zelta_PELION_hung");
    zel::HWND remote = ReadyId(peer);
    ASSERT_NE(remote, 0u);
    int posts = 0;
    CMsgWindow self([&](const CMsg&) -> int64_t { return ++posts; });
    pid_t pid = static_cast<pid_t>(peer.Process().processId());
    ::kill(pid, SIGSTOP);
    winmsg::CEndpoint::SetSendTimeLimit(300);
    ASSERT_TRUE(CWinMsg::PostMessage(self.GetHwnd(), zel::WM_USER));
    QElapsedTimer clock;
    clock.start();
    CSendResult sent = CWinMsg::Send(remote, peer::UM_REPORT, 0, 0);
    qint64 waited = clock.elapsed();
    winmsg::CEndpoint::SetSendTimeLimit(30000);
    ::kill(pid, SIGCONT);
    EXPECT_FALSE(sent.delivered);
    EXPECT_EQ(sent.result, 0);
    EXPECT_GE(waited, 250);
    EXPECT_EQ(posts, 1);
    // The late answer to the abandoned send is not taken for this one's.
    CSendResult again = CWinMsg::SendCopyData(remote, 0, 1, "back");
    EXPECT_TRUE(again.delivered);
    EXPECT_EQ(again.data, "back");
}

// Copies sent without waiting to a stopped peer have no time limit: they arrive in order once it
// runs again. Abandoned, what is on its way ends undelivered, and the next message connects anew.
TEST(WinMsgProcess, AsyncCopiesWaitForAStoppedPeerUnlessAbandoned) {
    Peer peer("window", "Zelta_PELION_stopped");
    zel::HWND remote = ReadyId(peer);
    ASSERT_NE(remote, 0u);
    std::vector<CSendResult> done;
    auto send = [&](const char* text) {
        CWinMsg::SendCopyDataAsync(remote, 0, 1, text, [&](const CSendResult& sent) { done.push_back(sent); });
    };
    const pid_t pid = static_cast<pid_t>(peer.Process().processId());
    ::kill(pid, SIGSTOP);
    winmsg::CEndpoint::SetSendTimeLimit(300);
    for (const char* text : {"a", "b", "c"})
        send(text);
    // Past the time limit of a waiting send, nothing has ended.
    WaitFor([] { return false; }, 600);
    EXPECT_TRUE(done.empty());
    ::kill(pid, SIGCONT);
    ASSERT_TRUE(WaitFor([&] { return done.size() == 3; }, 10000));
    for (size_t i = 0; i < done.size(); ++i) {
        EXPECT_TRUE(done[i].delivered) << i;
        EXPECT_EQ(done[i].data, std::string(1, char('a' + i)));
    }

    ::kill(pid, SIGSTOP);
    send("d");
    CWinMsg::AbandonSends(remote);
    ASSERT_TRUE(WaitFor([&] { return done.size() == 4; }, 10000));
    EXPECT_FALSE(done[3].delivered);
    EXPECT_TRUE(done[3].abandoned);
    ::kill(pid, SIGCONT);
    winmsg::CEndpoint::SetSendTimeLimit(30000);
    CSendResult again = CWinMsg::SendCopyData(remote, 0, 1, "e");
    EXPECT_TRUE(again.delivered);
    EXPECT_EQ(again.data, "e");
    // A window its process does not have is simply gone.
    CWinMsg::SendCopyDataAsync(remote + 1000, 0, 1, "f", [&](const CSendResult& sent) { done.push_back(sent); });
    ASSERT_TRUE(WaitFor([&] { return done.size() == 5; }, 10000));
    EXPECT_FALSE(done[4].delivered);
    EXPECT_FALSE(done[4].abandoned);
}

// Running out of descriptors refuses the connections waiting then, but never ends the
// listening: later peers still reach us. Idle connections beyond the cap are refused too.
TEST(WinMsgProcess, ExcessConnectionsAreRefusedAndTheEndpointKeepsListening) {
    CMsgWindow window([](const CMsg&) -> int64_t { return 0; });
    std::string path = winmsg::CEndpoint::SocketPath(static_cast<uint16_t>(window.GetHwnd() >> 16));
    std::vector<int> fds;
    for (int i = 0; i < 40; ++i) {
        fds.push_back(RawConnect(path));
        ASSERT_GE(fds.back(), 0);
    }
    struct rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    auto open = std::distance(std::filesystem::directory_iterator("/proc/self/fd"), {});
    struct rlimit low = saved;
    low.rlim_cur = static_cast<rlim_t>(open + 8);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
    bool refused = WaitFor([&] { return CountRefused(fds) >= 20; }, 3000);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &saved), 0);
    EXPECT_TRUE(refused) << CountRefused(fds) << " refused";
    CloseAll(fds);
    EXPECT_TRUE(std::filesystem::exists(path));
    EXPECT_TRUE(AnswersOnANewConnection(window.GetHwnd()));

    for (int i = 0; i < winmsg::kMaxInConnections + 20; ++i) {
        fds.push_back(RawConnect(path));
        ASSERT_GE(fds.back(), 0);
    }
    EXPECT_TRUE(WaitFor([&] { return CountRefused(fds) >= 20; }, 5000)) << CountRefused(fds) << " refused";
    CloseAll(fds);
    // Refused until the endpoint has seen the others go.
    EXPECT_TRUE(WaitFor([&] { return AnswersOnANewConnection(window.GetHwnd()); }, 3000));
}

// Two peers announcing the largest frames take the whole budget for frames still arriving: a
// third peer's large frame waits in the kernel, not in our memory, and arrives whole once one
// of the others leaves.
TEST(WinMsgProcess, MemoryForFramesStillArrivingIsCapped) {
    std::string received;
    CMsgWindow window([&](const CMsg& msg) -> int64_t {
        received.assign(msg.data);
        return 0;
    });
    std::string path = winmsg::CEndpoint::SocketPath(static_cast<uint16_t>(window.GetHwnd() >> 16));
    std::string header;
    winmsg::AppendFrame(header, winmsg::FrameKind::Post, 0, window.GetHwnd(), zel::WM_USER, 0, 0, {});
    for (int i = 0; i < 4; ++i)
        header[static_cast<size_t>(i)] = static_cast<char>(winmsg::kMaxFrameBytes >> (8 * i));
    std::vector<int> big;
    for (int i = 0; i < 2; ++i) {
        big.push_back(RawConnect(path));
        ASSERT_EQ(::write(big.back(), header.data(), header.size()), static_cast<ssize_t>(header.size()));
    }
    WaitFor([] { return false; }, 200);

    std::string payload(4 << 20, '\0');
    for (size_t i = 0; i < payload.size(); ++i)
        payload[i] = static_cast<char>(i % 251);
    std::string frame;
    winmsg::AppendFrame(frame, winmsg::FrameKind::Post, 0, window.GetHwnd(), zel::WM_USER, 0, 0, payload);
    int third = RawConnect(path);
    ASSERT_GE(third, 0);
    size_t written = 0;
    auto push = [&](int milliseconds) {
        return WaitFor(
            [&] {
                while (written < frame.size()) {
                    ssize_t n = ::write(third, frame.data() + written, frame.size() - written);
                    if (n <= 0)
                        return false;
                    written += static_cast<size_t>(n);
                }
                return true;
            },
            milliseconds);
    };
    EXPECT_FALSE(push(500));
    EXPECT_LT(written, size_t{1} << 20);
    EXPECT_TRUE(received.empty());

    ::close(big[0]);
    EXPECT_TRUE(push(5000));
    EXPECT_TRUE(WaitFor([&] { return received.size() == payload.size(); }, 5000));
    EXPECT_TRUE(received == payload);
    ::close(big[1]);
    ::close(third);
}

// A peer that announces the largest frame and then sends nothing more loses its room after the
// stall time, for a third peer that waits for it: its large frame then arrives. A
// peer that sends its large frame slowly but steadily keeps its room.
TEST(WinMsgProcess, APeerStalledInsideALargeFrameLosesItsRoom) {
    std::vector<std::string> received;
    CMsgWindow window([&](const CMsg& msg) -> int64_t {
        received.emplace_back(msg.data);
        return 0;
    });
    std::string path = winmsg::CEndpoint::SocketPath(static_cast<uint16_t>(window.GetHwnd() >> 16));
    // Far over the steady peer's pauses, so that a busy machine's late writes are not a stall.
    winmsg::CEndpoint::SetFrameStallLimit(2000);
    auto pattern = [](size_t size, int seed) {
        std::string bytes(size, '\0');
        for (size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = static_cast<char>((i + static_cast<size_t>(seed)) % 251);
        return bytes;
    };

    // Slow but steady: a piece every 150 ms, well over the stall time in all.
    const std::string slowPayload = pattern(1 << 20, 7);
    std::string slowFrame;
    winmsg::AppendFrame(slowFrame, winmsg::FrameKind::Post, 0, window.GetHwnd(), zel::WM_USER, 0, 0,
                        slowPayload);
    int slow = RawConnect(path);
    ASSERT_GE(slow, 0);
    const size_t piece = slowFrame.size() / 8 + 1;
    for (size_t at = 0; at < slowFrame.size(); at += piece) {
        const size_t count = std::min(piece, slowFrame.size() - at);
        size_t written = 0;
        ASSERT_TRUE(WaitFor(
            [&] {
                ssize_t n = ::write(slow, slowFrame.data() + at + written, count - written);
                if (n > 0) written += static_cast<size_t>(n);
                return written == count;
            },
            60000));
        WaitFor([] { return false; }, 150);
    }
    EXPECT_TRUE(WaitFor([&] { return received.size() == 1; }, 60000));
    EXPECT_TRUE(!received.empty() && received[0] == slowPayload);
    EXPECT_FALSE(Refused(slow));

    std::string header;
    winmsg::AppendFrame(header, winmsg::FrameKind::Post, 0, window.GetHwnd(), zel::WM_USER, 0, 0, {});
    for (int i = 0; i < 4; ++i)
        header[static_cast<size_t>(i)] = static_cast<char>(winmsg::kMaxFrameBytes >> (8 * i));
    std::vector<int> stalled;
    for (int i = 0; i < 2; ++i) {
        stalled.push_back(RawConnect(path));
        ASSERT_EQ(::write(stalled.back(), header.data(), header.size()), static_cast<ssize_t>(header.size()));
        ASSERT_EQ(::write(stalled.back(), "some", 4), 4);
    }
    WaitFor([] { return false; }, 100);

    const std::string payload = pattern(4 << 20, 3);
    std::string frame;
    winmsg::AppendFrame(frame, winmsg::FrameKind::Post, 0, window.GetHwnd(), zel::WM_USER, 0, 0, payload);
    int third = RawConnect(path);
    ASSERT_GE(third, 0);
    size_t written = 0;
    EXPECT_TRUE(WaitFor(
        [&] {
            while (written < frame.size()) {
                ssize_t n = ::write(third, frame.data() + written, frame.size() - written);
                if (n <= 0) return false;
                written += static_cast<size_t>(n);
            }
            return true;
        },
        60000));
    EXPECT_TRUE(WaitFor([&] { return received.size() == 2; }, 60000));
    EXPECT_TRUE(received.size() == 2 && received[1] == payload);
    // One stalled peer's room was enough for the third; with nobody waiting after it, the other
    // keeps its room.
    EXPECT_EQ(CountRefused(stalled), 1) << "a stalled peer is dropped for the one waiting";
    winmsg::CEndpoint::SetFrameStallLimit(5000);
    CloseAll(stalled);
    ::close(third);
    ::close(slow);
}

// A peer that pauses inside a large frame for many times the stall time, while no other peer
// waits for room, is only slow (a busy machine, a process held for a while): it keeps its room,
// and its frame arrives once it goes on.
TEST(WinMsgProcess, APeerPausedInsideALargeFrameWithNobodyWaitingKeepsItsRoom) {
    std::vector<std::string> received;
    CMsgWindow window([&](const CMsg& msg) -> int64_t {
        received.emplace_back(msg.data);
        return 0;
    });
    winmsg::CEndpoint::SetFrameStallLimit(200);
    std::string payload(1 << 20, '\0');
    for (size_t i = 0; i < payload.size(); ++i)
        payload[i] = static_cast<char>(i % 251);
    std::string frame;
    winmsg::AppendFrame(frame, winmsg::FrameKind::Post, 0, window.GetHwnd(), zel::WM_USER, 0, 0, payload);
    int peer = RawConnect(winmsg::CEndpoint::SocketPath(static_cast<uint16_t>(window.GetHwnd() >> 16)));
    ASSERT_GE(peer, 0);
    const auto send = [&](size_t from, size_t to) {
        return WaitFor(
            [&] {
                while (from < to) {
                    ssize_t n = ::write(peer, frame.data() + from, to - from);
                    if (n <= 0) return false;
                    from += static_cast<size_t>(n);
                }
                return true;
            },
            60000);
    };
    ASSERT_TRUE(send(0, frame.size() / 4));
    WaitFor([] { return false; }, 2000); // ten stall times with nothing sent
    EXPECT_FALSE(Refused(peer));
    EXPECT_TRUE(send(frame.size() / 4, frame.size()));
    EXPECT_TRUE(WaitFor([&] { return received.size() == 1; }, 60000));
    EXPECT_TRUE(received.size() == 1 && received[0] == payload);
    winmsg::CEndpoint::SetFrameStallLimit(5000);
    ::close(peer);
}

TEST(WinMsgProcess, KillingTheOwnerEndsTheWindowAndCloseEndsTheProgram) {
    Peer killed("window", "Zelta_MAIN_kill");
    zel::HWND remote = ReadyId(killed);
    ASSERT_NE(remote, 0u);
    ASSERT_EQ(CWinMsg::FindWindow("Zelta_MAIN_kill"), remote);
    ASSERT_TRUE(CWinMsg::IsWindow(remote));  // the connection is up
    ::kill(static_cast<pid_t>(killed.Process().processId()), SIGKILL);
    ASSERT_TRUE(killed.Process().waitForFinished(5000));
    // Posts on the connection before our events told us it closed: writing to it fails, and that
    // must neither end this process nor let posts pass as delivered for long.
    std::string bytes(peer::kPostBytes, 'k');
    EXPECT_FALSE(CWinMsg::PostMessage(remote, peer::UM_SEQ, 0, 0, bytes) &&
                 CWinMsg::PostMessage(remote, peer::UM_SEQ, 0, 1, bytes));
    EXPECT_TRUE(WaitFor([] { return CWinMsg::FindWindow("Zelta_MAIN_kill") == 0; }, 1000));
    EXPECT_FALSE(CWinMsg::IsWindow(remote));
    EXPECT_FALSE(CWinMsg::Send(remote, zel::WM_USER, 0, 0).delivered);

    Peer closed("window", "Zelta_MAIN_close");
    remote = ReadyId(closed);
    ASSERT_NE(remote, 0u);
    EXPECT_TRUE(CWinMsg::PostMessage(remote, zel::WM_CLOSE));
    ASSERT_TRUE(WaitFor([&] { return closed.Process().state() == QProcess::NotRunning; }, 5000));
    EXPECT_EQ(closed.Process().exitCode(), 0);
    EXPECT_EQ(CWinMsg::FindWindow("Zelta_MAIN_close"), 0u);
}

// Connects to our own endpoint as another user and asks our window for an answer: the
// connection must end without one, and the window must never see the frame.
TEST(WinMsgProcess, FramesFromAnotherUserAreRefused) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to act as a second user";
    int calls = 0;
    CMsgWindow window([&](const CMsg&) -> int64_t { return ++calls; });
    std::string path = winmsg::CEndpoint::SocketPath(static_cast<uint16_t>(window.GetHwnd() >> 16));
    std::string frame;
    winmsg::AppendFrame(frame, winmsg::FrameKind::Send, 1, window.GetHwnd(), zel::WM_USER, 0, 0, "x");
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(path.size(), sizeof address.sun_path);
    path.copy(address.sun_path, path.size());

    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Keep root's capabilities across the change of user so that the 0700 folder does not
        // stop the connection first: only the peer check is left to refuse it.
        if (::prctl(PR_SET_SECUREBITS, SECBIT_NO_SETUID_FIXUP) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(3);
        int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
            ::_exit(2);
        if (::write(fd, frame.data(), frame.size()) != static_cast<ssize_t>(frame.size()))
            ::_exit(0);  // already closed on us
        char reply[64];
        ssize_t n = ::read(fd, reply, sizeof reply);
        ::_exit(n > 0 ? 1 : 0);
    }
    int status = 0;
    ASSERT_TRUE(WaitFor([&] { return ::waitpid(child, &status, WNOHANG) == child; }, 5000));
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: answered, 2: could not connect, 3: could not change user";
    QCoreApplication::processEvents();
    EXPECT_EQ(calls, 0);
}

TEST(WinMsgProcess, TheSecondInstanceFailsAtOnceUntilTheFirstEnds) {
    const std::string name = "ZeltaSem/opt/zelta";
    Peer first("lock", name);
    ASSERT_EQ(first.Line(), "locked");
    CInstanceLock mine;
    EXPECT_FALSE(mine.Acquire(name));
    Peer second("lock", name);
    EXPECT_EQ(second.Line(), "busy");
    EXPECT_TRUE(second.Process().waitForFinished(5000));
    EXPECT_EQ(second.Process().exitCode(), 1);

    // Killed, not ended: the kernel gives the lock back.
    ::kill(static_cast<pid_t>(first.Process().processId()), SIGKILL);
    first.Process().waitForFinished(5000);
    EXPECT_TRUE(mine.Acquire(name));
    EXPECT_TRUE(mine.IsHeld());
}

}  // namespace

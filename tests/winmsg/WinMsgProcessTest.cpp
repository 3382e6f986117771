// Messages between real processes: the test talks to WinMsgPeer, started for each test.

#include "PeerMessages.h"
#include "WinMsgTestEnv.h"
#include "winmsg/Endpoint.h"
#include "winmsg/InstanceLock.h"
#include "winmsg/WinMsg.h"

#include <QCoreApplication>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <linux/securebits.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A peer process; killed when the test ends.
class Peer {
public:
    Peer(const char* mode, const std::string& name) {
        m_process.setProgram(WINMSG_PEER);
        m_process.setArguments({mode, QString::fromStdString(name)});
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

TEST(WinMsgProcess, KillingTheOwnerEndsTheWindowAndCloseEndsTheProgram) {
    Peer killed("window", "Zelta_MAIN_kill");
    zel::HWND remote = ReadyId(killed);
    ASSERT_NE(remote, 0u);
    ASSERT_EQ(CWinMsg::FindWindow("Zelta_MAIN_kill"), remote);
    ::kill(static_cast<pid_t>(killed.Process().processId()), SIGKILL);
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

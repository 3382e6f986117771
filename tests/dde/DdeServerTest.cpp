#include "DdeHandlerDouble.h"
#include "ToolRun.h"
#include "WinMsgTestEnv.h"
#include "dde/DdeClient.h"
#include "dde/DdeFrame.h"
#include "dde/DdeServer.h"

#include <QEventLoop>
#include <QFile>
#include <QLocalSocket>
#include <QTimer>

#include <gtest/gtest.h>

#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <linux/securebits.h>
#include <unistd.h>

using dde::CDdeClient;
using dde::CDdeServer;
using Result = CDdeClient::Result;

namespace {

class DdeServerTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(server.RegisterService("Zeltest"), CDdeServer::Outcome::Registered); }

    DdeHandlerDouble handler;
    CDdeServer server{handler};
};

TEST_F(DdeServerTest, RequestsAndHotLinksReachTheHandler) {
    handler.values = {{"CLOSE", "612.00"}, {"VOL", "1,234"}};
    CDdeClient client;
    // Service names compare without regard to case, as DDE's do.
    ASSERT_EQ(client.Connect("zeltest", "STOCK<Quote>2330  ", 2000), Result::Ok);
    EXPECT_EQ(handler.calls.front(), "connect zeltest STOCK<Quote>2330  ");

    std::string value;
    EXPECT_EQ(client.Request("CLOSE", value, 2000), Result::Ok);
    EXPECT_EQ(value, "612.00");
    EXPECT_EQ(client.Request("HIGH", value, 2000), Result::Refused);
    EXPECT_EQ(client.GetReason(), "no data");
    // Text only: another format never reaches the handler.
    const size_t before = handler.calls.size();
    EXPECT_EQ(client.Request("CLOSE", value, 2000, "CF_BITMAP"), Result::Refused);
    EXPECT_EQ(client.StartAdvise("CLOSE", 2000, "XlTable"), Result::Refused);
    EXPECT_EQ(handler.calls.size(), before);

    ASSERT_EQ(client.StartAdvise("CLOSE", 2000), Result::Ok);
    EXPECT_EQ(client.StartAdvise("refused", 2000), Result::Refused);
    server.PostAdvise("stock<quote>2330  ", "close");  // DDE names match without regard to case
    server.PostAdvise("STOCK<Quote>2330  ", "VOL");    // no link on VOL: the handler is not asked
    std::string item;
    ASSERT_EQ(client.NextAdvise(item, value, 2000), Result::Ok);
    EXPECT_EQ(item, "CLOSE");
    EXPECT_EQ(value, "612.00");
    EXPECT_EQ(client.NextAdvise(item, value, 100), Result::TimedOut);
    EXPECT_EQ(handler.Count("advreq"), 1);

    ASSERT_EQ(client.StopAdvise("CLOSE", 2000), Result::Ok);
    server.PostAdvise("STOCK<Quote>2330  ", "CLOSE");
    EXPECT_EQ(client.NextAdvise(item, value, 100), Result::TimedOut);
    EXPECT_EQ(handler.Count("advreq"), 1);
}

TEST_F(DdeServerTest, NamesOver255BytesAndRefusedTopicsAreNotConnected) {
    CDdeClient client;
    EXPECT_EQ(client.Connect("ZELTEST", std::string(255, 't'), 2000), Result::Ok);
    EXPECT_EQ(client.Connect("ZELTEST", std::string(256, 't'), 2000), Result::Refused);
    EXPECT_EQ(handler.Count("connect"), 1);
    handler.acceptConnect = false;
    EXPECT_EQ(client.Connect("ZELTEST", "T", 2000), Result::Refused);
    EXPECT_EQ(client.Connect("NOSUCH", "T", 2000), Result::NoService);
    std::string value;
    EXPECT_EQ(client.Request("X", value, 2000), Result::Closed);
}

TEST_F(DdeServerTest, AClientThatGoesAwayEndsEachOfItsLinks) {
    {
        CDdeClient client;
        ASSERT_EQ(client.Connect("ZELTEST", "G<N>C", 2000), Result::Ok);
        ASSERT_EQ(client.StartAdvise("A", 2000), Result::Ok);
        ASSERT_EQ(client.StartAdvise("A", 2000), Result::Ok);
        ASSERT_EQ(client.StartAdvise("B", 2000), Result::Ok);
        ASSERT_EQ(client.StopAdvise("B", 2000), Result::Ok);
    }
    ASSERT_TRUE(WaitWithEvents([&] { return handler.Count("stop") == 3; }, 3000));
    EXPECT_EQ(std::vector<std::string>(handler.calls.end() - 2, handler.calls.end()),
              (std::vector<std::string>{"stop G<N>C A", "stop G<N>C A"}));
    QCoreApplication::processEvents();
    EXPECT_EQ(handler.Count("stop"), 3);
}

TEST_F(DdeServerTest, AnOversizedFrameEndsOnlyItsOwnConnection) {
    CDdeClient good;
    ASSERT_EQ(good.Connect("ZELTEST", "T", 2000), Result::Ok);
    ASSERT_EQ(good.StartAdvise("A", 2000), Result::Ok);

    QLocalSocket bad;
    bad.connectToServer(QString::fromStdString(CDdeServer::SocketPath("ZELTEST")));
    ASSERT_TRUE(bad.waitForConnected(2000));
    bad.write(QByteArray::fromStdString(dde::EncodeFrame({dde::FrameKind::Connect, {"1", "ZELTEST", "T"}})));
    bad.write(QByteArray("\x00\x01\x10\x00\x03", 5));  // a body of 64 KiB + 4 KiB
    ASSERT_TRUE(WaitWithEvents([&] { return bad.state() == QLocalSocket::UnconnectedState; }, 3000));

    handler.values["A"] = "1";
    server.PostAdvise("T", "A");
    std::string item, value;
    EXPECT_EQ(good.NextAdvise(item, value, 2000), Result::Ok);
    EXPECT_EQ(value, "1");
}

TEST_F(DdeServerTest, AClientThatLeavesDuringAHandlersLoopLeavesTheServerServing) {
    QLocalSocket caller;
    caller.connectToServer(QString::fromStdString(CDdeServer::SocketPath("ZELTEST")));
    ASSERT_TRUE(caller.waitForConnected(2000));
    bool loopDone = false;
    handler.onRequest = [&] {
        if (loopDone) return;
        caller.abort();
        // A box of the handler's, closed by its user once the conversation has ended: after what
        // the ending left to the loop (its socket's deletion).
        QEventLoop loop;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            if (handler.Count("stop") == 1)
                QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
        });
        poll.start(10);
        QTimer::singleShot(30000, &loop, &QEventLoop::quit);
        loop.exec();
        loopDone = true;
    };
    for (const dde::CFrame& frame : {dde::CFrame{dde::FrameKind::Connect, {"1", "ZELTEST", "T"}},
                                     dde::CFrame{dde::FrameKind::AdviseStart, {"A", dde::kFormatText}},
                                     dde::CFrame{dde::FrameKind::Request, {"X", dde::kFormatText}}})
        caller.write(QByteArray::fromStdString(dde::EncodeFrame(frame)));
    caller.flush();
    // The client's own loop, as the program's main loop runs it.
    QEventLoop main;
    QTimer done;
    QObject::connect(&done, &QTimer::timeout, &main, [&] {
        if (loopDone) main.quit();
    });
    done.start(10);
    QTimer::singleShot(30000, &main, &QEventLoop::quit);
    main.exec();
    ASSERT_TRUE(loopDone);
    EXPECT_EQ(handler.Count("stop T A"), 1);
    // The ended conversation's socket is gone, and the server serves the next client.
    handler.values["CLOSE"] = "1";
    CDdeClient client;
    ASSERT_EQ(client.Connect("ZELTEST", "T", 2000), Result::Ok);
    std::string value;
    EXPECT_EQ(client.Request("CLOSE", value, 2000), Result::Ok);
    EXPECT_EQ(value, "1");
}

TEST_F(DdeServerTest, UnregisteringEndsConversationsWithoutStopsAndFreesTheName) {
    CDdeClient client;
    ASSERT_EQ(client.Connect("ZELTEST", "T", 2000), Result::Ok);
    ASSERT_EQ(client.StartAdvise("A", 2000), Result::Ok);
    // One holder per name, also within a process.
    DdeHandlerDouble otherHandler;
    CDdeServer other(otherHandler);
    EXPECT_EQ(other.RegisterService("ZELTEST"), CDdeServer::Outcome::Busy);

    server.UnregisterService();
    server.UnregisterService();
    EXPECT_EQ(handler.Count("unregister ZELTEST"), 1);
    EXPECT_EQ(handler.Count("stop"), 0);
    std::string item, value;
    EXPECT_EQ(client.NextAdvise(item, value, 2000), Result::Closed);
    EXPECT_FALSE(QFile::exists(QString::fromStdString(CDdeServer::SocketPath("ZELTEST"))));
    CDdeClient late;
    EXPECT_EQ(late.Connect("ZELTEST", "T", 2000), Result::NoService);
    EXPECT_EQ(other.RegisterService("ZELTEST"), CDdeServer::Outcome::Registered);
}

// Connects to the service as another user: the conversation must never reach the handler.
TEST_F(DdeServerTest, APeerOfAnotherUserIsRefused) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as a second user";
    const std::string path = CDdeServer::SocketPath("ZELTEST");
    const std::string frame = dde::EncodeFrame({dde::FrameKind::Connect, {"1", "ZELTEST", "T"}});
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(path.size(), sizeof address.sun_path);
    path.copy(address.sun_path, path.size());
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Root's capabilities stay across the change of user so that only the peer check is
        // left to refuse the connection.
        if (::prctl(PR_SET_SECUREBITS, SECBIT_NO_SETUID_FIXUP) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(3);
        int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) ::_exit(2);
        if (::write(fd, frame.data(), frame.size()) != static_cast<ssize_t>(frame.size())) ::_exit(0);
        char reply[64];
        ::_exit(::read(fd, reply, sizeof reply) > 0 ? 1 : 0);
    }
    int status = 0;
    ASSERT_TRUE(WaitWithEvents([&] { return ::waitpid(child, &status, WNOHANG) == child; }, 5000));
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: answered, 2: could not connect, 3: could not change user";
    EXPECT_EQ(handler.Count("connect"), 0);
}

TEST_F(DdeServerTest, TheCommandLineClientsExitCodes) {
    handler.values = {{"CLOSE", "612.00"}};
    struct Case {
        QStringList arguments;
        int exitCode;
        std::string output;
    } cases[] = {
        {{}, 1, ""},
        {{"request", "ZELTEST", "T"}, 1, ""},
        {{"request", "ZELTEST", "T", "CLOSE", "--count", "2"}, 1, ""},
        {{"advise", "ZELTEST", "T", "CLOSE", "--count", "0"}, 1, ""},
        {{"advise", "ZELTEST", "T", "CLOSE", "--count"}, 1, ""},
        {{"poke", "ZELTEST", "T", "CLOSE"}, 1, ""},
        {{"request", "NOSUCH", "T", "CLOSE"}, 2, ""},
        {{"request", "zeltest", "T", "CLOSE"}, 0, "612.00\n"},
        {{"request", "ZELTEST", "T", "OPEN"}, 3, ""},
        {{"request", "ZELTEST", QString(256, 't'), "CLOSE"}, 3, ""},
        {{"advise", "ZELTEST", "T", "refused"}, 3, ""},
        {{"advise", "ZELTEST", "T", "CLOSE", "--timeout", "1"}, 4, ""},
    };
    for (const Case& c : cases) {
        const ToolRun run = RunTool(ZELDDE_TOOL, c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.arguments.join(' ').toStdString();
        EXPECT_EQ(run.output, c.output) << c.arguments.join(' ').toStdString();
    }
}

TEST_F(DdeServerTest, AdvisePrintsOneLinePerValueUntilItsCount) {
    handler.values = {{"CLOSE", "612.00"}};
    QTimer ticks;
    int tick = 0;
    QObject::connect(&ticks, &QTimer::timeout, [&] {
        handler.values["CLOSE"] = std::to_string(600 + ++tick);
        server.PostAdvise("T", "CLOSE");
    });
    ticks.start(20);
    const ToolRun run = RunTool(ZELDDE_TOOL, {"advise", "ZELTEST", "T", "CLOSE", "--count", "2"});
    EXPECT_EQ(run.exitCode, 0);
    ASSERT_EQ(std::count(run.output.begin(), run.output.end(), '\n'), 2) << run.output;
    const int first = std::stoi(run.output);
    EXPECT_EQ(run.output, std::to_string(first) + "\n" + std::to_string(first + 1) + "\n");
    // The client stopped its link before it left.
    ticks.stop();
    ASSERT_TRUE(WaitWithEvents([&] { return handler.Count("stop") == 1; }, 3000));
}

}  // namespace

// What idle or hostile peers can take from the broker: connections over the per-address cap are
// closed at once, a connection idle before login is closed, and a flood of idle connections
// under the usual open-file limit of 1,024 no longer shuts everyone else out.

#include "BrokerClient.h"
#include "DemoBrokerFixture.h"

#include <gtest/gtest.h>

#include <QThread>

#include <memory>
#include <sys/resource.h>

namespace {

std::string TableRequest(CBrokerClient& client) {
    return client.Frame(30001, std::string("Orvexa2/./ZelVerTbl.fgx\x01") + "0\x01");
}

TEST(ConnectionLimits, ConnectionOverTheAddressCapIsClosedAtOnce) {
    CDemoBrokerFixture broker;
    ASSERT_TRUE(broker.Start()) << broker.Output();
    const QString flooder = "127.0.0.7";
    std::vector<std::unique_ptr<CBrokerClient>> clients;
    for (int i = 0; i < 64; ++i) {
        clients.push_back(std::make_unique<CBrokerClient>(broker.FilePort(), true, flooder));
        ASSERT_TRUE(clients.back()->Connected());
    }
    // The 65th from the same address is closed without an answer; another address is served.
    CBrokerClient over(broker.FilePort(), true, flooder);
    EXPECT_TRUE(over.ClosedByServer());
    CBrokerClient other(broker.FilePort(), true, "127.0.0.8");
    other.SendRaw(TableRequest(other));
    CBrokerReply reply = other.Read();
    ASSERT_TRUE(reply.ok);
    EXPECT_EQ(reply.header.errorCode, 0u);
    // Closed connections give their places back.
    clients.clear();
    QThread::msleep(300);
    CBrokerClient again(broker.FilePort(), true, flooder);
    again.SendRaw(TableRequest(again));
    EXPECT_TRUE(again.Read().ok);
}

TEST(ConnectionLimits, ConnectionIdleBeforeLoginIsClosed) {
    CDemoBrokerFixture broker;
    ASSERT_TRUE(broker.Start({"--idle-timeout-ms", "1500"})) << broker.Output();
    CBrokerClient file(broker.FilePort(), true), main(broker.MainPort()), proxy(broker.ProxyPort());
    // A request answered starts the clock again; then silence closes each connection.
    file.SendRaw(TableRequest(file));
    EXPECT_TRUE(file.Read().ok);
    EXPECT_EQ(main.Call(2, "").header.errorCode, 0u);
    EXPECT_TRUE(file.ClosedByServer());
    EXPECT_TRUE(main.ClosedByServer());
    EXPECT_TRUE(proxy.ClosedByServer());
}

// 1,100 idle connections from 20 addresses (each under its cap) against a broker started under
// a soft limit of 1,024 open files: a new client is still answered.
TEST(ConnectionLimits, IdleFloodUnderTheUsualFileLimitLeavesServiceForOthers) {
    struct rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    if (saved.rlim_max < 4096) GTEST_SKIP() << "the hard open-file limit is too low for the flood";
    // The broker inherits the usual soft limit; this test keeps its own higher one for the flood.
    struct rlimit usual = saved;
    usual.rlim_cur = 1024;
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &usual), 0);
    CDemoBrokerFixture broker;
    const bool started = broker.Start();
    struct rlimit own = saved;
    own.rlim_cur = saved.rlim_max;
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &own), 0);
    ASSERT_TRUE(started) << broker.Output();

    std::vector<std::unique_ptr<QTcpSocket>> idle;
    for (int i = 0; i < 1100; ++i) {
        auto socket = std::make_unique<QTcpSocket>();
        socket->bind(QHostAddress(QString("127.0.1.%1").arg(1 + i % 20)), 0);
        socket->connectToHost("127.0.0.1", broker.FilePort());
        ASSERT_TRUE(socket->waitForConnected(5000)) << i;
        idle.push_back(std::move(socket));
    }
    QThread::msleep(500); // the broker takes them in
    CBrokerClient client(broker.MainPort());
    ASSERT_TRUE(client.Connected());
    CBrokerReply key = client.Call(10, "");
    ASSERT_TRUE(key.ok);
    EXPECT_EQ(key.header.errorCode, 0u);
    idle.clear();
    ::setrlimit(RLIMIT_NOFILE, &saved);
}

} // namespace

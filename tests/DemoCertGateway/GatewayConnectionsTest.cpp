// What one local process can take from the gateway: a flood of connections that send nothing or
// half a request, all from 127.0.0.1, locks no one else out (the one idle longest makes room) and
// is closed once the time-out passes.

#include "DemoCertGatewayFixture.h"
#include "GatewayClient.h"

#include <gtest/gtest.h>

#include <memory>
#include <sys/resource.h>
#include <vector>

TEST(GatewayConnections, AnIdleFloodLeavesRoomAndIsClosedAfterTheTimeOut) {
    struct rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    if (saved.rlim_max < 4096) GTEST_SKIP() << "the hard open-file limit is too low for the flood";
    // The gateway inherits the usual soft limit; this test keeps its own higher one for the flood.
    struct rlimit usual = saved;
    usual.rlim_cur = 1024;
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &usual), 0);
    CDemoCertGatewayFixture gateway;
    // Far longer than a busy machine takes for the flood and one exchange: a connection the
    // gateway closes before it is closed to make room, never by the clock.
    constexpr int kTimeOutMs = 30000;
    const bool started = gateway.Start({"--idle-timeout-ms", QString::number(kTimeOutMs)});
    struct rlimit own = saved;
    own.rlim_cur = saved.rlim_max;
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &own), 0);
    ASSERT_TRUE(started) << gateway.Output();

    std::vector<std::unique_ptr<QTcpSocket>> held;
    for (int i = 0; i < 1000; ++i) {
        auto socket = std::make_unique<QTcpSocket>();
        socket->connectToHost("127.0.0.1", gateway.Port());
        ASSERT_TRUE(socket->waitForConnected(5000)) << i;
        // Every other one starts a request it never finishes.
        if (i % 2) socket->write("POST /Halgate_STK/api/doLogin HTTP/1.1\r\nContent-Length: 100\r\n\r\n");
        socket->flush();
        held.push_back(std::move(socket));
    }

    // The gateway takes connections in the order they came: the exchange's comes after the whole
    // flood, into a full table.
    const CHttpAnswer echo = HttpExchange(gateway.Port(), "GET", "/echo/ip");
    EXPECT_EQ(echo.status, 200);
    EXPECT_EQ(echo.body, "127.0.0.1\n");
    const QString closedSoFar = gateway.ErrorOutput();
    EXPECT_TRUE(closedSoFar.contains("connection closed: the longest idle, to make room"))
        << closedSoFar.toStdString();
    EXPECT_FALSE(closedSoFar.contains("connection closed: idle")) << closedSoFar.toStdString();
    EXPECT_FALSE(closedSoFar.contains("connection closed: no whole request in time"))
        << closedSoFar.toStdString();

    // Past the time-out every held connection is closed, none of them answered.
    int closed = 0, withAnswer = 0;
    for (const auto& socket : held) {
        if (socket->state() != QAbstractSocket::UnconnectedState)
            socket->waitForDisconnected(kTimeOutMs + 60000);
        closed += socket->state() == QAbstractSocket::UnconnectedState;
        withAnswer += !socket->readAll().isEmpty();
    }
    EXPECT_EQ(closed, 1000);
    EXPECT_EQ(withAnswer, 0);
    held.clear();
    ::setrlimit(RLIMIT_NOFILE, &saved);
}

#pragma once
// What the gateway allows its connections, each of which carries one request: the request must
// be whole within the request time-out of connecting, a connection that moves no byte for the
// idle time-out (a reply its peer does not read) is closed, and when the table is full the
// connection idle longest is closed to make room for the new one. There is no cap per address:
// every local client comes from 127.0.0.1, so such a cap would let one process lock out all.

#include <QHash>

#include <chrono>

class QTcpSocket;

class CGatewayConnections {
public:
    static constexpr std::chrono::seconds kRequestTimeOut{10};
    static constexpr std::chrono::seconds kIdleTimeOut{60};

    // Both time-outs of every table made afterwards (a test switch shortens them).
    static void SetTimeOuts(std::chrono::milliseconds timeOut);
    // Connections in all, per server: the gateway runs two servers in one process, so each gets a
    // part of the open-file limit.
    static int Capacity();

    CGatewayConnections();
    CGatewayConnections(const CGatewayConnections&) = delete;
    CGatewayConnections& operator=(const CGatewayConnections&) = delete;

    // Counts a new connection until it is destroyed and starts its clocks; when the table is full,
    // the connection idle longest is aborted first.
    void Admit(QTcpSocket* socket);
    // Bytes came or went: the idle clock starts again.
    void Active(QTcpSocket* socket);
    // The request is whole: only the idle clock runs from now on.
    void Served(QTcpSocket* socket);

private:
    QHash<QTcpSocket*, qint64> m_lastActive; // milliseconds of a monotonic clock
    std::chrono::milliseconds m_requestTimeOut, m_idleTimeOut;
};

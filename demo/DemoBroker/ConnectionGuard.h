#pragma once
// What one server allows its connections, so that idle or hostile peers cannot take every
// descriptor of the broker: at most kPerAddress connections from one address and a total that the
// open-file limit leaves room for (a connection over either is closed at once), and a connection
// that completes no request for the idle time-out before it logs in is closed.

#include <QHash>
#include <QObject>

#include <chrono>

class QTcpSocket;

class CConnectionGuard {
public:
    static constexpr int kPerAddress = 64;
    static constexpr std::chrono::seconds kIdleTimeOut{60};

    // The idle time-out of every guard made afterwards (a test switch shortens it).
    static void SetIdleTimeOut(std::chrono::milliseconds timeOut);
    // Connections in all, per server: the broker runs three servers and the message bus client in
    // one process, so each gets a part of the open-file limit.
    static int Total();

    CConnectionGuard();
    CConnectionGuard(const CConnectionGuard&) = delete;
    CConnectionGuard& operator=(const CConnectionGuard&) = delete;

    // Counts a new connection until it is destroyed and starts its idle clock; over a cap it is
    // aborted and deleted, and the answer is false.
    bool Admit(QTcpSocket* socket);
    // The connection completed a request: before login its idle clock starts again; once logged
    // in (a proxy tunnel: once joined), its session decides how long it may stay.
    void Served(QTcpSocket* socket, bool loggedIn);

private:
    QHash<quint32, int> m_perAddress;
    int m_total = 0;
    std::chrono::milliseconds m_idleTimeOut;
};

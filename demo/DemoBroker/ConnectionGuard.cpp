#include "ConnectionGuard.h"

#include "ZelCommon/FileLimit.h"

#include <QHostAddress>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace {

std::chrono::milliseconds g_idleTimeOut = CConnectionGuard::kIdleTimeOut;
// Descriptors kept for the broker's own files, the bus and the listening sockets.
constexpr size_t kReserved = 128;
constexpr const char* kIdleTimer = "idleTimer";

quint32 AddressOf(const QTcpSocket* socket) {
    // IPv4 only: the servers listen on 127.0.0.1.
    return socket->peerAddress().toIPv4Address();
}

} // namespace

void CConnectionGuard::SetIdleTimeOut(std::chrono::milliseconds timeOut) {
    g_idleTimeOut = timeOut;
}

int CConnectionGuard::Total() {
    const size_t limit = CFileLimit::Current();
    return int(std::clamp<size_t>(limit > kReserved ? (limit - kReserved) / 4 : 0, 16, 4096));
}

CConnectionGuard::CConnectionGuard() : m_idleTimeOut(g_idleTimeOut) {}

bool CConnectionGuard::Admit(QTcpSocket* socket) {
    const quint32 address = AddressOf(socket);
    if (m_total >= Total() || m_perAddress.value(address) >= kPerAddress) {
        std::fprintf(stderr, "connection from %s refused: too many connections\n",
                     socket->peerAddress().toString().toLocal8Bit().constData());
        socket->abort();
        socket->deleteLater();
        return false;
    }
    ++m_total;
    ++m_perAddress[address];
    // The guard outlives the server's sockets (they are its listener's children).
    QObject::connect(socket, &QObject::destroyed, [this, address] {
        --m_total;
        if (--m_perAddress[address] <= 0) m_perAddress.remove(address);
    });
    auto* timer = new QTimer(socket);
    timer->setObjectName(kIdleTimer);
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, socket, [socket] {
        std::fprintf(stderr, "connection closed: idle before login\n");
        socket->abort();
    });
    timer->start(m_idleTimeOut);
    return true;
}

void CConnectionGuard::Served(QTcpSocket* socket, bool loggedIn) {
    QTimer* timer = socket->findChild<QTimer*>(kIdleTimer, Qt::FindDirectChildrenOnly);
    if (!timer) return;
    if (loggedIn)
        timer->stop();
    else
        timer->start(m_idleTimeOut);
}

#include "GatewayConnections.h"

#include "server/RefusalLog.h"
#include "ZelCommon/system/FileLimit.h"

#include <QDeadlineTimer>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>
#include <string>

namespace {

std::chrono::milliseconds g_requestTimeOut = CGatewayConnections::kRequestTimeOut;
std::chrono::milliseconds g_idleTimeOut = CGatewayConnections::kIdleTimeOut;
// Descriptors kept for the gateway's own files and the listening sockets.
constexpr size_t kReserved = 128;
constexpr const char* kRequestTimer = "requestTimer";
constexpr const char* kIdleTimer = "idleTimer";

qint64 Now() {
    return QDeadlineTimer::current().deadline();
}

// A timer of the connection that aborts it unless started again or stopped in time.
void Closer(QTcpSocket* socket, const char* name, std::chrono::milliseconds timeOut, const char* why) {
    auto* timer = new QTimer(socket);
    timer->setObjectName(name);
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, socket, [socket, why] {
        CRefusalLog::Shared().Write(std::string("connection closed: ") + why);
        socket->abort();
    });
    timer->start(timeOut);
}

} // namespace

void CGatewayConnections::SetTimeOuts(std::chrono::milliseconds timeOut) {
    g_requestTimeOut = timeOut;
    g_idleTimeOut = timeOut;
}

int CGatewayConnections::Capacity() {
    const size_t limit = CFileLimit::Current();
    return int(std::clamp<size_t>(limit > kReserved ? (limit - kReserved) / 2 : 0, 16, 4096));
}

CGatewayConnections::CGatewayConnections()
    : m_requestTimeOut(g_requestTimeOut), m_idleTimeOut(g_idleTimeOut) {}

void CGatewayConnections::Admit(QTcpSocket* socket) {
    if (m_lastActive.size() >= Capacity()) {
        const auto idlest =
            std::min_element(m_lastActive.constKeyValueBegin(), m_lastActive.constKeyValueEnd(),
                             [](const auto& a, const auto& b) { return a.second < b.second; });
        QTcpSocket* victim = idlest->first;
        m_lastActive.remove(victim);
        CRefusalLog::Shared().Write("connection closed: the longest idle, to make room");
        victim->abort();
        victim->deleteLater();
    }
    m_lastActive.insert(socket, Now());
    // The table outlives the server's sockets (they are its listener's children).
    QObject::connect(socket, &QObject::destroyed, [this, socket] { m_lastActive.remove(socket); });
    Closer(socket, kRequestTimer, m_requestTimeOut, "no whole request in time");
    Closer(socket, kIdleTimer, m_idleTimeOut, "idle");
}

void CGatewayConnections::Active(QTcpSocket* socket) {
    const auto entry = m_lastActive.find(socket);
    if (entry == m_lastActive.end()) return;
    entry.value() = Now();
    if (QTimer* idle = socket->findChild<QTimer*>(kIdleTimer, Qt::FindDirectChildrenOnly))
        idle->start(m_idleTimeOut);
}

void CGatewayConnections::Served(QTcpSocket* socket) {
    if (QTimer* request = socket->findChild<QTimer*>(kRequestTimer, Qt::FindDirectChildrenOnly))
        request->stop();
}

#include "ConnectionGuard.h"

#include "RefusalLog.h"
#include "ZelCommon/system/FileLimit.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>
#include <string>

namespace {

std::chrono::milliseconds g_loginTimeOut = CConnectionGuard::kLoginTimeOut;
std::chrono::milliseconds g_idleTimeOut = CConnectionGuard::kIdleTimeOut;
// Descriptors kept for the broker's own files, the bus and the listening sockets.
constexpr size_t kReserved = 128;

} // namespace

void CConnectionGuard::SetTimeOuts(std::chrono::milliseconds login, std::chrono::milliseconds idle) {
    g_loginTimeOut = login;
    g_idleTimeOut = idle;
}

int CConnectionGuard::Total() {
    const size_t limit = CFileLimit::Current();
    return int(std::clamp<size_t>(limit > kReserved ? (limit - kReserved) / 4 : 0, 16, 4096));
}

uint16_t CConnectionGuard::Listen(QTcpServer& server, uint16_t port) {
    server.setListenBacklogSize(Total());
    return server.listen(QHostAddress::LocalHost, port) ? server.serverPort() : 0;
}

CConnectionGuard::CConnectionGuard(Rule rule)
    : m_rule(rule), m_timeOut(rule == Rule::Login ? g_loginTimeOut : g_idleTimeOut) {}

bool CConnectionGuard::Admit(QTcpSocket* socket) {
    if (int(m_entries.size()) >= Total()) {
        if (m_line.empty()) {
            CRefusalLog::Shared().Write("connection refused: every connection is logged in");
            socket->abort();
            socket->deleteLater();
            return false;
        }
        Close(m_line.front(), m_rule == Rule::Login ? "the oldest not logged in, to make room"
                                                    : "idle longest, to make room");
    }
    Entry& entry = m_entries[socket];
    entry.inLine = m_line.insert(m_line.end(), socket);
    // The guard outlives the server's sockets (they are its listener's children).
    QObject::connect(socket, &QObject::destroyed, [this, socket] { Forget(socket); });
    entry.clock = new QTimer(socket);
    entry.clock->setSingleShot(true);
    QObject::connect(entry.clock, &QTimer::timeout, socket, [this, socket] {
        Close(socket, m_rule == Rule::Login ? "no login in time" : "idle");
    });
    entry.clock->start(m_timeOut);
    return true;
}

void CConnectionGuard::Served(QTcpSocket* socket) {
    auto found = m_entries.find(socket);
    if (m_rule != Rule::Requests || found == m_entries.end()) return;
    m_line.splice(m_line.end(), m_line, found->second.inLine);
    found->second.clock->start(m_timeOut);
}

void CConnectionGuard::SetUser(QTcpSocket* socket, const std::string& user) {
    auto found = m_entries.find(socket);
    if (m_rule != Rule::Login || found == m_entries.end() || found->second.user == user) return;
    Entry& entry = found->second;
    if (!entry.user.empty() && --m_sessions[entry.user] == 0) m_sessions.erase(entry.user);
    const bool wasIn = !entry.user.empty();
    entry.user = user;
    if (!user.empty()) {
        ++m_sessions[user];
        if (!wasIn) {
            m_line.erase(entry.inLine);
            entry.inLine = m_line.end();
            entry.clock->stop();
        }
    } else {
        // Out again: a new login is due in the same time as on a new connection.
        entry.inLine = m_line.insert(m_line.end(), socket);
        entry.clock->start(m_timeOut);
    }
}

bool CConnectionGuard::RoomFor(const QTcpSocket* socket, const std::string& user) const {
    auto sessions = m_sessions.find(user);
    int others = sessions == m_sessions.end() ? 0 : sessions->second;
    auto found = m_entries.find(socket);
    if (found != m_entries.end() && found->second.user == user) --others;
    return others < kSessionsPerUser;
}

bool CConnectionGuard::Forget(QTcpSocket* socket) {
    auto found = m_entries.find(socket);
    if (found == m_entries.end()) return false;
    const Entry& entry = found->second;
    if (entry.inLine != m_line.end()) m_line.erase(entry.inLine);
    if (!entry.user.empty() && --m_sessions[entry.user] == 0) m_sessions.erase(entry.user);
    m_entries.erase(found);
    return true;
}

void CConnectionGuard::Close(QTcpSocket* socket, const char* why) {
    // Forgotten at once, so that its place is free before the socket is deleted.
    if (!Forget(socket)) return;
    CRefusalLog::Shared().Write(std::string("connection closed: ") + why);
    socket->abort();
}

#pragma once
// What one server allows its connections, so that idle or hostile peers can neither take every
// descriptor of the broker nor lock other clients out. Each server's table holds a share of the
// open-file limit; every local client comes from 127.0.0.1, so nothing is counted per address.
// Two rules:
// - Login (main server, proxy): a connection must log in within the login time-out, whatever it
//   sends meanwhile (keep-alives do not buy time). Once logged in, its session decides how long it
//   stays; the server asks RoomFor before it lets one more session of a user in. When the table is
//   full, the oldest connection that has not logged in is closed to make room, and a new one is
//   closed only when every connection is logged in.
// - Requests (file server, certificate gateway): connections never log in. One is closed after
//   the idle time-out without a request, and when the table is full the one idle longest makes
//   room.

#include <chrono>
#include <cstdint>
#include <list>
#include <map>
#include <string>
#include <unordered_map>

class QTcpServer;
class QTcpSocket;
class QTimer;

class CConnectionGuard {
public:
    enum class Rule { Requests, Login };
    static constexpr int kSessionsPerUser = 16;
    static constexpr std::chrono::seconds kLoginTimeOut{10};
    static constexpr std::chrono::seconds kIdleTimeOut{60};

    // The time-outs of every guard made afterwards (test switches shorten them).
    static void SetTimeOuts(std::chrono::milliseconds login, std::chrono::milliseconds idle);
    // Connections in all, per server: the broker runs three servers and the message bus client in
    // one process, so each gets a part of the open-file limit.
    static int Total();
    // Listens on that port of 127.0.0.1 (a free one for 0) with room in the kernel's queue for a
    // burst of as many connections as the table holds; the port, or 0 on failure.
    static uint16_t Listen(QTcpServer& server, uint16_t port);

    explicit CConnectionGuard(Rule rule = Rule::Requests);
    CConnectionGuard(const CConnectionGuard&) = delete;
    CConnectionGuard& operator=(const CConnectionGuard&) = delete;

    // Counts a new connection until it is destroyed and starts its clock, closing another to make
    // room when the table is full; when none may go, the new one is aborted and deleted and the
    // answer is false.
    bool Admit(QTcpSocket* socket);
    // Requests rule: the connection completed a request; its idle clock starts again.
    void Served(QTcpSocket* socket);
    // Login rule: who the connection is logged in as after a request (empty: nobody, as after a
    // logout or a new session key, which starts a fresh login clock).
    void SetUser(QTcpSocket* socket, const std::string& user);
    // Whether the connection may log in as the user: the user's other sessions are under
    // kSessionsPerUser.
    bool RoomFor(const QTcpSocket* socket, const std::string& user) const;

private:
    struct Entry {
        std::string user; // Login rule: logged in as
        std::list<QTcpSocket*>::iterator inLine; // m_line.end() while logged in
        QTimer* clock = nullptr;
    };
    // Stops counting the connection; false when it was not counted.
    bool Forget(QTcpSocket* socket);
    void Close(QTcpSocket* socket, const char* why);

    Rule m_rule;
    std::chrono::milliseconds m_timeOut;
    std::unordered_map<const QTcpSocket*, Entry> m_entries;
    // The connections that may be closed to make room, the first to go in front: by admission
    // (Login rule) or by their last request (Requests rule).
    std::list<QTcpSocket*> m_line;
    std::map<std::string, int> m_sessions; // logged-in connections per user
};

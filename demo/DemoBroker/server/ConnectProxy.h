#pragma once
// An HTTP proxy that knows only CONNECT, for the client's proxy mode: without the proxy user's
// Basic credentials it answers 407, for a target outside 127.0.0.0/8 403, otherwise 200 and then
// carries bytes both ways until either side closes. Passwords are hashed on a small pool of its
// own, never on the event thread that serves every connection. A wrong answer gets its 407 after
// kWrongAnswerDelay, on a timer of that connection alone: guessing stays slow (the hashing is
// bounded too), yet nothing is locked, since every local client shares 127.0.0.1 and a lock by
// address would let any of them shut out the right password. Checks wait their turn first in,
// first out, at most kMaxWaitingChecks of them: a request beyond is refused unchecked with 503
// after the same delay, so that a flood of wrong answers holding their connections open keeps
// the right password out for at most a second or two. A check whose connection has gone by its
// turn is skipped. A connection whose tunnel is not joined within the login time-out is closed; a
// joined one counts as logged in.

#include "ConnectionGuard.h"

#include <QTcpServer>
#include <QThreadPool>

#include <atomic>
#include <chrono>

class CPasswordStore;
class QTcpSocket;

class CConnectProxy {
public:
    static constexpr std::chrono::seconds kWrongAnswerDelay{1};
    static constexpr int kHashThreads = 2;
    // One check's hash (60,000 rounds of PBKDF2-HMAC-SHA256, wall time on its thread) took 15 ms
    // on the development machine (8 cores) at load 10, 55 to 80 ms at load 30 and up to 250 ms
    // at load 40: bounded at 100 ms, which holds to a load of about three times the cores.
    static constexpr std::chrono::milliseconds kHashCostBound{100};
    // As many checks as the threads hash within a second at that cost.
    static constexpr int kMaxWaitingChecks =
        int(kHashThreads * std::chrono::milliseconds(std::chrono::seconds(1)) / kHashCostBound);

    explicit CConnectProxy(const CPasswordStore& passwords);
    ~CConnectProxy();
    // Listens on the given port of 127.0.0.1, a free one for 0; 0 on failure.
    uint16_t Listen(uint16_t port = 0);

private:
    void Accept();
    // Queues the check of a request's credentials on the pool, or refuses the request when
    // kMaxWaitingChecks wait already.
    void Queue(QTcpSocket* client, QByteArray credentials, const QByteArray& target, const QByteArray& rest);
    // A CONNECT request once its credentials are checked: its target and the bytes after its head.
    void Answer(QTcpSocket* client, const QByteArray& target, const QByteArray& rest, bool allowed);

    const CPasswordStore& m_passwords;
    QThreadPool m_hashing;
    // Checks queued whose hash has not started and whose connection is still there. Before the
    // server: a socket going with it gives its place back.
    std::atomic<int> m_waiting{0};
    std::atomic<bool> m_closing{false};
    CConnectionGuard m_guard{CConnectionGuard::Rule::Login}; // before the server: it outlives the sockets
    QTcpServer m_server;
};

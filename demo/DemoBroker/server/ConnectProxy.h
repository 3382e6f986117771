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

#include <QByteArray>
#include <QPointer>
#include <QTcpSocket>

#include <chrono>
#include <deque>

class CPasswordStore;

class CConnectProxy {
public:
    static constexpr std::chrono::seconds kWrongAnswerDelay{1};
    static constexpr int kHashThreads = 2;
    // One check's hash (60,000 rounds of PBKDF2-HMAC-SHA256) took 15 ms on the development
    // machine at load 10, and some 33 ms at load 20 and more: bounded at 40 ms.
    static constexpr std::chrono::milliseconds kHashCostBound{40};
    // As many checks as the threads hash within a second at that cost.
    static constexpr int kMaxWaitingChecks =
        int(kHashThreads * std::chrono::milliseconds(std::chrono::seconds(1)) / kHashCostBound);

    explicit CConnectProxy(const CPasswordStore& passwords);
    ~CConnectProxy();
    // Listens on the given port of 127.0.0.1, a free one for 0; 0 on failure.
    uint16_t Listen(uint16_t port = 0);

private:
    struct Check {
        QPointer<QTcpSocket> client;
        QByteArray credentials, target, rest;
    };
    void Accept();
    // Queues a check, or refuses it when kMaxWaitingChecks wait already.
    void Queue(Check check);
    // Starts waiting checks while a hashing thread is free.
    void HashNext();
    // A CONNECT request once its credentials are checked: its target and the bytes after its head.
    void Answer(QTcpSocket* client, const QByteArray& target, const QByteArray& rest, bool allowed);

    const CPasswordStore& m_passwords;
    QThreadPool m_hashing;
    std::deque<Check> m_waiting;
    int m_running = 0; // checks on the hashing threads
    CConnectionGuard m_guard{CConnectionGuard::Rule::Login}; // before the server: it outlives the sockets
    QTcpServer m_server;
};

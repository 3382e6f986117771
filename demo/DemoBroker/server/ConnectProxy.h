#pragma once
// An HTTP proxy that knows only CONNECT, for the client's proxy mode: without the proxy user's
// Basic credentials it answers 407, for a target outside 127.0.0.0/8 403, otherwise 200 and then
// carries bytes both ways until either side closes. Passwords are hashed on a small pool of its
// own, never on the event thread that serves every connection. A wrong answer gets its 407 after
// kWrongAnswerDelay, on a timer of that connection alone: guessing stays slow (the hashing is
// bounded too), yet nothing is locked, since every local client shares 127.0.0.1 and a lock by
// address would let any of them shut out the right password. A connection whose tunnel is not
// joined within the login time-out is closed; a joined one counts as logged in.

#include "ConnectionGuard.h"

#include <QTcpServer>
#include <QThreadPool>

#include <chrono>

class CPasswordStore;
class QTcpSocket;

class CConnectProxy {
public:
    static constexpr std::chrono::seconds kWrongAnswerDelay{1};
    static constexpr int kHashThreads = 2;

    explicit CConnectProxy(const CPasswordStore& passwords);
    ~CConnectProxy();
    // Listens on the given port of 127.0.0.1, a free one for 0; 0 on failure.
    uint16_t Listen(uint16_t port = 0);

private:
    void Accept();
    // A CONNECT request once its credentials are checked: its target and the bytes after its head.
    void Answer(QTcpSocket* client, const QByteArray& target, const QByteArray& rest, bool allowed);

    const CPasswordStore& m_passwords;
    QThreadPool m_hashing;
    CConnectionGuard m_guard{CConnectionGuard::Rule::Login}; // before the server: it outlives the sockets
    QTcpServer m_server;
};

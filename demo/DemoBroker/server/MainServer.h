#pragma once
// The main server: frames of the client's communications process on 127.0.0.1. Each
// connection has its own session (session key, logged-in user); requests go to the TR registry.
// Encrypted requests are opened with the session key and answered encrypted, each in its turn; one
// that does not open closes the connection. Once a session has its key, a request in the clear is
// refused unless it is one that comes before the key (TR 2, 10 and 11). Replies longer than the
// segment size go out in segments, written together; with compression on, bodies are deflated
// before sealing. A reply with slow work (the password hash of a login) is made on a
// small pool of worker threads while the event thread serves the other connections; the
// connection's later requests wait until that reply is written.

#include "ConnectionGuard.h"
#include "FrameStream.h"
#include "TrRegistry.h"

#include <QTcpServer>
#include <QThreadPool>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class CBrokerState;

// What the server sends on its own to the connections of a logged-in user (the order reports).
class CPushSource {
public:
    // A frame's TR and body; may be called on any thread.
    using Send = std::function<void(uint32_t tr, const std::string& body)>;
    virtual ~CPushSource() = default;
    virtual int Subscribe(const std::string& user, Send send) = 0;
    // Once it returns, the subscription's Send is not running and will not run.
    virtual void Unsubscribe(int id) = 0;
};

class CMainServer {
public:
    static constexpr int kSlowWorkThreads = 2;
    struct Options {
        size_t segmentSize = 16 * 1024;
        bool compress = false;
    };
    CMainServer(CBrokerState& state, const CTrRegistry& registry, Options options);
    ~CMainServer();
    // Before Listen; the source outlives the server.
    void SetPushSource(CPushSource* source) { m_push = source; }
    // Listens on the given port of 127.0.0.1, a free one for 0; 0 on failure.
    uint16_t Listen(uint16_t port = 0);

private:
    struct Connection;
    void Accept();
    // Serves the connection's whole frames until one waits for slow work, kFramesPerTurn in one
    // turn of the event loop: the connections take turns, so that a client that pipelines
    // thousands of orders (each written to disk before it is answered) holds up no other.
    static constexpr int kFramesPerTurn = 1;
    void Pump(QTcpSocket* socket, const std::shared_ptr<Connection>& connection);
    void Serve(QTcpSocket* socket, const std::shared_ptr<Connection>& connection, const CRequestFrame& frame);
    // The reply of one request as its handler gives it (slow work still to run, maybe); encrypted
    // tells whether the request came sealed. None when a sealed request of a keyed session does not
    // open (its tag or its turn): the connection closes.
    std::optional<CTrReply> Handle(Connection& connection, const CRequestFrame& frame, bool& encrypted);
    // Seals and writes a reply, then follows the connection's user.
    void Write(QTcpSocket* socket, Connection& connection, const ServerPacketHeader& request, bool encrypted,
               CTrReply reply);
    // Follows the connection's user after each request: a login subscribes it to the pushed
    // frames, a logout or another user ends that.
    void FollowUser(QTcpSocket* socket, Connection& connection);
    void EndPush(Connection& connection);

    CBrokerState& m_state;
    const CTrRegistry& m_registry;
    Options m_options;
    CConnectionGuard m_guard{CConnectionGuard::Rule::Login}; // before the server: it outlives the sockets
    QTcpServer m_server;
    QThreadPool m_slowWork;
    CPushSource* m_push = nullptr;
    std::vector<std::weak_ptr<Connection>> m_connections;
};

#pragma once
// The main server: frames of the client's communications process on 127.0.0.1. Each
// connection has its own session (session key, logged-in user); requests go to the TR registry.
// Encrypted requests are opened with the session key and answered encrypted; replies longer than
// the segment size go out in segments; with compression on, bodies are deflated before sealing.

#include "FrameStream.h"
#include "TrRegistry.h"

#include <QTcpServer>

class CBrokerState;

class CMainServer {
public:
    struct Options {
        size_t segmentSize = 16 * 1024;
        bool compress = false;
    };
    CMainServer(CBrokerState& state, const CTrRegistry& registry, Options options);
    // Listens on the given port of 127.0.0.1, a free one for 0; 0 on failure.
    uint16_t Listen(uint16_t port = 0);

private:
    struct Connection;
    void Accept();
    // The reply frames of one request.
    std::vector<std::string> Serve(CMainSession& session, const CRequestFrame& frame);

    CBrokerState& m_state;
    const CTrRegistry& m_registry;
    Options m_options;
    QTcpServer m_server;
};

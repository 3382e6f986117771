#pragma once
// An HTTP proxy that knows only CONNECT, for the client's proxy mode: without the proxy user's
// Basic credentials it answers 407, for a target outside 127.0.0.0/8 403, otherwise 200 and then
// carries bytes both ways until either side closes.

#include <QTcpServer>

class CPasswordStore;

class CConnectProxy {
public:
    explicit CConnectProxy(const CPasswordStore& passwords);
    // Listens on the given port of 127.0.0.1, a free one for 0; 0 on failure.
    uint16_t Listen(uint16_t port = 0);

private:
    void Accept();

    const CPasswordStore& m_passwords;
    QTcpServer m_server;
};

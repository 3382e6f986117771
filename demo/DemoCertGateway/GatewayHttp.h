#pragma once
// The gateway's HTTP/1.1 on 127.0.0.1: one request per connection (the reply closes it), a body
// only with Content-Length, heads up to 16 KiB and bodies up to 1 MiB, and the connection limits
// of CGatewayConnections.

#include "GatewayConnections.h"

#include <QTcpServer>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class QSslConfiguration;

class QTcpSocket;

struct CHttpRequest {
    std::string method, path, query, body;
    std::string contentType; // the Content-Type header's value
    std::string peer; // the client's address
};

struct CHttpReply {
    int status = 200;
    std::string contentType = "text/plain; charset=utf-8";
    std::string body;
    int delayMs = 0; // the reply waits this long (a scenario switch)
};

class CGatewayHttp {
public:
    static constexpr qsizetype kMaxHead = 16 * 1024;
    static constexpr qsizetype kMaxBody = 1024 * 1024;
    using Handler = std::function<CHttpReply(const CHttpRequest&)>;

    explicit CGatewayHttp(Handler handler);
    // The same over TLS with the server's certificate chain and key.
    CGatewayHttp(Handler handler, const QSslConfiguration& tls);
    // Listens on the given port of 127.0.0.1, a free one for 0; 0 on failure.
    uint16_t Listen(uint16_t port = 0);

private:
    void Accept();
    // Parses what has arrived; answers once the request is whole.
    void Read(QTcpSocket* socket, QByteArray& buffer);
    void Answer(QTcpSocket* socket, const CHttpReply& reply);

    Handler m_handler;
    CGatewayConnections m_guard; // before the server: it outlives the sockets
    std::unique_ptr<QTcpServer> m_server;
};

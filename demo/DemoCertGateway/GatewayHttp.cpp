#include "GatewayHttp.h"

#include <QHostAddress>
#include <QPointer>
#include <QSslConfiguration>
#include <QSslServer>
#include <QTcpSocket>
#include <QTimer>

#include <memory>

namespace {

const char* StatusText(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 411:
        return "Length Required";
    case 413:
        return "Content Too Large";
    default:
        return status >= 500 ? "Internal Server Error" : "Error";
    }
}

CHttpReply Refusal(int status) {
    CHttpReply reply;
    reply.status = status;
    reply.body = std::to_string(status) + " " + StatusText(status) + "\n";
    return reply;
}

} // namespace

CGatewayHttp::CGatewayHttp(Handler handler)
    : m_handler(std::move(handler)), m_server(std::make_unique<QTcpServer>()) {
    QObject::connect(m_server.get(), &QTcpServer::pendingConnectionAvailable, m_server.get(), [this] { Accept(); });
}

CGatewayHttp::CGatewayHttp(Handler handler, const QSslConfiguration& tls) : m_handler(std::move(handler)) {
    auto server = std::make_unique<QSslServer>();
    server->setSslConfiguration(tls);
    // A connection is handed over once its handshake is done.
    QObject::connect(server.get(), &QTcpServer::pendingConnectionAvailable, server.get(), [this] { Accept(); });
    m_server = std::move(server);
}

uint16_t CGatewayHttp::Listen(uint16_t port) {
    // A burst of as many connections as the table holds waits in the kernel's queue.
    m_server->setListenBacklogSize(CGatewayConnections::Capacity());
    return m_server->listen(QHostAddress::LocalHost, port) ? m_server->serverPort() : 0;
}

void CGatewayHttp::Accept() {
    while (QTcpSocket* socket = m_server->nextPendingConnection()) {
        m_guard.Admit(socket);
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        auto buffer = std::make_shared<QByteArray>();
        QObject::connect(socket, &QTcpSocket::readyRead, socket,
                         [this, socket, buffer] { Read(socket, *buffer); });
        QObject::connect(socket, &QTcpSocket::bytesWritten, socket,
                         [this, socket] { m_guard.Active(socket); });
    }
}

void CGatewayHttp::Read(QTcpSocket* socket, QByteArray& buffer) {
    // Bytes after the answer are dropped and do not keep the connection alive.
    if (socket->property("answered").toBool()) {
        socket->readAll();
        return;
    }
    m_guard.Active(socket);
    buffer += socket->readAll();
    const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
    if (headEnd < 0) {
        if (buffer.size() > kMaxHead) Answer(socket, Refusal(413));
        return;
    }
    if (headEnd > kMaxHead) return Answer(socket, Refusal(413));
    const QList<QByteArray> lines = buffer.left(headEnd).split('\n');
    const QList<QByteArray> start = lines.first().trimmed().split(' ');
    if (start.size() != 3 || !start[2].startsWith("HTTP/1.")) return Answer(socket, Refusal(400));
    qsizetype length = 0;
    QByteArray contentType;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        if (colon <= 0) continue;
        const QByteArray name = lines[i].left(colon).trimmed().toLower();
        const QByteArray value = lines[i].mid(colon + 1).trimmed();
        bool ok = true;
        if (name == "content-length") length = value.toLongLong(&ok);
        if (name == "content-type") contentType = value;
        if (!ok || length < 0) return Answer(socket, Refusal(400));
        if (name == "transfer-encoding") return Answer(socket, Refusal(411));
        if (name == "expect" && value.toLower() == "100-continue" &&
            !socket->property("continued").toBool()) {
            socket->setProperty("continued", true);
            if (length <= kMaxBody) socket->write("HTTP/1.1 100 Continue\r\n\r\n");
        }
    }
    if (length > kMaxBody) return Answer(socket, Refusal(413));
    if (buffer.size() - headEnd - 4 < length) return;
    m_guard.Served(socket);
    CHttpRequest request;
    request.method = start[0].toStdString();
    const QByteArray target = start[1];
    const qsizetype question = target.indexOf('?');
    request.path = (question < 0 ? target : target.left(question)).toStdString();
    request.query = question < 0 ? std::string() : target.mid(question + 1).toStdString();
    request.body = buffer.mid(headEnd + 4, length).toStdString();
    request.contentType = contentType.toStdString();
    request.peer = socket->peerAddress().toString().toStdString();
    buffer.clear();
    Answer(socket, m_handler(request));
}

void CGatewayHttp::Answer(QTcpSocket* socket, const CHttpReply& reply) {
    socket->setProperty("answered", true);
    const QByteArray bytes = "HTTP/1.1 " + QByteArray::number(reply.status) + " " + StatusText(reply.status) +
                             "\r\nContent-Type: " + QByteArray::fromStdString(reply.contentType) +
                             "\r\nContent-Length: " + QByteArray::number(qsizetype(reply.body.size())) +
                             "\r\nCache-Control: no-store\r\nConnection: close\r\n\r\n" +
                             QByteArray::fromStdString(reply.body);
    QPointer<QTcpSocket> target(socket);
    auto send = [target, bytes] {
        if (!target) return;
        target->write(bytes);
        target->disconnectFromHost();
    };
    if (reply.delayMs > 0)
        QTimer::singleShot(reply.delayMs, socket, send);
    else
        send();
}

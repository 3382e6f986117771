#pragma once
// A one-answer HTTP server on 127.0.0.1 for the gateway client's tests: it keeps every request
// as received (head and body) and answers each with the set status and body, after a delay when
// one is set. It runs on the test's thread, so it answers only while that thread's event loop
// runs: during a post, it is the client's nested loop that serves it.

#include <QCoreApplication>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <map>
#include <string>
#include <vector>

// The application a nested event loop needs; made once per test program.
inline void EnsureCoreApp() {
    if (QCoreApplication::instance()) return;
    static int argc = 1;
    static char name[] = "zeltest";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app = new QCoreApplication(argc, argv);
    (void)app;
}

class CaptureServer : public QObject {
public:
    struct Request {
        std::string head;
        std::string body;
    };

    CaptureServer() {
        EnsureCoreApp(); // the listening socket needs the application's event dispatcher
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    QByteArray* buffer = &m_buffers[socket];
                    buffer->append(socket->readAll());
                    const qsizetype end = buffer->indexOf("\r\n\r\n");
                    if (end < 0) return;
                    const QByteArray head = buffer->left(end + 4);
                    const qsizetype at = head.toLower().indexOf("content-length:");
                    const qsizetype length =
                        at < 0 ? 0
                               : head.mid(at + 15, head.indexOf('\r', at) - at - 15).trimmed().toLongLong();
                    if (buffer->size() < end + 4 + length) return;
                    requests.push_back({head.toStdString(), buffer->mid(end + 4, length).toStdString()});
                    buffer->clear();
                    QTimer::singleShot(delayMs, socket, [this, socket] {
                        const QByteArray reply =
                            "HTTP/1.1 " + QByteArray::number(status) +
                            " X\r\nContent-Length: " +
                            QByteArray::number(contentLength >= 0 ? contentLength : qsizetype(body.size())) +
                            "\r\nConnection: close\r\n\r\n" + QByteArray::fromStdString(body);
                        socket->write(reply);
                        socket->disconnectFromHost();
                    });
                });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, [this, socket] {
                    m_buffers.erase(socket);
                    socket->deleteLater();
                });
            }
        });
    }

    std::string Url(const std::string& path = "/Halgate_STK/api/x") const {
        return "http://127.0.0.1:" + std::to_string(m_server.serverPort()) + path;
    }

    int status = 200;
    std::string body = "OK";
    int delayMs = 0;
    qsizetype contentLength = -1; // the header's value when not negative (a body cut short)
    std::vector<Request> requests;

private:
    QTcpServer m_server;
    std::map<QTcpSocket*, QByteArray> m_buffers;
};

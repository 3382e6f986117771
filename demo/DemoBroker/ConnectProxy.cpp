#include "ConnectProxy.h"

#include "PasswordStore.h"

#include <QHostAddress>
#include <QList>
#include <QTcpSocket>
#include <QVariant>

#include <cstdio>
#include <memory>
#include <openssl/crypto.h>

namespace {

constexpr qsizetype kMaxHead = 8192;

void Refuse(QTcpSocket* client, const QByteArray& status, const QByteArray& extra = {}) {
    client->write("HTTP/1.0 " + status + "\r\n" + extra + "Content-Length: 0\r\n\r\n");
    client->disconnectFromHost();
}

// Joins two sockets: what one reads the other writes; either closing closes both.
void Tunnel(QTcpSocket* client, QTcpSocket* target) {
    QObject::connect(client, &QTcpSocket::readyRead, target,
                     [client, target] { target->write(client->readAll()); });
    QObject::connect(target, &QTcpSocket::readyRead, client,
                     [client, target] { client->write(target->readAll()); });
    QObject::connect(client, &QTcpSocket::disconnected, target, &QTcpSocket::disconnectFromHost);
    QObject::connect(target, &QTcpSocket::disconnected, client, &QTcpSocket::disconnectFromHost);
}

} // namespace

CConnectProxy::CConnectProxy(const CPasswordStore& passwords) : m_passwords(passwords) {
    QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] { Accept(); });
}

uint16_t CConnectProxy::Listen(uint16_t port) {
    return m_server.listen(QHostAddress::LocalHost, port) ? m_server.serverPort() : 0;
}

void CConnectProxy::Accept() {
    while (QTcpSocket* client = m_server.nextPendingConnection()) {
        QObject::connect(client, &QTcpSocket::disconnected, client, &QObject::deleteLater);
        auto head = std::make_shared<QByteArray>();
        auto connection = std::make_shared<QMetaObject::Connection>();
        *connection =
            QObject::connect(client, &QTcpSocket::readyRead, client, [this, client, head, connection] {
                head->append(client->readAll());
                qsizetype end = head->indexOf("\r\n\r\n");
                if (end < 0) {
                    if (head->size() > kMaxHead) client->abort();
                    return;
                }
                QObject::disconnect(*connection);
                QByteArray rest = head->mid(end + 4);
                QList<QByteArray> lines = head->left(end).split('\n');
                QList<QByteArray> request = lines.first().trimmed().split(' ');
                if (request.size() != 3 || request[0] != "CONNECT")
                    return Refuse(client, "405 Method Not Allowed");
                // Credentials first, so that nothing about targets is told to a stranger.
                QByteArray credentials;
                for (const QByteArray& line : lines) {
                    qsizetype colon = line.indexOf(':');
                    QList<QByteArray> value = line.mid(colon + 1).trimmed().split(' ');
                    if (colon > 0 && line.left(colon).trimmed().toLower() == "proxy-authorization" &&
                        value.size() == 2 && value[0].toLower() == "basic")
                        credentials = QByteArray::fromBase64(value[1]);
                }
                qsizetype split = credentials.indexOf(':');
                std::string password = credentials.mid(split + 1).toStdString();
                bool allowed =
                    split > 0 && m_passwords.CheckProxy(credentials.left(split).toStdString(), password);
                OPENSSL_cleanse(password.data(), password.size());
                OPENSSL_cleanse(credentials.data(), size_t(credentials.size()));
                if (!allowed) {
                    std::fprintf(stderr, "proxy: 407 for a request without valid credentials\n");
                    return Refuse(client, "407 Proxy Authentication Required",
                                  "Proxy-Authenticate: Basic realm=\"DemoBroker\"\r\n");
                }
                qsizetype colon = request[1].lastIndexOf(':');
                QHostAddress address;
                bool portOk = false;
                const uint port = request[1].mid(colon + 1).toUInt(&portOk);
                if (colon <= 0 || !address.setAddress(QString::fromLatin1(request[1].left(colon))) ||
                    address.protocol() != QAbstractSocket::IPv4Protocol || !address.isLoopback() || !portOk ||
                    port == 0 || port > 65535) {
                    std::fprintf(stderr, "proxy: 403 for %s\n", request[1].constData());
                    return Refuse(client, "403 Forbidden");
                }
                auto* target = new QTcpSocket(client);
                QObject::connect(target, &QTcpSocket::connected, client, [client, target, rest] {
                    target->setProperty("joined", true);
                    client->write("HTTP/1.0 200 Connection established\r\n\r\n");
                    if (!rest.isEmpty()) target->write(rest);
                    Tunnel(client, target);
                    if (client->bytesAvailable()) target->write(client->readAll());
                });
                QObject::connect(target, &QTcpSocket::errorOccurred, client, [client, target] {
                    if (target->state() != QAbstractSocket::ConnectedState &&
                        !target->property("joined").toBool())
                        Refuse(client, "502 Bad Gateway");
                });
                target->connectToHost(address, quint16(port));
            });
    }
}

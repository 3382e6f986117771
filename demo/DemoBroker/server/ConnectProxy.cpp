#include "ConnectProxy.h"

#include "DemoBroker/DemoUsers.h"
#include "../state/PasswordStore.h"
#include "RefusalLog.h"

#include <QHostAddress>
#include <QList>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>
#include <QVariant>

#include <memory>
#include <string>
#include <openssl/crypto.h>

namespace {

constexpr qsizetype kMaxHead = 8192;

void Refuse(QTcpSocket* client, const QByteArray& status, const QByteArray& extra = {}) {
    client->write("HTTP/1.0 " + status + "\r\n" + extra + "Content-Length: 0\r\n\r\n");
    client->disconnectFromHost();
}

void Cleanse(QByteArray& bytes) {
    OPENSSL_cleanse(bytes.data(), size_t(bytes.size()));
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
    m_hashing.setMaxThreadCount(kHashThreads);
    QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] { Accept(); });
}

CConnectProxy::~CConnectProxy() {
    // A check still running reads the store and answers through the server; those not started
    // are skipped.
    m_closing = true;
    m_hashing.waitForDone();
}

uint16_t CConnectProxy::Listen(uint16_t port) {
    return CConnectionGuard::Listen(m_server, port);
}

void CConnectProxy::Accept() {
    while (QTcpSocket* client = m_server.nextPendingConnection()) {
        if (!m_guard.Admit(client)) continue;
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
                const QByteArray rest = head->mid(end + 4);
                const QByteArray target = request[1];
                OPENSSL_cleanse(head->data(), size_t(head->size()));
                // No credentials at all is how a client asks which scheme to use: no answer to
                // count, nothing to hash.
                if (credentials.isEmpty()) return Answer(client, target, rest, false);
                Queue(client, std::move(credentials), target, rest);
            });
    }
}

void CConnectProxy::Queue(QTcpSocket* client, QByteArray credentials, const QByteArray& target,
                          const QByteArray& rest) {
    if (m_waiting.load() >= kMaxWaitingChecks) {
        Cleanse(credentials);
        CRefusalLog::Shared().Write("proxy: 503 for a request past " + std::to_string(kMaxWaitingChecks) +
                                    " waiting checks");
        QTimer::singleShot(kWrongAnswerDelay, client, [client] { Refuse(client, "503 Service Unavailable"); });
        return;
    }
    // Waiting, then taken by whichever comes first: its hashing thread, or its connection going
    // (which gives the place back at once, and the thread skips the hash).
    enum State { Waiting, Started, Gone };
    auto state = std::make_shared<std::atomic<int>>(Waiting);
    ++m_waiting;
    auto gone = [this, state] {
        int waiting = Waiting;
        if (state->compare_exchange_strong(waiting, Gone)) --m_waiting;
    };
    QObject::connect(client, &QTcpSocket::disconnected, client, gone);
    QObject::connect(client, &QObject::destroyed, gone);
    // The hash runs on the pool; the answer comes back to this thread, if the client is still
    // there.
    QPointer<QTcpSocket> guarded(client);
    m_hashing.start([this, state, guarded, credentials = std::move(credentials), target, rest]() mutable {
        int waiting = Waiting;
        if (m_closing || !state->compare_exchange_strong(waiting, Started)) return Cleanse(credentials);
        --m_waiting;
        const qsizetype split = credentials.indexOf(':');
        std::string password = credentials.mid(split + 1).toStdString();
        const bool allowed =
            split > 0 && m_passwords.CheckProxy(credentials.left(split).toStdString(), password);
        OPENSSL_cleanse(password.data(), password.size());
        Cleanse(credentials);
        QMetaObject::invokeMethod(
            &m_server,
            [this, guarded, allowed, rest, target] {
                if (!guarded) return;
                if (allowed) return Answer(guarded, target, rest, true);
                // The connection's own timer: the others are served meanwhile.
                QTimer::singleShot(kWrongAnswerDelay, guarded, [this, guarded] { Answer(guarded, {}, {}, false); });
            },
            Qt::QueuedConnection);
    });
}

void CConnectProxy::Answer(QTcpSocket* client, const QByteArray& target, const QByteArray& rest,
                           bool allowed) {
    if (!allowed) {
        CRefusalLog::Shared().Write("proxy: 407 for a request without valid credentials");
        return Refuse(client, "407 Proxy Authentication Required",
                      "Proxy-Authenticate: Basic realm=\"DemoBroker\"\r\n");
    }
    qsizetype colon = target.lastIndexOf(':');
    QHostAddress address;
    bool portOk = false;
    const uint port = target.mid(colon + 1).toUInt(&portOk);
    if (colon <= 0 || !address.setAddress(QString::fromLatin1(target.left(colon))) ||
        address.protocol() != QAbstractSocket::IPv4Protocol || !address.isLoopback() || !portOk ||
        port == 0 || port > 65535) {
        CRefusalLog::Shared().Write("proxy: 403 for a target not allowed", "proxy: 403 for " + target.toStdString());
        return Refuse(client, "403 Forbidden");
    }
    auto* socket = new QTcpSocket(client);
    QObject::connect(socket, &QTcpSocket::connected, client, [this, client, socket, rest] {
        socket->setProperty("joined", true);
        // A joined tunnel counts as logged in: it carries a session of the server behind it, which
        // keeps its own time.
        m_guard.SetUser(client, CDemoUsers::ProxyUser());
        client->write("HTTP/1.0 200 Connection established\r\n\r\n");
        if (!rest.isEmpty()) socket->write(rest);
        Tunnel(client, socket);
        if (client->bytesAvailable()) socket->write(client->readAll());
    });
    QObject::connect(socket, &QTcpSocket::errorOccurred, client, [client, socket] {
        if (socket->state() != QAbstractSocket::ConnectedState && !socket->property("joined").toBool())
            Refuse(client, "502 Bad Gateway");
    });
    socket->connectToHost(address, quint16(port));
}

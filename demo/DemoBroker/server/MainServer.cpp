#include "MainServer.h"

#include "../state/BrokerState.h"
#include "FrameStream.h"
#include "RefusalLog.h"
#include "ReplySeal.h"
#include "Zlib.h"

#include "IZelCrypto.h"
#include "ZelCommon/system/ModuleLoader.h"

#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

#include <cstdio>
#include <memory>
#include <optional>

namespace {

// A report written to its connection, sealed as the session's replies are (the cipher state is
// there whenever the key seals).
void PushReport(QTcpSocket* socket, CModuleObject<IZelCrypto>* cipher, const std::string& key, uint32_t tr,
                const std::string& body, size_t segmentSize) {
    ServerPacketHeader header;
    header.trNumber = tr;
    CReplyHeader reply;
    std::string sealed = body;
    if (SealsFrame(key, tr, false) && !SealBody(cipher->Get(), key, header, reply, sealed)) {
        std::fprintf(stderr, "main: a report could not be sealed, connection closed\n");
        socket->abort();
        return;
    }
    for (const std::string& out : MakeReplyFrames(header, reply, sealed, segmentSize))
        socket->write(out.data(), qint64(out.size()));
}

} // namespace

struct CMainServer::Connection : std::enable_shared_from_this<CMainServer::Connection> {
    CFrameStream stream{false};
    CMainSession session;
    // The cipher state of the session's key, the connection's own: its replies' nonces count up
    // from one point, and it takes each sealed request once and in the order sealed. Shared with
    // the pushes of the session, which seal on the same thread.
    std::shared_ptr<CModuleObject<IZelCrypto>> cipher;
    std::string cipherKey;
    // The cipher state of the current session key, made when the key is new; null when the module
    // cannot make one.
    IZelCrypto* Cipher() {
        if (!cipher || cipherKey != session.sessionKey) {
            cipher = std::make_shared<CModuleObject<IZelCrypto>>();
            cipherKey = session.sessionKey;
            if (!cipher->Create("ZelCrypto")) std::fprintf(stderr, "main: no cipher state for a session\n");
        }
        return cipher->Get();
    }
    int pushId = 0; // 0: not subscribed
    std::string pushUser;
    bool waiting = false; // for the slow work of a reply: later frames wait
    bool resumeQueued = false; // the frames left after a turn's share are served in a later turn
};

CMainServer::CMainServer(CBrokerState& state, const CTrRegistry& registry, Options options)
    : m_state(state), m_registry(registry), m_options(options) {
    m_slowWork.setMaxThreadCount(kSlowWorkThreads);
    QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] { Accept(); });
}

CMainServer::~CMainServer() {
    // Slow work reads the broker's state; the steps it posts back die with the server.
    m_slowWork.waitForDone();
    // The sockets go with the server: no push may reach them afterwards.
    for (const std::weak_ptr<Connection>& weak : m_connections)
        if (const std::shared_ptr<Connection> connection = weak.lock()) EndPush(*connection);
}

uint16_t CMainServer::Listen(uint16_t port) {
    return CConnectionGuard::Listen(m_server, port);
}

void CMainServer::Accept() {
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        if (!m_guard.Admit(socket)) continue;
        auto connection = std::make_shared<Connection>();
        connection->session.mainPort = m_server.serverPort();
        connection->session.roomFor = [this, guarded = QPointer<QTcpSocket>(socket)](const std::string& user) {
            return guarded && m_guard.RoomFor(guarded, user);
        };
        std::erase_if(m_connections, [](const std::weak_ptr<Connection>& weak) { return weak.expired(); });
        m_connections.push_back(connection);
        QObject::connect(socket, &QTcpSocket::disconnected, socket, [this, socket, connection] {
            EndPush(*connection);
            socket->deleteLater();
        });
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, connection] {
            QByteArray bytes = socket->readAll();
            connection->stream.Append(bytes.constData(), size_t(bytes.size()));
            Pump(socket, connection);
        });
    }
}

void CMainServer::Pump(QTcpSocket* socket, const std::shared_ptr<Connection>& connection) {
    if (connection->resumeQueued) return;
    CRequestFrame frame;
    for (int served = 0; !connection->waiting; ++served) {
        if (served == kFramesPerTurn) {
            if (!connection->stream.HasBytes()) break;
            // The other connections are served before this one goes on.
            connection->resumeQueued = true;
            QTimer::singleShot(0, socket, [this, socket, connection] {
                connection->resumeQueued = false;
                Pump(socket, connection);
            });
            break;
        }
        CFrameStream::Status status = connection->stream.Next(frame);
        if (status == CFrameStream::Status::NeedMore) break;
        if (status == CFrameStream::Status::Bad) {
            CRefusalLog::Shared().Write("main: bad frame, connection closed");
            socket->abort();
            return;
        }
        Serve(socket, connection, frame);
    }
    // The answers leave now, not after the event loop's next turn, which may be another
    // connection's long one.
    socket->flush();
}

void CMainServer::Serve(QTcpSocket* socket, const std::shared_ptr<Connection>& connection,
                        const CRequestFrame& frame) {
    bool encrypted = false;
    std::optional<CTrReply> handled = Handle(*connection, frame, encrypted);
    if (!handled) {
        // Left out, held back, sent again or altered on the way: what comes after it cannot be
        // trusted either, and the client logs in again on a new connection.
        std::fprintf(stderr, "main: a sealed request did not open, connection closed\n");
        socket->abort();
        return;
    }
    CTrReply reply = std::move(*handled);
    if (!reply.slowWork) return Write(socket, *connection, frame.header, encrypted, std::move(reply));
    connection->waiting = true;
    m_slowWork.start([this, guarded = QPointer<QTcpSocket>(socket), connection, header = frame.header, encrypted,
                      work = std::move(reply.slowWork)]() mutable {
        QMetaObject::invokeMethod(
            &m_server,
            [this, guarded = std::move(guarded), connection = std::move(connection), header, encrypted,
             finish = work()] {
                CTrReply reply = finish(connection->session);
                connection->waiting = false;
                if (!guarded || guarded->state() != QAbstractSocket::ConnectedState) return;
                Write(guarded, *connection, header, encrypted, std::move(reply));
                Pump(guarded, connection);
            },
            Qt::QueuedConnection);
    });
}

void CMainServer::FollowUser(QTcpSocket* socket, Connection& connection) {
    // Only a connected socket follows its user: once the disconnect has ended the subscription, a
    // reply still written (a frame served after it) subscribes nothing again.
    if (!m_push || socket->state() != QAbstractSocket::ConnectedState ||
        connection.pushUser == connection.session.userId)
        return;
    EndPush(connection);
    if (!connection.session.LoggedIn()) return;
    connection.pushUser = connection.session.userId;
    if (connection.session.sessionKey.size() == size_t(IZelCrypto::kSessionKeySize)) connection.Cipher();
    // The market calls on its own thread, where the socket may be gone at any moment: the report
    // goes to the server's thread, the socket's, and is dropped there when the connection has
    // closed or follows another user or key by then.
    connection.pushId = m_push->Subscribe(
        connection.pushUser,
        [this, guarded = QPointer<QTcpSocket>(socket), weak = connection.weak_from_this(),
         user = connection.pushUser, cipher = connection.cipher,
         key = connection.session.sessionKey](uint32_t tr, const std::string& body) {
            QMetaObject::invokeMethod(
                &m_server,
                [this, guarded, weak, user, cipher, key, tr, body] {
                    const std::shared_ptr<Connection> connection = weak.lock();
                    if (!guarded || !connection || connection->pushUser != user ||
                        connection->session.sessionKey != key)
                        return;
                    PushReport(guarded, cipher.get(), key, tr, body, m_options.segmentSize);
                },
                Qt::QueuedConnection);
        });
}

void CMainServer::EndPush(Connection& connection) {
    if (connection.pushId) m_push->Unsubscribe(connection.pushId);
    connection.pushId = 0;
    connection.pushUser.clear();
}

std::optional<CTrReply> CMainServer::Handle(Connection& connection, const CRequestFrame& frame, bool& encrypted) {
    CMainSession& session = connection.session;
    CTrRequest request{frame.header, frame.body, frame.header.encrypted != 0};
    encrypted = request.encrypted;
    if (request.encrypted) {
        // Bound to the header it came under, and taken once and in its turn: a body moved under
        // another header, a recorded request sent again, or the one after a request left out
        // does not open.
        uint8_t header[ServerPacketHeader::kSize], bound[ServerPacketHeader::kBoundSize];
        frame.header.Write(header);
        ServerPacketHeader::BoundFields(header, bound);
        IZelCrypto* crypto = session.sessionKey.size() == size_t(IZelCrypto::kSessionKeySize)
                                 ? connection.Cipher()
                                 : nullptr;
        uint8_t* plain = nullptr;
        int plainLength = 0;
        if (crypto && crypto->OpenWithData(reinterpret_cast<const uint8_t*>(frame.body.data()),
                                           int(frame.body.size()), bound, int(sizeof bound), &plain, &plainLength,
                                           reinterpret_cast<const uint8_t*>(session.sessionKey.data())) != -1) {
            request.body.assign(reinterpret_cast<char*>(plain), size_t(plainLength));
            crypto->FreeBuffer(plain);
            return m_registry.Handle(session, request);
        }
        // Without a session key there is no sealed session to guard: the request is refused.
        if (!crypto) return CTrReply::Error(BROKER_NO_SESSION_KEY, "an encrypted request without a session key");
        return std::nullopt;
    }
    // Nothing of a keyed session travels in the clear (account and bank numbers, orders).
    if (!session.sessionKey.empty() && !ComesBeforeTheKey(frame.header.trNumber))
        return CTrReply::Error(BROKER_NO_SESSION_KEY, "a keyed session takes sealed requests only");
    return m_registry.Handle(session, request);
}

void CMainServer::Write(QTcpSocket* socket, Connection& connection, const ServerPacketHeader& request,
                        bool encrypted, CTrReply reply) {
    CReplyHeader header;
    header.errorCode = reply.errorCode;
    std::string body = std::move(reply.body);
    std::string deflated;
    if (m_options.compress && !body.empty() && CZlib::Deflate(body, deflated)) {
        header.compressed = 1;
        header.uncompressedLength = uint32_t(body.size());
        body = std::move(deflated);
    }
    // Error replies too. A session key set by this very request (TR 11) seals nothing of its own
    // reply: the request came in plain. Never in the clear what the session expects sealed: when
    // the cipher fails the connection closes.
    if (SealsFrame(connection.session.sessionKey, request.trNumber, encrypted) &&
        !SealBody(connection.Cipher(), connection.session.sessionKey, request, header, body)) {
        std::fprintf(stderr, "main: a reply could not be sealed, connection closed\n");
        socket->abort();
        return;
    }
    // A reply's segments go out together: nothing the session seals comes between them.
    for (const std::string& out : MakeReplyFrames(request, header, body, m_options.segmentSize))
        socket->write(out.data(), qint64(out.size()));
    m_guard.SetUser(socket, connection.session.userId);
    FollowUser(socket, connection);
}

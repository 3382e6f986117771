#include "Endpoint.h"

#include "WinMsgLocal.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace winmsg {

namespace {

constexpr qint64 kMaxQueuedBytes = 64 << 20;

QPointer<CEndpoint> g_endpoint;
bool g_failed = false;

constexpr char kHex[] = "0123456789abcdef";

std::string BlockName(uint16_t block) {
    std::string name = "p0000";
    for (int i = 0; i < 4; ++i)
        name[static_cast<size_t>(4 - i)] = kHex[(block >> (4 * i)) & 0xF];
    return name;
}

// Takes the next free block of ids: a counter file hands out candidates in turn, so a block
// that a process left is taken again only after all others; a block is free when nobody holds
// its lock.
bool TakeBlock(const std::string& dir, CLockFile& lock, uint16_t& block) {
    int fd = ::open((dir + "/blocks").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return false;
    ::flock(fd, LOCK_EX);
    char text[16] = {};
    ssize_t n = ::pread(fd, text, sizeof text - 1, 0);
    unsigned long next = n > 0 ? std::strtoul(text, nullptr, 10) : 1;
    bool taken = false;
    for (int tries = 0; tries < 0xFFFF && !taken; ++tries) {
        if (next == 0 || next > 0xFFFF)
            next = 1;
        uint16_t candidate = static_cast<uint16_t>(next++);
        if (lock.TryLock(dir + "/" + BlockName(candidate) + ".lock")) {
            block = candidate;
            taken = true;
        }
    }
    std::string value = std::to_string(next);
    if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, value.data(), value.size(), 0) < 0)
        std::perror("winmsg: block counter");
    ::close(fd);  // also releases the counter's lock
    return taken;
}

}  // namespace

// A connection this process opened to another process's endpoint: requests go out, replies come
// back.
class COutConn : public QObject {
public:
    explicit COutConn(QObject* parent) : QObject(parent), m_socket(new QLocalSocket(this)) {
        QObject::connect(m_socket, &QLocalSocket::readyRead, this, [this] { OnReadyRead(); });
        QObject::connect(m_socket, &QLocalSocket::disconnected, this, [this] { Fail(); });
        QObject::connect(m_socket, &QLocalSocket::errorOccurred, this, [this] { Fail(); });
    }
    ~COutConn() override {
        QObject::disconnect(m_socket, nullptr, this, nullptr);
        Fail();
    }

    bool Connect(const std::string& path) {
        m_socket->connectToServer(QString::fromStdString(path));
        if (!m_socket->waitForConnected(1000) || !CEndpoint::SameUser(*m_socket)) {
            m_socket->abort();
            return false;
        }
        return true;
    }
    bool IsUp() const { return !m_failed && m_socket->state() == QLocalSocket::ConnectedState; }

    bool Post(uint32_t target, uint32_t message, uint64_t wParam, int64_t lParam, std::string_view data) {
        // A peer that stopped reading must not let our memory grow without end: like a full
        // message queue, it refuses further posts until it catches up.
        if (m_socket->bytesToWrite() > kMaxQueuedBytes)
            return false;
        m_out.clear();
        AppendFrame(m_out, FrameKind::Post, 0, target, message, wParam, lParam, data);
        return m_socket->write(m_out.data(), static_cast<qint64>(m_out.size())) == static_cast<qint64>(m_out.size());
    }

    CSendResult Send(FrameKind kind, uint32_t target, uint32_t message, uint64_t wParam, int64_t lParam,
                     std::string_view data) {
        Pending pending;
        uint32_t seq = ++m_seq;
        m_out.clear();
        AppendFrame(m_out, kind, seq, target, message, wParam, lParam, data);
        // Registered first: a peer that is gone may be noticed inside write or flush, and the
        // failure must find this send to end it.
        m_pending[seq] = &pending;
        QPointer<COutConn> self(this);
        if (m_socket->write(m_out.data(), static_cast<qint64>(m_out.size())) == static_cast<qint64>(m_out.size()))
            m_socket->flush();
        else
            Fail();
        if (self && !IsUp())
            Fail();
        // The caller waits with its event loop running, as a sent message does: other windows
        // keep working and messages sent to us meanwhile are handled.
        QEventLoop loop;
        pending.loop = &loop;
        if (!pending.done)
            loop.exec(QEventLoop::ExcludeUserInputEvents);
        if (self)
            m_pending.erase(seq);
        return std::move(pending.result);
    }

private:
    struct Pending {
        bool done = false;
        CSendResult result;
        QEventLoop* loop = nullptr;
    };

    void OnReadyRead() {
        QByteArray bytes = m_socket->readAll();
        m_reader.Append(bytes.constData(), static_cast<size_t>(bytes.size()));
        CFrame frame;
        while (m_reader.Next(frame)) {
            auto it = m_pending.find(frame.seq);
            if (frame.kind != FrameKind::Reply || it == m_pending.end())
                continue;
            Pending* pending = it->second;
            m_pending.erase(it);
            pending->result.delivered = frame.target == 1;
            pending->result.result = frame.lParam;
            pending->result.data = std::move(frame.data);
            Finish(*pending);
        }
        if (m_reader.Broken())
            m_socket->abort();
    }

    static void Finish(Pending& pending) {
        pending.done = true;
        if (pending.loop)
            pending.loop->quit();
    }

    void Fail() {
        m_failed = true;
        auto pending = std::move(m_pending);
        m_pending.clear();
        for (auto& [seq, p] : pending)
            Finish(*p);
    }

    QLocalSocket* m_socket;
    CFrameReader m_reader;
    std::string m_out;
    uint32_t m_seq = 0;
    bool m_failed = false;
    std::unordered_map<uint32_t, Pending*> m_pending;
};

// A connection another process opened to us: its requests are handled in order, each answered
// on the same connection.
class CInConn : public QObject {
public:
    CInConn(QLocalSocket* socket, QObject* parent) : QObject(parent), m_socket(socket) {
        socket->setParent(this);
        QObject::connect(socket, &QLocalSocket::readyRead, this, [this] { OnReadyRead(); });
        QObject::connect(socket, &QLocalSocket::disconnected, this, [this] { deleteLater(); });
        OnReadyRead();
    }

private:
    void OnReadyRead() {
        QByteArray bytes = m_socket->readAll();
        m_reader.Append(bytes.constData(), static_cast<size_t>(bytes.size()));
        // Handled from the event loop, not inside this signal: a handler that waits on a send of
        // its own must still see further frames of this connection (Qt does not signal readyRead
        // again while its slot runs).
        if (!m_scheduled) {
            m_scheduled = true;
            QMetaObject::invokeMethod(this, [this] { Dispatch(); }, Qt::QueuedConnection);
        }
    }

    void Dispatch() {
        m_scheduled = false;
        QPointer<CInConn> self(this);
        CFrame frame;
        while (self && m_reader.Next(frame))
            Handle(frame, self);
        if (self && m_reader.Broken())
            m_socket->abort();
    }

    void Handle(CFrame& frame, const QPointer<CInConn>& self) {
        CMsg msg;
        msg.message = frame.message;
        msg.wParam = frame.wParam;
        msg.lParam = frame.lParam;
        msg.data = frame.data;
        std::string reply;
        std::optional<int64_t> result;
        switch (frame.kind) {
        case FrameKind::Post:
            DeliverLocal(frame.target, msg);
            return;
        case FrameKind::Send:
            msg.reply = &reply;
            result = DeliverLocal(frame.target, msg);
            break;
        case FrameKind::CopyData:
            msg.message = zel::WM_COPYDATA;
            msg.copyId = frame.message;
            msg.lParam = 0;
            msg.reply = &reply;
            result = DeliverLocal(frame.target, msg);
            break;
        case FrameKind::Exists:
            result = LocalExists(frame.target) ? 1 : 0;
            break;
        case FrameKind::Reply:
            return;
        }
        if (!self || m_socket->state() != QLocalSocket::ConnectedState)
            return;
        m_out.clear();
        AppendFrame(m_out, FrameKind::Reply, frame.seq, result ? 1 : 0, 0, 0, result.value_or(0), reply);
        m_socket->write(m_out.data(), static_cast<qint64>(m_out.size()));
        m_socket->flush();
    }

    QLocalSocket* m_socket;
    CFrameReader m_reader;
    std::string m_out;
    bool m_scheduled = false;
};

CEndpoint* CEndpoint::Instance() {
    if (g_endpoint)
        return g_endpoint;
    QCoreApplication* app = QCoreApplication::instance();
    if (g_failed || !app || QThread::currentThread() != app->thread())
        return nullptr;
    auto* endpoint = new CEndpoint;
    endpoint->setParent(app);  // goes with the application
    if (!endpoint->Start()) {
        delete endpoint;
        g_failed = true;
        std::fprintf(stderr, "winmsg: no runtime folder or socket; windows are reachable in this process only\n");
        return nullptr;
    }
    g_endpoint = endpoint;
    return endpoint;
}

std::string CEndpoint::SocketPath(uint16_t block) { return CRuntimeDir::Path() + "/" + BlockName(block) + ".sock"; }

bool CEndpoint::SameUser(QLocalSocket& socket) {
    struct ucred cred {};
    socklen_t length = sizeof cred;
    int fd = static_cast<int>(socket.socketDescriptor());
    return fd >= 0 && ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &length) == 0 && cred.uid == ::geteuid();
}

int CEndpoint::ListenerPid(uint16_t block) {
    std::string path = SocketPath(block);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path)
        return 0;
    path.copy(address.sun_path, path.size());
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return 0;
    int pid = 0;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        struct ucred cred {};
        socklen_t length = sizeof cred;
        if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &length) == 0 && cred.uid == ::geteuid())
            pid = cred.pid;
    } else if (errno == EAGAIN) {
        pid = -1;
    }
    ::close(fd);
    return pid;
}

bool CEndpoint::Start() {
    std::string dir = CRuntimeDir::Path();
    if (dir.empty() || !TakeBlock(dir, m_lock, m_block))
        return false;
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    QString path = QString::fromStdString(SocketPath(m_block));
    QLocalServer::removeServer(path);  // left by a process that held this block and died
    if (!m_server->listen(path))
        return false;
    QObject::connect(m_server, &QLocalServer::newConnection, this, [this] { OnNewConnection(); });
    return true;
}

CEndpoint::~CEndpoint() {
    if (m_server)
        m_server->close();
}

void CEndpoint::OnNewConnection() {
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        if (!SameUser(*socket)) {
            // Another user's process: nothing it wrote is read.
            socket->abort();
            socket->deleteLater();
            continue;
        }
        new CInConn(socket, this);
    }
}

COutConn* CEndpoint::Connection(uint16_t block) {
    auto it = m_out.find(block);
    if (it != m_out.end()) {
        if (it->second && it->second->IsUp())
            return it->second;
        if (it->second)
            it->second->deleteLater();
        m_out.erase(it);
    }
    auto* conn = new COutConn(this);
    if (!conn->Connect(SocketPath(block))) {
        conn->deleteLater();
        return nullptr;
    }
    m_out[block] = conn;
    return conn;
}

bool CEndpoint::Post(zel::HWND target, uint32_t message, uint64_t wParam, int64_t lParam, std::string_view data) {
    COutConn* conn = Connection(static_cast<uint16_t>(target >> 16));
    return conn && conn->Post(target, message, wParam, lParam, data);
}

CSendResult CEndpoint::Send(FrameKind kind, zel::HWND target, uint32_t message, uint64_t wParam, int64_t lParam,
                            std::string_view data) {
    COutConn* conn = Connection(static_cast<uint16_t>(target >> 16));
    if (!conn)
        return {};
    return conn->Send(kind, target, message, wParam, lParam, data);
}

}  // namespace winmsg

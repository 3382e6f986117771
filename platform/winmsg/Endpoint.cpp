#include "Endpoint.h"

#include "Listener.h"
#include "WinMsgLocal.h"
#include "ZelCommon/system/FileLimit.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QLocalSocket>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <utility>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace winmsg {

class CInConn;

namespace {

constexpr qint64 kMaxQueuedBytes = 64 << 20;
constexpr qint64 kReadChunk = 64 << 10;
// At the end, a peer that is still taking our messages is waited for up to the longer time; one
// that took nothing for the shorter time is given up.
constexpr int kDrainMilliseconds = 60000;
constexpr int kDrainStallMilliseconds = 5000;

QPointer<CEndpoint> g_endpoint;
bool g_failed = false;
int g_sendTimeLimit = 30000;
// A peer that holds a reservation for a large frame and sends nothing more for this long is
// dropped, so that it cannot keep other large senders waiting.
int g_frameStallLimit = 5000;

// Posts made on other threads, waiting for the application thread.
struct WorkerPost {
    zel::HWND target;
    uint32_t message;
    uint64_t wParam;
    int64_t lParam;
    std::string data;
};
std::mutex g_workerMutex;
std::deque<WorkerPost> g_workerPosts;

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

void WriteWorkerPosts() {
    std::deque<WorkerPost> posts;
    {
        std::lock_guard lock(g_workerMutex);
        posts.swap(g_workerPosts);
    }
    CEndpoint* endpoint = CEndpoint::Instance();
    for (WorkerPost& post : posts) {
        if (!endpoint || !endpoint->Post(post.target, post.message, post.wParam, post.lParam, post.data))
            std::fprintf(stderr, "winmsg: a message %#x posted to window %#x was not delivered\n", post.message,
                         post.target);
    }
}

std::atomic<bool> g_drainRegistered{false};

void AtApplicationEnd() {
    g_drainRegistered = false;  // a later application registers again
    WriteWorkerPosts();
    if (g_endpoint)
        g_endpoint->Drain(kDrainMilliseconds, kDrainStallMilliseconds);
}

// Queued bytes past which a message that joins them writes them on (see WriteNow).
constexpr qint64 kFlushQueued = 64 * 1024;

// Writes the bytes to the socket; false when it takes them no more (it reports why). With nothing
// queued before them they go to the kernel directly: the socket's own write would switch its
// write notifier on and then off again, which wakes the event loop twice for every message. What
// the kernel does not take at once, and a failed write, go through the socket, which queues the
// rest, writes it when it can and reports a peer that is gone. Bytes that find others queued
// join them without a write of their own: the socket writes what is queued, in large pieces, as
// soon as the kernel takes more (its write notification in the event loop; at the end Drain),
// instead of a write for every message, which mostly fails while the peer catches up.
bool WriteNow(QLocalSocket& socket, std::string_view bytes) {
    size_t sent = 0;
    const bool queued = socket.bytesToWrite() > 0;
    if (socket.state() == QLocalSocket::ConnectedState && !queued) {
        ssize_t n = ::send(static_cast<int>(socket.socketDescriptor()), bytes.data(), bytes.size(),
                           MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0)
            sent = static_cast<size_t>(n);
    }
    if (sent == bytes.size())
        return true;
    const auto rest = static_cast<qint64>(bytes.size() - sent);
    if (socket.write(bytes.data() + sent, rest) != rest)
        return false;
    // A caller that posts in a loop without returning to the event loop still moves its bytes
    // on: one write for every kFlushQueued bytes queued, not one a message.
    if (!queued || socket.bytesToWrite() >= kFlushQueued)
        socket.flush();
    return true;
}

// Writes a frame as WriteNow does. The bytes of a large one go from the caller's buffer behind
// a header of their own: they are copied only as far as the kernel does not take them at once,
// not whole into head first (which would also keep head as large as the largest message).
bool WriteFrame(QLocalSocket& socket, std::string& head, FrameKind kind, uint32_t seq, uint32_t target,
                uint32_t message, uint64_t wParam, int64_t lParam, std::string_view data) {
    head.clear();
    if (data.size() <= static_cast<size_t>(kFlushQueued)) {
        AppendFrame(head, kind, seq, target, message, wParam, lParam, data);
        return WriteNow(socket, head);
    }
    AppendFrameHeader(head, kind, seq, target, message, wParam, lParam, static_cast<uint32_t>(data.size()));
    return WriteNow(socket, head) && WriteNow(socket, data);
}

// Called by whatever may leave posts behind: the endpoint, and a worker's first post.
void DrainAtApplicationEnd() {
    if (!g_drainRegistered.exchange(true))
        qAddPostRoutine(AtApplicationEnd);
}

// The memory that incoming connections hold for large frames still arriving: a connection
// reserves a frame's whole size before reading its bytes, so every reservation can complete and
// a connection that finds the budget spent waits (its peer with it) until one is given back.
struct FrameBudget {
    uint64_t held = 0;
    std::vector<QPointer<CInConn>> waiting;
    int connections = 0;
};
FrameBudget g_budget;

}  // namespace

// A connection this process opened to another process's endpoint: requests go out, replies come
// back.
class COutConn : public QObject {
    struct Pending;

public:
    explicit COutConn(QObject* parent) : QObject(parent), m_socket(new QLocalSocket(this)) {
        QObject::connect(m_socket, &QLocalSocket::readyRead, this, [this] { OnReadyRead(); });
        QObject::connect(m_socket, &QLocalSocket::disconnected, this, [this] { Fail(); });
        // A wait that timed out (while draining) leaves the connection as it was.
        QObject::connect(m_socket, &QLocalSocket::errorOccurred, this, [this](QLocalSocket::LocalSocketError error) {
            if (error != QLocalSocket::SocketTimeoutError)
                Fail();
        });
    }
    ~COutConn() override {
        QObject::disconnect(m_socket, nullptr, this, nullptr);
        Fail();
    }

    void SetBlock(uint16_t block) { m_block = block; }

    bool Connect(const std::string& path) {
        m_socket->connectToServer(QString::fromStdString(path));
        if (!m_socket->waitForConnected(1000) || !CEndpoint::SameUser(*m_socket)) {
            m_socket->abort();
            return false;
        }
        return true;
    }
    bool IsUp() const { return !m_failed && m_socket->state() == QLocalSocket::ConnectedState; }

    // Gives up the connection: what is queued is dropped without a report, sends end undelivered
    // and abandoned (also when the abort reports the loss itself).
    void Abandon() {
        m_failed = true;
        m_abandoned = true;
        m_socket->abort();
        Fail();
    }

    bool Post(uint32_t target, uint32_t message, uint64_t wParam, int64_t lParam, std::string_view data) {
        // A peer that stopped reading must not let our memory grow without end: like a full
        // message queue, it refuses further posts until it catches up.
        if (m_socket->bytesToWrite() > kMaxQueuedBytes)
            return false;
        // Handed to the kernel now as far as it takes them; what waits in our buffer is written
        // by the event loop, or drained when the application ends.
        return WriteFrame(*m_socket, m_out, FrameKind::Post, 0, target, message, wParam, lParam, data);
    }

    // Waits until everything queued is written, the deadline passes or the peer takes nothing
    // for the stall time; the bytes left, which are then given up.
    qint64 Drain(const QDeadlineTimer& deadline, int stallMilliseconds) {
        while (IsUp() && m_socket->bytesToWrite() > 0 && !deadline.hasExpired()) {
            qint64 wait = std::clamp<qint64>(deadline.remainingTime(), 1, stallMilliseconds);
            if (!m_socket->waitForBytesWritten(static_cast<int>(wait)))
                break;
        }
        // A connection that failed reported its loss already.
        qint64 left = IsUp() ? m_socket->bytesToWrite() : 0;
        m_failed = true;
        return left;
    }

    // Writes the frame of a send whose answer the pending entry waits for.
    uint32_t Start(const std::shared_ptr<Pending>& pending, FrameKind kind, uint32_t target, uint32_t message,
                   uint64_t wParam, int64_t lParam, std::string_view data) {
        uint32_t seq = ++m_seq;
        // Registered first: a peer that is gone may be noticed inside write or flush, and the
        // failure must find this send to end it.
        m_pending[seq] = pending;
        QPointer<COutConn> self(this);
        if (!WriteFrame(*m_socket, m_out, kind, seq, target, message, wParam, lParam, data))
            Fail();
        if (self && !IsUp())
            Fail();
        return seq;
    }

    void SendAsync(uint32_t target, uint32_t copyId, uint64_t wParam, std::string_view data, CWinMsg::SendDone done) {
        auto pending = std::make_shared<Pending>();
        pending->then = std::move(done);
        Start(pending, FrameKind::CopyData, target, copyId, wParam, 0, data);
    }

    CSendResult Send(FrameKind kind, uint32_t target, uint32_t message, uint64_t wParam, int64_t lParam,
                     std::string_view data) {
        auto shared = std::make_shared<Pending>();
        Pending& pending = *shared;
        QPointer<COutConn> self(this);
        uint32_t seq = Start(shared, kind, target, message, wParam, lParam, data);
        // The caller waits with its event loop running, as a sent message does: other windows
        // keep working and messages sent to us meanwhile are handled.
        // A stopped or hung peer must not hold the caller for ever.
        QEventLoop loop;
        pending.loop = &loop;
        bool timedOut = false;
        QTimer limit;
        limit.setSingleShot(true);
        QObject::connect(&limit, &QTimer::timeout, &loop, [&] {
            timedOut = true;
            loop.quit();
        });
        if (!pending.done) {
            limit.start(g_sendTimeLimit);
            loop.exec(QEventLoop::ExcludeUserInputEvents);
        }
        if (self)
            m_pending.erase(seq);
        if (timedOut && !pending.done) {
            std::fprintf(stderr, "winmsg: window %#x did not answer message %u within %d ms\n", target, message,
                         g_sendTimeLimit);
            return {};
        }
        return std::move(pending.result);
    }

private:
    struct Pending {
        bool done = false;
        CSendResult result;
        QEventLoop* loop = nullptr;
        CWinMsg::SendDone then; // an asynchronous send's
    };

    void OnReadyRead() {
        QByteArray bytes = m_socket->readAll();
        m_reader.Append(bytes.constData(), static_cast<size_t>(bytes.size()));
        CFrame frame;
        while (m_reader.Next(frame)) {
            auto it = m_pending.find(frame.seq);
            if (frame.kind != FrameKind::Reply || it == m_pending.end())
                continue;
            std::shared_ptr<Pending> pending = it->second;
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
        if (pending.then)
            std::exchange(pending.then, nullptr)(pending.result);
    }

    void Fail() {
        if (!m_failed && m_socket->bytesToWrite() > 0)
            std::fprintf(stderr, "winmsg: connection to p%04x lost; %lld bytes of messages not delivered\n", m_block,
                         static_cast<long long>(m_socket->bytesToWrite()));
        m_failed = true;
        auto pending = std::move(m_pending);
        m_pending.clear();
        for (auto& [seq, p] : pending) {
            p->result.abandoned = m_abandoned;
            Finish(*p);
        }
    }

    QLocalSocket* m_socket;
    CFrameReader m_reader;
    std::string m_out;
    uint16_t m_block = 0;
    uint32_t m_seq = 0;
    bool m_failed = false;
    bool m_abandoned = false;
    std::unordered_map<uint32_t, std::shared_ptr<Pending>> m_pending;
};

// A connection another process opened to us: its requests are handled in order, each answered
// on the same connection.
class CInConn : public QObject {
public:
    CInConn(QLocalSocket* socket, int peerPid, QObject* parent)
        : QObject(parent), m_socket(socket), m_peerPid(peerPid), m_stall(new QTimer(this)) {
        ++g_budget.connections;
        socket->setParent(this);
        m_stall->setSingleShot(true);
        QObject::connect(m_stall, &QTimer::timeout, this, [this] { DropStalled(); });
        // Bytes wait in the kernel, not in our memory, until the reader may hold them.
        socket->setReadBufferSize(kReadChunk);
        QObject::connect(socket, &QLocalSocket::readyRead, this, [this] { Pump(); });
        QObject::connect(socket, &QLocalSocket::disconnected, this, [this] { deleteLater(); });
        Pump();
    }
    ~CInConn() override {
        --g_budget.connections;
        Release();
    }

    // Reads what the reader may hold now.
    void Pump() {
        bool read = false;
        while (MayRead()) {
            QByteArray bytes = m_socket->read(kReadChunk);
            if (bytes.isEmpty())
                break;
            m_reader.Append(bytes.constData(), static_cast<size_t>(bytes.size()));
            read = true;
        }
        WatchReservation(read);
        // Handled from the event loop, not inside this signal: a handler that waits on a send of
        // its own must still see further frames of this connection (Qt does not signal readyRead
        // again while its slot runs). A whole frame already held counts too: it lies behind a
        // handler that is waiting, and what arrives after it cannot be read until it is handled.
        const bool held = m_reader.NextFrameBytes() != 0 && m_reader.Buffered() >= m_reader.NextFrameBytes();
        if ((read || held) && !m_scheduled) {
            m_scheduled = true;
            QMetaObject::invokeMethod(this, [this] { Dispatch(); }, Qt::QueuedConnection);
        }
    }

private:
    // Whether a reserved frame is still arriving.
    bool Arriving() const { return m_reserved > 0 && m_reader.Buffered() < m_reader.NextFrameBytes(); }

    // The stall clock runs while a reserved frame is arriving and starts again with every read.
    void WatchReservation(bool progressed) {
        if (!Arriving())
            m_stall->stop();
        else if (progressed || !m_stall->isActive())
            m_stall->start(g_frameStallLimit);
    }

    void DropStalled() {
        // After this process was stopped the clock ran on while the peer's bytes waited in the
        // kernel: what is there now counts as progress.
        if (Arriving() && m_socket->waitForReadyRead(0))
            return;
        if (!Arriving())
            return;
        // The room is taken from a stalled peer only for another that waits for it: with nobody
        // waiting, a peer that is slow (a busy machine, a process held for a while) keeps its room
        // and its frame, and the clock looks again.
        if (!OthersWaiting()) {
            m_stall->start(g_frameStallLimit);
            return;
        }
        std::fprintf(stderr,
                     "winmsg: a peer sent %zu of a %llu-byte frame, then nothing for %d ms; dropped\n",
                     m_reader.Buffered(), static_cast<unsigned long long>(m_reader.NextFrameBytes()),
                     g_frameStallLimit);
        Release();
        m_socket->abort();
        deleteLater();
    }

    bool OthersWaiting() const {
        for (const QPointer<CInConn>& conn : g_budget.waiting)
            if (conn && conn != this)
                return true;
        return false;
    }

    bool MayRead() {
        if (m_reader.Broken())
            return false;
        uint64_t next = m_reader.NextFrameBytes();
        if (next == 0)
            return true;
        // A complete frame is handled before more is read; an oversized one ends the connection.
        if (m_reader.Buffered() >= next || next > kFrameHeader + kMaxFrameBytes)
            return false;
        if (next <= kSmallFrameBytes || m_reserved >= next)
            return true;
        if (g_budget.held + next > kHeldFrameBudget) {
            if (!m_waiting) {
                m_waiting = true;
                g_budget.waiting.emplace_back(this);
            }
            return false;
        }
        g_budget.held += next;
        m_reserved = next;
        return true;
    }

    void Release() {
        if (m_reserved == 0)
            return;
        g_budget.held -= m_reserved;
        m_reserved = 0;
        auto waiting = std::move(g_budget.waiting);
        g_budget.waiting.clear();
        for (QPointer<CInConn>& conn : waiting) {
            if (!conn)
                continue;
            conn->m_waiting = false;
            QMetaObject::invokeMethod(
                conn, [conn] { conn->Pump(); }, Qt::QueuedConnection);
        }
    }

    void Dispatch() {
        m_scheduled = false;
        QPointer<CInConn> self(this);
        CFrame frame;
        bool took = false;
        while (self && m_reader.Next(frame)) {
            // The reservation was for this frame: its bytes now live in frame alone.
            Release();
            took = true;
            Handle(frame, self);
        }
        if (!self)
            return;
        if (m_reader.Broken())
            m_socket->abort();
        else if (took)
            Pump();
    }

    void Handle(CFrame& frame, const QPointer<CInConn>& self) {
        CMsg msg;
        msg.message = frame.message;
        msg.wParam = frame.wParam;
        msg.lParam = frame.lParam;
        msg.data = frame.data;
        msg.fromPeer = true;
        msg.peerPid = m_peerPid;
        std::string reply;
        std::optional<int64_t> result;
        switch (frame.kind) {
        case FrameKind::Post:
            DeliverLocal(frame.target, msg);
            return;
        case FrameKind::Send:
            if (SenderGone())
                return;
            msg.reply = &reply;
            result = DeliverLocal(frame.target, msg);
            break;
        case FrameKind::CopyData:
            if (SenderGone())
                return;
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
        WriteFrame(*m_socket, m_out, FrameKind::Reply, frame.seq, result ? 1 : 0, 0, 0, result.value_or(0), reply);
    }

    // Whether the peer closed its end. A send read after that is not handled: the peer has
    // reported it undelivered (it gave the connection up, CWinMsg::AbandonSends, or it ended) and
    // may send it again on a new connection. The kernel keeps the bytes written before the close
    // readable, so this is asked of the socket, not told by reading.
    bool SenderGone() const {
        const auto fd = static_cast<int>(m_socket->socketDescriptor());
        if (fd < 0 || m_socket->state() != QLocalSocket::ConnectedState)
            return true;
        pollfd check{fd, POLLRDHUP, 0};
        return ::poll(&check, 1, 0) == 1 && (check.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0;
    }

    QLocalSocket* m_socket;
    const int m_peerPid; // read once at the accept: the credentials of the connecting process
    QTimer* m_stall;
    CFrameReader m_reader;
    std::string m_out;
    bool m_scheduled = false;
    bool m_waiting = false;
    uint64_t m_reserved = 0;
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
    DrainAtApplicationEnd();
    return endpoint;
}

std::string CEndpoint::SocketPath(uint16_t block) { return CRuntimeDir::Path() + "/" + BlockName(block) + ".sock"; }

bool CEndpoint::SameUser(QLocalSocket& socket) { return SameUser(static_cast<int>(socket.socketDescriptor())); }

bool CEndpoint::SameUser(int fd, int* pid) {
    struct ucred cred {};
    socklen_t length = sizeof cred;
    if (fd < 0 || ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &length) != 0 || cred.uid != ::geteuid())
        return false;
    if (pid)
        *pid = cred.pid;
    return true;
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
    CFileLimit::Raise();
    m_listener = new CListener([this](int fd) { OnAccepted(fd); }, this);
    return m_listener->Listen(SocketPath(m_block));
}

CEndpoint::~CEndpoint() = default;

void CEndpoint::OnAccepted(int fd) {
    // Another user's process: nothing it wrote is read. Past the cap: refused, so that idle
    // peers cannot take all our descriptors.
    int pid = 0;
    if (g_budget.connections >= kMaxInConnections || !SameUser(fd, &pid)) {
        ::close(fd);
        return;
    }
    auto* socket = new QLocalSocket;
    if (!socket->setSocketDescriptor(fd)) {
        delete socket;
        ::close(fd);
        return;
    }
    new CInConn(socket, pid, this);
}

void CEndpoint::SetSendTimeLimit(int milliseconds) { g_sendTimeLimit = milliseconds; }

void CEndpoint::SetFrameStallLimit(int milliseconds) { g_frameStallLimit = milliseconds; }

void CEndpoint::PostFromWorker(zel::HWND target, uint32_t message, uint64_t wParam, int64_t lParam,
                               std::string_view data) {
    DrainAtApplicationEnd();
    bool first = false;
    {
        std::lock_guard lock(g_workerMutex);
        first = g_workerPosts.empty();
        g_workerPosts.push_back({target, message, wParam, lParam, std::string(data)});
    }
    if (first)
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [] { WriteWorkerPosts(); }, Qt::QueuedConnection);
}

void CEndpoint::Drain(int milliseconds, int stallMilliseconds) {
    QDeadlineTimer deadline(milliseconds);
    for (auto& [block, conn] : m_out) {
        if (!conn)
            continue;
        if (qint64 left = conn->Drain(deadline, stallMilliseconds); left > 0)
            std::fprintf(stderr, "winmsg: %lld bytes of messages to p%04x not delivered before the end\n",
                         static_cast<long long>(left), block);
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
    conn->SetBlock(block);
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

void CEndpoint::SendAsync(zel::HWND target, uint32_t copyId, uint64_t wParam, std::string_view data,
                          CWinMsg::SendDone done) {
    COutConn* conn = Connection(static_cast<uint16_t>(target >> 16));
    if (!conn) {
        done({});
        return;
    }
    conn->SendAsync(target, copyId, wParam, data, std::move(done));
}

void CEndpoint::Abandon(zel::HWND target) {
    auto it = m_out.find(static_cast<uint16_t>(target >> 16));
    if (it == m_out.end() || !it->second)
        return;
    it->second->Abandon();
}

CSendResult CEndpoint::Send(FrameKind kind, zel::HWND target, uint32_t message, uint64_t wParam, int64_t lParam,
                            std::string_view data) {
    COutConn* conn = Connection(static_cast<uint16_t>(target >> 16));
    if (!conn)
        return {};
    return conn->Send(kind, target, message, wParam, lParam, data);
}

}  // namespace winmsg

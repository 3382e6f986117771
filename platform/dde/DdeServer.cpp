#include "DdeServer.h"

#include "DdeFrame.h"
#include "winmsg/Endpoint.h"
#include "winmsg/InstanceLock.h"
#include "winmsg/RuntimeDir.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>

#include <algorithm>
#include <unordered_map>
#include <vector>

namespace dde {

namespace {

// A client that stops reading may not make us hold its values without end.
constexpr qint64 kMaxQueuedBytes = 4 << 20;

char UpperChar(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

std::string Upper(std::string text) {
    for (char& c : text) c = UpperChar(c);
    return text;
}

// Values go out at quote rate: names compare without copies.
bool SameName(const std::string& a, const std::string& b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return UpperChar(x) == UpperChar(y); });
}

// Hashes and compares names without regard to case, as SameName does.
struct NameHash {
    size_t operator()(const std::string& name) const {
        size_t hash = 14695981039346656037u;
        for (char c : name) hash = (hash ^ static_cast<unsigned char>(UpperChar(c))) * 1099511628211u;
        return hash;
    }
};
struct NameEqual {
    bool operator()(const std::string& a, const std::string& b) const { return SameName(a, b); }
};

CFrame Nack(const std::string& reason) { return {FrameKind::Nack, {reason}}; }

}  // namespace

struct CDdeServer::Impl {
    struct Conv {
        QLocalSocket* socket = nullptr;
        CFrameReader reader;
        bool open = false;  // CONNECT accepted
        bool busy = false;  // its frames are being handled
        std::string topic;
        std::vector<std::string> links;  // one entry per live hot link
    };

    explicit Impl(IDdeHandler& h) : handler(h) {}

    IDdeHandler& handler;
    std::string service;
    CInstanceLock lock;
    QLocalServer* server = nullptr;
    std::unordered_map<ConvId, Conv> convs;
    // Open conversations by topic: values go out at quote rate to a few of many.
    std::unordered_map<std::string, std::vector<ConvId>, NameHash, NameEqual> byTopic;
    ConvId nextId = 1;
    int depth = 0;  // handler calls under way: the server may not be deleted beneath them

    Conv* Find(ConvId id) {
        auto it = convs.find(id);
        return it == convs.end() ? nullptr : &it->second;
    }

    void Write(ConvId id, const CFrame& frame) { WriteBytes(id, EncodeFrame(frame)); }

    void WriteBytes(ConvId id, const std::string& bytes) {
        Conv* conv = Find(id);
        if (!conv) return;
        conv->socket->write(bytes.data(), static_cast<qint64>(bytes.size()));
        if (conv->socket->bytesToWrite() > kMaxQueuedBytes) End(id, true);
    }

    void Accept() {
        while (QLocalSocket* socket = server->nextPendingConnection()) {
            if (!winmsg::CEndpoint::SameUser(*socket)) {
                qWarning("DDE %s: a connection of another user was refused", service.c_str());
                socket->abort();
                socket->deleteLater();
                continue;
            }
            const ConvId id = nextId++;
            convs[id].socket = socket;
            QObject::connect(socket, &QLocalSocket::readyRead, server, [this, id, socket] { ReadLater(id, socket); });
            QObject::connect(socket, &QLocalSocket::disconnected, server, [this, id] { End(id, true); });
            ReadLater(id, socket);
        }
    }

    // Frames are read and handled from the event loop, never inside the socket's own signal: a
    // handler may run an event loop in which the client leaves and its socket is deleted, which
    // the signal's sender would not survive.
    void ReadLater(ConvId id, QLocalSocket* socket) {
        QTimer::singleShot(0, socket, [this, id] { Read(id); });
    }

    void Read(ConvId id) {
        Conv* conv = Find(id);
        if (!conv) return;
        const QByteArray bytes = conv->socket->readAll();
        conv->reader.Append(bytes.constData(), static_cast<size_t>(bytes.size()));
        // A handler that runs an event loop may bring more bytes: the outer loop reads them, so
        // answers keep the order of the frames.
        if (conv->busy) return;
        conv->busy = true;
        ++depth;
        ReadFrames(id);
        --depth;
    }

    void ReadFrames(ConvId id) {
        for (;;) {
            Conv* conv = Find(id);
            if (!conv) return;
            CFrame frame;
            const CFrameReader::Result result = conv->reader.Next(frame);
            if (result == CFrameReader::Result::NeedMore) break;
            if (result == CFrameReader::Result::Broken) {
                qWarning("DDE %s: a broken frame ended a conversation", service.c_str());
                End(id, true);
                return;
            }
            Handle(id, frame);
        }
        Find(id)->busy = false;
    }

    void Handle(ConvId id, const CFrame& frame) {
        Conv* conv = Find(id);
        switch (frame.kind) {
        case FrameKind::Connect: return Connect(id, frame);
        case FrameKind::Disconnect: return End(id, true);
        case FrameKind::AdviseStart:
        case FrameKind::AdviseStop:
        case FrameKind::Request: break;
        default: return End(id, true);  // server frames from a client: a broken peer
        }
        if (!conv->open) return Write(id, Nack("not connected"));
        const std::string item = frame.Field(0);
        if (item.empty() || item.size() > kMaxNameBytes) return Write(id, Nack("bad item name"));
        // Only text links are served; another format gets no data.
        if (frame.Field(1) != kFormatText) return Write(id, Nack("format not supported"));
        const std::string topic = conv->topic;
        if (frame.kind == FrameKind::AdviseStart) {
            if (!handler.OnAdviseStart(id, topic, item)) return Write(id, Nack("refused"));
            if ((conv = Find(id))) conv->links.push_back(item);
            return Write(id, {FrameKind::Ack, {}});
        }
        if (frame.kind == FrameKind::AdviseStop) {
            if (!handler.OnAdviseStop(id, topic, item)) return Write(id, Nack("refused"));
            if ((conv = Find(id))) {
                auto link = std::find(conv->links.begin(), conv->links.end(), item);
                if (link == conv->links.end())
                    link = std::find_if(conv->links.begin(), conv->links.end(),
                                        [&](const std::string& l) { return SameName(l, item); });
                if (link != conv->links.end()) conv->links.erase(link);
            }
            return Write(id, {FrameKind::Ack, {}});
        }
        std::optional<std::string> value = handler.OnRequest(id, topic, item);
        if (!value) return Write(id, Nack("no data"));
        Write(id, {FrameKind::Ack, {item, kFormatText, *value}});
    }

    void Connect(ConvId id, const CFrame& frame) {
        Conv* conv = Find(id);
        if (frame.Field(0) != kProtocolVersion) {
            Write(id, Nack("protocol version " + std::string(kProtocolVersion) + " only"));
            return End(id, false);
        }
        if (conv->open) return Write(id, Nack("already connected"));
        const std::string& name = frame.Field(1);
        const std::string& topic = frame.Field(2);
        if (name.size() > kMaxNameBytes || topic.size() > kMaxNameBytes)
            return Write(id, Nack("name too long"));
        if (!handler.OnConnect(name, topic)) return Write(id, Nack("refused"));
        if (!(conv = Find(id))) return;
        conv->open = true;
        conv->topic = topic;
        byTopic[topic].push_back(id);
        Write(id, {FrameKind::Ack, {}});
    }

    // Ends a conversation; withStops reports each live link as stopped, as its client is gone.
    void End(ConvId id, bool withStops) {
        auto it = convs.find(id);
        if (it == convs.end()) return;
        QLocalSocket* socket = it->second.socket;
        const std::string topic = it->second.topic;
        if (it->second.open) {
            auto same = byTopic.find(topic);
            std::erase(same->second, id);
            if (same->second.empty()) byTopic.erase(same);
        }
        const std::vector<std::string> links = std::move(it->second.links);
        convs.erase(it);
        QObject::disconnect(socket, nullptr, server, nullptr);
        socket->disconnectFromServer();
        socket->deleteLater();
        if (!withStops) return;
        ++depth;
        for (const std::string& item : links) handler.OnAdviseStop(id, topic, item);
        --depth;
    }
};

CDdeServer::CDdeServer(IDdeHandler& handler) : m(std::make_unique<Impl>(handler)) {}

CDdeServer::~CDdeServer() {
    UnregisterService();
}

std::string CDdeServer::SocketPath(const std::string& service) {
    const std::string dir = CRuntimeDir::Path();
    return dir.empty() ? std::string() : dir + "/" + CRuntimeDir::FileName("dde", Upper(service), ".sock");
}

CDdeServer::Outcome CDdeServer::RegisterService(const std::string& name) {
    if (IsRegistered()) {
        if (SameName(name, m->service)) return Outcome::Registered;
        UnregisterService();
    }
    const std::string service = Upper(name);
    if (service.empty() || service.size() > kMaxNameBytes) return Outcome::Failed;
    switch (m->lock.TryAcquire("dde-" + service)) {
    case CInstanceLock::Outcome::Busy: return Outcome::Busy;
    case CInstanceLock::Outcome::NoRuntimeFolder: return Outcome::Failed;
    case CInstanceLock::Outcome::Acquired: break;
    }
    // Holding the lock, any socket left under the name is a dead holder's.
    const QString path = QString::fromStdString(SocketPath(service));
    QLocalServer::removeServer(path);
    auto server = std::make_unique<QLocalServer>();
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(path)) {
        qWarning("DDE %s: cannot listen: %s", service.c_str(), qPrintable(server->errorString()));
        m->lock.Release();
        return Outcome::Failed;
    }
    m->server = server.release();
    m->service = service;
    QObject::connect(m->server, &QLocalServer::newConnection, m->server, [impl = m.get()] { impl->Accept(); });
    return Outcome::Registered;
}

void CDdeServer::UnregisterService() {
    if (!m->server) return;
    const std::string service = m->service;
    while (!m->convs.empty()) {
        const ConvId id = m->convs.begin()->first;
        m->Write(id, {FrameKind::Disconnect, {}});
        m->End(id, false);
    }
    m->server->close();
    // The server's children (sockets still closing) go with it.
    if (m->depth > 0)
        m->server->deleteLater();
    else
        delete m->server;
    m->server = nullptr;
    m->service.clear();
    m->lock.Release();
    m->handler.OnUnregister(service);
}

bool CDdeServer::IsRegistered() const { return m->server != nullptr; }

const std::string& CDdeServer::GetService() const { return m->service; }

void CDdeServer::PostAdvise(const std::string& topic, const std::string& item) {
    std::vector<std::pair<ConvId, std::string>> targets;
    auto same = m->byTopic.find(topic);
    if (same == m->byTopic.end()) return;
    for (const ConvId id : same->second)
        for (const std::string& link : m->Find(id)->links)
            if (SameName(link, item)) targets.emplace_back(id, link);
    for (const auto& [id, link] : targets) {
        const Impl::Conv* conv = m->Find(id);
        if (!conv) continue;  // ended by an earlier handler call
        const std::string convTopic = conv->topic;
        ++m->depth;
        std::optional<std::string> value = m->handler.OnAdviseRequest(id, convTopic, link);
        --m->depth;
        if (value) m->WriteBytes(id, EncodeFrame(FrameKind::Data, {link, kFormatText, *value}));
    }
}

}  // namespace dde

#include "DdeClient.h"

#include "DdeFrame.h"
#include "DdeServer.h"
#include "winmsg/Endpoint.h"

#include <QEventLoop>
#include <QLocalSocket>
#include <QTimer>

#include <deque>
#include <functional>
#include <optional>

namespace dde {

struct CDdeClient::Impl {
    QLocalSocket socket;
    CFrameReader reader;
    std::deque<CFrame> advises;
    std::optional<CFrame> reply;
    std::string reason;
    bool closed = true;

    void Pump() {
        const QByteArray bytes = socket.readAll();
        reader.Append(bytes.constData(), static_cast<size_t>(bytes.size()));
        CFrame frame;
        for (;;) {
            const CFrameReader::Result result = reader.Next(frame);
            if (result == CFrameReader::Result::NeedMore) return;
            if (result == CFrameReader::Result::Broken) {
                Close();
                return;
            }
            switch (frame.kind) {
            case FrameKind::Data: advises.push_back(frame); break;
            case FrameKind::Ack:
            case FrameKind::Nack: reply = frame; break;
            case FrameKind::Disconnect: Close(); return;
            default: Close(); return;  // client frames from a server: a broken peer
            }
        }
    }

    void Close() {
        closed = true;
        socket.abort();
    }

    // Runs the event loop until done() holds, the conversation ends or the time is up (a
    // negative time waits without end).
    bool WaitFor(const std::function<bool()>& done, int timeoutMs) {
        Pump();
        if (done() || closed) return done();
        QEventLoop loop;
        QTimer timer;
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
        QObject::connect(&socket, &QLocalSocket::readyRead, &loop, [&] {
            Pump();
            if (done() || closed) loop.quit();
        });
        QObject::connect(&socket, &QLocalSocket::disconnected, &loop, [&] {
            Pump();
            closed = true;
            loop.quit();
        });
        if (timeoutMs >= 0) timer.start(timeoutMs);
        loop.exec();
        return done();
    }

    Result Exchange(const CFrame& frame, int timeoutMs, CFrame* answer = nullptr) {
        if (closed) return Result::Closed;
        reply.reset();
        socket.write(QByteArray::fromStdString(EncodeFrame(frame)));
        if (!WaitFor([this] { return reply.has_value(); }, timeoutMs))
            return closed ? Result::Closed : Result::TimedOut;
        if (reply->kind == FrameKind::Nack) {
            reason = reply->Field(0);
            return Result::Refused;
        }
        if (answer) *answer = *reply;
        return Result::Ok;
    }
};

CDdeClient::CDdeClient() : m(std::make_unique<Impl>()) {}

CDdeClient::~CDdeClient() { Disconnect(); }

CDdeClient::Result CDdeClient::Connect(const std::string& service, const std::string& topic, int timeoutMs) {
    Disconnect();
    const std::string path = CDdeServer::SocketPath(service);
    if (path.empty()) return Result::NoService;
    m->socket.connectToServer(QString::fromStdString(path));
    if (m->socket.state() != QLocalSocket::ConnectedState && !m->socket.waitForConnected(std::max(timeoutMs, 0)))
        return m->socket.error() == QLocalSocket::SocketTimeoutError ? Result::TimedOut : Result::NoService;
    // Only a server of our own user may hear our topics and give us values.
    if (!winmsg::CEndpoint::SameUser(m->socket)) {
        m->socket.abort();
        return Result::Refused;
    }
    m->closed = false;
    return m->Exchange({FrameKind::Connect, {kProtocolVersion, service, topic}}, timeoutMs);
}

CDdeClient::Result CDdeClient::StartAdvise(const std::string& item, int timeoutMs, const std::string& format) {
    return m->Exchange({FrameKind::AdviseStart, {item, format}}, timeoutMs);
}

CDdeClient::Result CDdeClient::StopAdvise(const std::string& item, int timeoutMs, const std::string& format) {
    return m->Exchange({FrameKind::AdviseStop, {item, format}}, timeoutMs);
}

CDdeClient::Result CDdeClient::Request(const std::string& item, std::string& value, int timeoutMs,
                                       const std::string& format) {
    CFrame answer;
    const Result result = m->Exchange({FrameKind::Request, {item, format}}, timeoutMs, &answer);
    if (result == Result::Ok) value = answer.Field(2);
    return result;
}

CDdeClient::Result CDdeClient::NextAdvise(std::string& item, std::string& value, int timeoutMs) {
    if (!m->WaitFor([this] { return !m->advises.empty(); }, timeoutMs))
        return m->closed ? Result::Closed : Result::TimedOut;
    item = m->advises.front().Field(0);
    value = m->advises.front().Field(2);
    m->advises.pop_front();
    return Result::Ok;
}

const std::string& CDdeClient::GetReason() const { return m->reason; }

void CDdeClient::Disconnect() {
    if (!m->closed) {
        m->socket.write(QByteArray::fromStdString(EncodeFrame({FrameKind::Disconnect, {}})));
        m->socket.flush();
    }
    m->closed = true;
    m->socket.abort();
    m->reader = CFrameReader();
    m->advises.clear();
    m->reply.reset();
}

}  // namespace dde

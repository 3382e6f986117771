#include "FileServer.h"

#include "BrokerErrors.h"
#include "FrameStream.h"
#include "ServedTree.h"
#include "ZelCommon/FileBytes.h"

#include <QList>
#include <QTcpSocket>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

constexpr uint32_t kFileTr = 30001;

bool HasTag(const ServerPacketHeader& header) {
    static const char tag[ServerPacketHeader::kUserIdSize + 4] = "qzvtk";
    uint8_t bytes[ServerPacketHeader::kSize];
    header.Write(bytes);
    return std::memcmp(bytes + ServerPacketHeader::kUserId, tag, sizeof(tag)) == 0;
}

} // namespace

CFileServer::CFileServer(const CServedTree& tree, size_t segmentSize)
    : m_tree(tree), m_segmentSize(segmentSize) {
    QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] { Accept(); });
}

uint16_t CFileServer::Listen() {
    return m_server.listen(QHostAddress::LocalHost, 0) ? m_server.serverPort() : 0;
}

void CFileServer::Accept() {
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        auto stream = std::make_shared<CFrameStream>(true);
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, stream] {
            QByteArray bytes = socket->readAll();
            stream->Append(bytes.constData(), size_t(bytes.size()));
            CRequestFrame frame;
            for (;;) {
                CFrameStream::Status status = stream->Next(frame);
                if (status == CFrameStream::Status::NeedMore) return;
                if (status == CFrameStream::Status::Bad || !HasTag(frame.header)) {
                    std::fprintf(stderr, "file: bad frame, connection closed\n");
                    socket->abort();
                    return;
                }
                CReplyHeader reply;
                std::string body;
                if (frame.header.trNumber == kFileTr)
                    body = Answer(frame.body, reply.errorCode);
                else
                    reply.errorCode = BROKER_UNKNOWN_TR;
                std::string out = MakeReplyFrames(frame.header, reply, body, 0).front();
                if (frame.viaHttp) out = WrapHttpReply(out);
                socket->write(out.data(), qint64(out.size()));
            }
        });
    }
}

std::string CFileServer::Answer(const std::string& body, uint32_t& errorCode) const {
    QList<QByteArray> parts = QByteArray::fromStdString(body).split('\x01');
    bool numeric = false;
    const qlonglong segment = parts.size() == 3 ? parts[1].toLongLong(&numeric) : -1;
    if (!numeric || segment < 0 || !parts[2].isEmpty()) {
        errorCode = BROKER_BAD_REQUEST;
        return {};
    }
    const std::string key = parts[0].toStdString();
    std::string path, bytes;
    if (!m_tree.Resolve(key, path) || !CFileBytes::Read(path, bytes)) {
        errorCode = BROKER_NO_SUCH_FILE;
        return {};
    }
    const size_t at = segment <= qlonglong(bytes.size()) ? size_t(segment) * m_segmentSize : bytes.size() + 1;
    if (at > bytes.size() || (at == bytes.size() && segment > 0)) {
        errorCode = BROKER_BAD_REQUEST;
        return {};
    }
    const size_t length = std::min(m_segmentSize, bytes.size() - at);
    const bool more = at + length < bytes.size();
    return key + '\x01' + std::to_string(segment) + '\x01' + (more ? "1" : "0") + '\x01' +
           std::to_string(bytes.size()) + '\x01' + bytes.substr(at, length) + '\0';
}

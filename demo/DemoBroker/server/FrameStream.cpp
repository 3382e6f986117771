#include "FrameStream.h"

#include "Pelion/frames/ServerPacket.h"

#include <QByteArray>
#include <QList>

#include <algorithm>
#include <cstring>

namespace {
constexpr size_t kPrefix = ServerPacketHeader::kLengthSize + ServerPacketHeader::kSize;
// A request head longer than this is no client of ours.
constexpr size_t kMaxHead = 8192;
} // namespace

CFrameStream::Status CFrameStream::TakeFrame(size_t at, size_t available, CRequestFrame& frame,
                                             size_t& used) {
    if (available < ServerPacketHeader::kLengthSize) return Status::NeedMore;
    uint32_t bodyLength = 0;
    if (!CServerPacket::ReadBodyLength(reinterpret_cast<const uint8_t*>(m_buffer.data() + at), bodyLength))
        return Status::Bad;
    used = kPrefix + bodyLength;
    if (available < used) return Status::NeedMore;
    const uint8_t* header =
        reinterpret_cast<const uint8_t*>(m_buffer.data() + at + ServerPacketHeader::kLengthSize);
    ServerPacketHeader::Read(header, ServerPacketHeader::kSize, frame.header);
    frame.body.assign(m_buffer, at + kPrefix, bodyLength);
    return Status::Frame;
}

CFrameStream::Status CFrameStream::Next(CRequestFrame& frame) {
    if (m_buffer.empty()) return Status::NeedMore;
    size_t used = 0;
    if (m_buffer[0] != 'P') {
        Status status = TakeFrame(0, m_buffer.size(), frame, used);
        if (status == Status::Frame) {
            frame.viaHttp = false;
            m_buffer.erase(0, used);
        }
        return status;
    }
    if (!m_allowHttp) return Status::Bad;
    size_t headEnd = m_buffer.find("\r\n\r\n");
    if (headEnd == std::string::npos) return m_buffer.size() > kMaxHead ? Status::Bad : Status::NeedMore;
    QList<QByteArray> lines = QByteArray::fromStdString(m_buffer.substr(0, headEnd)).split('\n');
    if (!lines.first().startsWith("POST ")) return Status::Bad;
    long long contentLength = -1;
    for (const QByteArray& line : lines) {
        qsizetype colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed().toLower() == "content-length") {
            bool ok = false;
            contentLength = line.mid(colon + 1).trimmed().toLongLong(&ok);
            if (!ok) return Status::Bad;
        }
    }
    const size_t bodyAt = headEnd + 4;
    if (contentLength < static_cast<long long>(kPrefix) ||
        contentLength > static_cast<long long>(kPrefix + CServerPacket::kMaxBodyLength))
        return Status::Bad;
    if (m_buffer.size() - bodyAt < size_t(contentLength)) return Status::NeedMore;
    Status status = TakeFrame(bodyAt, size_t(contentLength), frame, used);
    // The content is exactly one frame.
    if (status != Status::Frame || used != size_t(contentLength)) return Status::Bad;
    frame.viaHttp = true;
    m_buffer.erase(0, bodyAt + used);
    return status;
}

ServerPacketHeader ReplyFrameHeader(const ServerPacketHeader& request, const CReplyHeader& reply) {
    ServerPacketHeader header;
    header.encrypted = reply.encrypted;
    header.compressed = reply.compressed;
    header.uncompressedLength = reply.uncompressedLength;
    header.trNumber = request.trNumber;
    header.requesterWindow = request.requesterWindow;
    header.decryptedLength = reply.decryptedLength;
    header.sequence = request.sequence;
    header.requestKey = request.requestKey;
    header.errorCode = reply.errorCode;
    std::memcpy(header.userId, reply.userId.data(), std::min(reply.userId.size(), sizeof header.userId));
    return header;
}

std::vector<std::string> MakeReplyFrames(const ServerPacketHeader& request, const CReplyHeader& reply,
                                         const std::string& body, size_t segmentSize) {
    ServerPacketHeader header = ReplyFrameHeader(request, reply);
    std::vector<std::string> frames;
    size_t at = 0;
    do {
        size_t length = segmentSize ? std::min(segmentSize, body.size() - at) : body.size() - at;
        header.moreSegments = at + length < body.size() ? 1 : 0;
        std::string frame(kPrefix, '\0');
        zel::wire::PutBE(reinterpret_cast<uint8_t*>(frame.data()), uint32_t(length));
        header.Write(reinterpret_cast<uint8_t*>(frame.data() + ServerPacketHeader::kLengthSize));
        frame.append(body, at, length);
        frames.push_back(std::move(frame));
        at += length;
    } while (at < body.size());
    return frames;
}

std::string WrapHttpReply(const std::string& frame) {
    return "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nConnection: "
           "keep-alive\r\nContent-Length: " +
           std::to_string(frame.size()) + "\r\n\r\n" + frame;
}

#pragma once
// The frames a client sends to the broker's servers, cut out of the bytes of one connection: a
// 4-byte body length, the 44-byte header and the body, or (file server) the same frame as the
// content of an HTTP POST. Each request is told apart by its first byte: a frame's length never
// begins with "P". Anything else that does not parse is a bad stream, and the server closes
// that connection.

#include "ServerPacketHeader.h"

#include <string>
#include <vector>

struct CRequestFrame {
    ServerPacketHeader header;
    std::string body;
    bool viaHttp = false;
};

class CFrameStream {
public:
    enum class Status { NeedMore, Frame, Bad };

    explicit CFrameStream(bool allowHttp) : m_allowHttp(allowHttp) {}
    void Append(const char* data, size_t length) { m_buffer.append(data, length); }
    Status Next(CRequestFrame& frame);
    // Whether bytes wait that Next has not taken (a frame, or part of one).
    bool HasBytes() const { return !m_buffer.empty(); }

private:
    Status TakeFrame(size_t at, size_t available, CRequestFrame& frame, size_t& used);

    bool m_allowHttp;
    std::string m_buffer;
};

// The reply frames of one request: the request's TR, requester window, sequence and request key
// echoed, the body cut into segments of at most segmentSize bytes (0: one frame) with the
// more-segments flag on every one but the last. Every segment carries the same header, so that
// the joined reply keeps the lengths of the whole body.
struct CReplyHeader {
    uint32_t errorCode = 0;
    uint8_t encrypted = 0;
    uint8_t compressed = 0;
    uint32_t uncompressedLength = 0;
    uint32_t decryptedLength = 0;
    // The user-id field, at most its 12 bytes (the file server's challenge); zeros when empty.
    std::string userId;
};
// The header every frame of the reply carries, but for the more-segments flag.
ServerPacketHeader ReplyFrameHeader(const ServerPacketHeader& request, const CReplyHeader& reply);
std::vector<std::string> MakeReplyFrames(const ServerPacketHeader& request, const CReplyHeader& reply,
                                         const std::string& body, size_t segmentSize);
// The HTTP reply that carries a frame (keep-alive, with its Content-Length).
std::string WrapHttpReply(const std::string& frame);

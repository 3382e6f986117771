#pragma once
// The frames of a DDE conversation on a local socket (docs/dde.md). A frame is a big-endian u32
// length of its body, then the body: a u8 kind and its fields, each a big-endian u32 length and
// that many bytes of UTF-8 text. Every frame a client sends except DISCONNECT is answered, in
// order, by one ACK or NACK; DATA frames carry advise values and come unasked.

#include "dde/DdeApi.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace dde {

enum class FrameKind : uint8_t {
    Connect = 1,     // version, service, topic
    AdviseStart = 2, // item, format
    AdviseStop = 3,  // item, format
    Request = 4,     // item, format; its ACK carries item, format, value
    Data = 5,        // item, format, value
    Ack = 6,
    Nack = 7,        // reason
    Disconnect = 8,
};

constexpr const char* kProtocolVersion = "1";
constexpr const char* kFormatText = "TEXT";
// A body larger than this ends the connection that sent it.
constexpr uint32_t kMaxFrameBody = 64u << 10;
// Services, topics and items are DDE names: at most 255 bytes.
constexpr size_t kMaxNameBytes = 255;

struct ZEL_DDE_API CFrame {
    FrameKind kind = FrameKind::Ack;
    std::vector<std::string> fields;

    const std::string& Field(size_t index) const;
};

ZEL_DDE_API std::string EncodeFrame(const CFrame& frame);
// The same without a CFrame: advise values go out at quote rate.
ZEL_DDE_API std::string EncodeFrame(FrameKind kind, std::initializer_list<std::string_view> fields);

// Splits a byte stream into frames.
class ZEL_DDE_API CFrameReader {
public:
    enum class Result { NeedMore, Frame, Broken };

    void Append(const char* data, size_t size) { m_buffer.append(data, size); }
    // Broken: a body over the limit, an unknown kind or a field running past its body; the
    // stream cannot be trusted any further.
    Result Next(CFrame& frame);

private:
    std::string m_buffer;
    size_t m_offset = 0;
};

}  // namespace dde

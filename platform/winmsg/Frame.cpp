#include "Frame.h"


namespace winmsg {

namespace {

void Put(std::string& out, uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out += static_cast<char>(value >> (8 * i));
}

uint64_t Get(const char* p, int bytes) {
    uint64_t value = 0;
    for (int i = 0; i < bytes; ++i)
        value |= static_cast<uint64_t>(static_cast<uint8_t>(p[i])) << (8 * i);
    return value;
}

bool KnownKind(uint8_t kind) { return kind >= 1 && kind <= 5; }

}  // namespace

void AppendFrameHeader(std::string& out, FrameKind kind, uint32_t seq, uint32_t target, uint32_t message,
                       uint64_t wParam, int64_t lParam, uint32_t length) {
    Put(out, length, 4);
    Put(out, static_cast<uint8_t>(kind), 4);
    Put(out, seq, 4);
    Put(out, target, 4);
    Put(out, message, 4);
    Put(out, 0, 4);
    Put(out, wParam, 8);
    Put(out, static_cast<uint64_t>(lParam), 8);
}

void AppendFrame(std::string& out, FrameKind kind, uint32_t seq, uint32_t target, uint32_t message, uint64_t wParam,
                 int64_t lParam, std::string_view data) {
    out.reserve(out.size() + kFrameHeader + data.size());
    AppendFrameHeader(out, kind, seq, target, message, wParam, lParam, static_cast<uint32_t>(data.size()));
    out.append(data);
}

void CFrameReader::Append(const char* bytes, size_t count) {
    if (m_offset > 0 && m_offset >= m_buffer.size() / 2) {
        m_buffer.erase(0, m_offset);
        m_offset = 0;
    }
    m_buffer.append(bytes, count);
}

uint64_t CFrameReader::NextFrameBytes() const {
    if (Buffered() < kFrameHeader)
        return 0;
    return kFrameHeader + Get(m_buffer.data() + m_offset, 4);
}

bool CFrameReader::Next(CFrame& frame) {
    if (m_broken || m_buffer.size() - m_offset < kFrameHeader)
        return false;
    const char* p = m_buffer.data() + m_offset;
    uint64_t length = Get(p, 4);
    uint8_t kind = static_cast<uint8_t>(p[4]);
    if (length > kMaxFrameBytes || !KnownKind(kind)) {
        m_broken = true;
        return false;
    }
    if (m_buffer.size() - m_offset < kFrameHeader + length)
        return false;
    frame.kind = static_cast<FrameKind>(kind);
    frame.seq = static_cast<uint32_t>(Get(p + 8, 4));
    frame.target = static_cast<uint32_t>(Get(p + 12, 4));
    frame.message = static_cast<uint32_t>(Get(p + 16, 4));
    frame.wParam = Get(p + 24, 8);
    frame.lParam = static_cast<int64_t>(Get(p + 32, 8));
    frame.data.assign(p + kFrameHeader, length);
    m_offset += kFrameHeader + length;
    // Nothing left behind it: a large frame's bytes now live in the frame alone, not also in a
    // buffer kept for the next one.
    if (m_offset == m_buffer.size()) {
        if (m_buffer.capacity() > kKeptBufferBytes)
            std::string().swap(m_buffer);
        m_buffer.clear();
        m_offset = 0;
    }
    return true;
}

}  // namespace winmsg

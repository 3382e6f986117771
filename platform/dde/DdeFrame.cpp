#include "DdeFrame.h"

namespace dde {

namespace {

void PutU32(std::string& out, uint32_t value) {
    out += static_cast<char>(value >> 24);
    out += static_cast<char>(value >> 16);
    out += static_cast<char>(value >> 8);
    out += static_cast<char>(value);
}

uint32_t GetU32(const char* p) {
    auto b = reinterpret_cast<const unsigned char*>(p);
    return (uint32_t{b[0]} << 24) | (uint32_t{b[1]} << 16) | (uint32_t{b[2]} << 8) | b[3];
}

bool KnownKind(uint8_t kind) {
    return kind >= static_cast<uint8_t>(FrameKind::Connect) && kind <= static_cast<uint8_t>(FrameKind::Disconnect);
}

template <class Fields>
std::string Encode(FrameKind kind, const Fields& fields) {
    size_t bodySize = 1;
    for (const auto& field : fields) bodySize += 4 + field.size();
    std::string out;
    out.reserve(4 + bodySize);
    PutU32(out, static_cast<uint32_t>(bodySize));
    out += static_cast<char>(kind);
    for (const auto& field : fields) {
        PutU32(out, static_cast<uint32_t>(field.size()));
        out += field;
    }
    return out;
}

}  // namespace

const std::string& CFrame::Field(size_t index) const {
    static const std::string empty;
    return index < fields.size() ? fields[index] : empty;
}

std::string EncodeFrame(const CFrame& frame) { return Encode(frame.kind, frame.fields); }

std::string EncodeFrame(FrameKind kind, std::initializer_list<std::string_view> fields) { return Encode(kind, fields); }

CFrameReader::Result CFrameReader::Next(CFrame& frame) {
    const size_t available = m_buffer.size() - m_offset;
    if (available < 4)
        return Result::NeedMore;
    const uint32_t length = GetU32(m_buffer.data() + m_offset);
    if (length == 0 || length > kMaxFrameBody)
        return Result::Broken;
    if (available - 4 < length)
        return Result::NeedMore;
    const char* body = m_buffer.data() + m_offset + 4;
    if (!KnownKind(static_cast<uint8_t>(body[0])))
        return Result::Broken;
    frame.kind = static_cast<FrameKind>(body[0]);
    frame.fields.clear();
    for (size_t at = 1; at < length;) {
        if (length - at < 4)
            return Result::Broken;
        const uint32_t size = GetU32(body + at);
        at += 4;
        if (size > length - at)
            return Result::Broken;
        frame.fields.emplace_back(body + at, size);
        at += size;
    }
    m_offset += 4 + length;
    // Drop what was read once it is most of the buffer, so a long conversation does not keep it.
    if (m_offset > 4096 && m_offset * 2 > m_buffer.size()) {
        m_buffer.erase(0, m_offset);
        m_offset = 0;
    }
    return Result::Frame;
}

}  // namespace dde

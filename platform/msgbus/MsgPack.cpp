#include "msgbus/MsgPack.h"

#include <bit>
#include <cstring>

const char* MsgPackErrorText(MsgPackError error) {
    switch (error) {
    case MsgPackError::None:
        return "ok";
    case MsgPackError::Invalid:
        return "invalid";
    case MsgPackError::Unsupported:
        return "unsupported";
    case MsgPackError::Type:
        return "type";
    case MsgPackError::TooBig:
        return "too big";
    }
    return "?";
}

CMsgPackReader::CMsgPackReader(const void* data, size_t length)
    : m_pos(static_cast<const char*>(data)), m_end(static_cast<const char*>(data) + length) {
    if (!data) m_pos = m_end = nullptr;
}

void CMsgPackReader::Flag(MsgPackError error) {
    if (m_error == MsgPackError::None) m_error = error;
}

// Inline, so that they are hidden and the calls in this file need not go through the symbol table.
inline bool CMsgPackReader::Need(size_t n) {
    if (m_error != MsgPackError::None) return false;
    if (static_cast<size_t>(m_end - m_pos) < n) {
        Flag(MsgPackError::Invalid);
        return false;
    }
    return true;
}

inline uint64_t CMsgPackReader::BigEndian(size_t n) {
    uint64_t value = 0;
    for (size_t k = 0; k < n; ++k)
        value = (value << 8) | static_cast<uint8_t>(m_pos[k]);
    m_pos += n;
    return value;
}

MsgPackTag CMsgPackReader::ReadLongTag() {
    MsgPackTag tag;
    if (!Need(1)) return tag;
    const uint8_t lead = static_cast<uint8_t>(*m_pos++);
    auto sized = [&](MsgPackType type, size_t width) {
        if (!Need(width)) return MsgPackTag{};
        tag.type = type;
        tag.length = static_cast<uint32_t>(BigEndian(width));
        return tag;
    };
    auto number = [&](size_t width, bool isSigned) {
        if (!Need(width)) return MsgPackTag{};
        const uint64_t raw = BigEndian(width);
        int64_t value = static_cast<int64_t>(raw);
        if (isSigned && width < 8) {
            const unsigned shift = 64 - 8 * width;
            value = static_cast<int64_t>(raw << shift) >> shift;
        }
        if (isSigned && value < 0) {
            tag.type = MsgPackType::Int;
            tag.i = value;
        } else {
            tag.type = MsgPackType::Uint;
            tag.u = isSigned ? static_cast<uint64_t>(value) : raw;
        }
        return tag;
    };

    switch (lead) {
    case 0xc0:
        return tag;
    case 0xc2:
    case 0xc3:
        tag.type = MsgPackType::Bool;
        tag.b = lead == 0xc3;
        return tag;
    case 0xc4:
        return sized(MsgPackType::Bin, 1);
    case 0xc5:
        return sized(MsgPackType::Bin, 2);
    case 0xc6:
        return sized(MsgPackType::Bin, 4);
    case 0xca:
        if (!Need(4)) return MsgPackTag{};
        tag.type = MsgPackType::Float;
        tag.d = std::bit_cast<float>(static_cast<uint32_t>(BigEndian(4)));
        return tag;
    case 0xcb:
        if (!Need(8)) return MsgPackTag{};
        tag.type = MsgPackType::Double;
        tag.d = std::bit_cast<double>(BigEndian(8));
        return tag;
    case 0xcc:
        return number(1, false);
    case 0xcd:
        return number(2, false);
    case 0xce:
        return number(4, false);
    case 0xcf:
        return number(8, false);
    case 0xd0:
        return number(1, true);
    case 0xd1:
        return number(2, true);
    case 0xd2:
        return number(4, true);
    case 0xd3:
        return number(8, true);
    case 0xd9:
        return sized(MsgPackType::Str, 1);
    case 0xda:
        return sized(MsgPackType::Str, 2);
    case 0xdb:
        return sized(MsgPackType::Str, 4);
    case 0xdc:
        return sized(MsgPackType::Array, 2);
    case 0xdd:
        return sized(MsgPackType::Array, 4);
    case 0xde:
        return sized(MsgPackType::Map, 2);
    case 0xdf:
        return sized(MsgPackType::Map, 4);
    case 0xc7:
    case 0xc8:
    case 0xc9:
    case 0xd4:
    case 0xd5:
    case 0xd6:
    case 0xd7:
    case 0xd8:
        Flag(MsgPackError::Unsupported);
        return MsgPackTag{};
    default:
        Flag(MsgPackError::Invalid);
        return MsgPackTag{}; // 0xc1
    }
}

std::string_view CMsgPackReader::ReadBytes(uint32_t length) {
    if (!Need(length)) return {};
    std::string_view bytes(m_pos, length);
    m_pos += length;
    return bytes;
}

bool CMsgPackReader::CopyLongText(uint32_t length, char* dest, size_t size) {
    if (size == 0) return false;
    dest[0] = '\0';
    std::string_view text = ReadBytes(length);
    if (m_error != MsgPackError::None) return false;
    if (text.size() > size - 1) {
        Flag(MsgPackError::TooBig);
        return false;
    }
    if (text.find('\0') != std::string_view::npos) {
        Flag(MsgPackError::Type);
        return false;
    }
    std::memcpy(dest, text.data(), text.size());
    dest[text.size()] = '\0';
    return true;
}

void CMsgPackReader::Skip() {
    // Counted rather than recursive, so a hostile nesting depth cannot exhaust the stack.
    uint64_t pending = 1;
    while (pending > 0 && m_error == MsgPackError::None) {
        --pending;
        const MsgPackTag tag = ReadTag();
        switch (tag.type) {
        case MsgPackType::Str:
        case MsgPackType::Bin:
            ReadBytes(tag.length);
            break;
        case MsgPackType::Array:
            pending += tag.length;
            break;
        case MsgPackType::Map:
            pending += 2ull * tag.length;
            break;
        default:
            break;
        }
    }
}

CMsgPackWriter::CMsgPackWriter(void* buffer, size_t capacity)
    : m_buffer(static_cast<char*>(buffer)), m_capacity(buffer ? capacity : 0) {}

CMsgPackWriter::CMsgPackWriter(std::string& out) : m_out(&out) {}

size_t CMsgPackWriter::Size() const {
    return m_out ? m_out->size() : m_size;
}

void CMsgPackWriter::Put(const void* bytes, size_t n) {
    PutHeader(bytes, n, nullptr, 0);
}

// Header and data go in together or not at all.
void CMsgPackWriter::PutHeader(const void* header, size_t n, const void* data, size_t length) {
    if (m_error != MsgPackError::None) return;
    if (m_countOnly) {
        m_size += n + length;
        return;
    }
    if (m_out) {
        m_out->append(static_cast<const char*>(header), n);
        if (length) m_out->append(static_cast<const char*>(data), length);
        return;
    }
    if (m_capacity - m_size < n || m_capacity - m_size - n < length) {
        m_error = MsgPackError::TooBig;
        return;
    }
    if (n) std::memcpy(m_buffer + m_size, header, n);
    if (length) std::memcpy(m_buffer + m_size + n, data, length);
    m_size += n + length;
}

void CMsgPackWriter::PutHeader(uint8_t lead, uint64_t value, size_t width, std::string_view data) {
    char bytes[9];
    bytes[0] = static_cast<char>(lead);
    for (size_t k = 0; k < width; ++k)
        bytes[1 + k] = static_cast<char>(value >> (8 * (width - 1 - k)));
    PutHeader(bytes, 1 + width, data.data(), data.size());
}

void CMsgPackWriter::WriteNil() {
    PutHeader(0xc0, 0, 0);
}
void CMsgPackWriter::WriteBool(bool value) {
    PutHeader(value ? 0xc3 : 0xc2, 0, 0);
}

void CMsgPackWriter::WriteInt(int64_t value) {
    if (value >= 0) return WriteUint(static_cast<uint64_t>(value));
    if (value >= -32) return PutHeader(static_cast<uint8_t>(value), 0, 0);
    if (value >= INT8_MIN) return PutHeader(0xd0, static_cast<uint64_t>(value), 1);
    if (value >= INT16_MIN) return PutHeader(0xd1, static_cast<uint64_t>(value), 2);
    if (value >= INT32_MIN) return PutHeader(0xd2, static_cast<uint64_t>(value), 4);
    PutHeader(0xd3, static_cast<uint64_t>(value), 8);
}

void CMsgPackWriter::WriteUint(uint64_t value) {
    if (value <= 0x7f) return PutHeader(static_cast<uint8_t>(value), 0, 0);
    if (value <= UINT8_MAX) return PutHeader(0xcc, value, 1);
    if (value <= UINT16_MAX) return PutHeader(0xcd, value, 2);
    if (value <= UINT32_MAX) return PutHeader(0xce, value, 4);
    PutHeader(0xcf, value, 8);
}

void CMsgPackWriter::WriteDouble(double value) {
    PutHeader(0xcb, std::bit_cast<uint64_t>(value), 8);
}

void CMsgPackWriter::WriteStr(std::string_view text) {
    const uint64_t n = text.size();
    if (n <= 31)
        PutHeader(static_cast<uint8_t>(0xa0 | n), 0, 0, text);
    else if (n <= UINT8_MAX)
        PutHeader(0xd9, n, 1, text);
    else if (n <= UINT16_MAX)
        PutHeader(0xda, n, 2, text);
    else
        PutHeader(0xdb, n, 4, text);
}

void CMsgPackWriter::WriteBin(std::string_view bytes) {
    const uint64_t n = bytes.size();
    if (n <= UINT8_MAX)
        PutHeader(0xc4, n, 1, bytes);
    else if (n <= UINT16_MAX)
        PutHeader(0xc5, n, 2, bytes);
    else
        PutHeader(0xc6, n, 4, bytes);
}

void CMsgPackWriter::StartArray(uint32_t count) {
    if (count <= 15)
        PutHeader(static_cast<uint8_t>(0x90 | count), 0, 0);
    else if (count <= UINT16_MAX)
        PutHeader(0xdc, count, 2);
    else
        PutHeader(0xdd, count, 4);
}

void CMsgPackWriter::StartMap(uint32_t count) {
    if (count <= 15)
        PutHeader(static_cast<uint8_t>(0x80 | count), 0, 0);
    else if (count <= UINT16_MAX)
        PutHeader(0xde, count, 2);
    else
        PutHeader(0xdf, count, 4);
}

void CMsgPackWriter::WriteRaw(std::string_view bytes) {
    Put(bytes.data(), bytes.size());
}

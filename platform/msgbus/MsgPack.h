#pragma once
// The tree's one MessagePack reader and writer. The reader works in place over a buffer it does
// not own and keeps the first error it meets: from then on every element reads as nil, so a
// decoder can walk a damaged payload without checking each step. The writer fills a caller-sized
// buffer, or a growing string, and likewise keeps its first error.

#include "msgbus/MsgBusExport.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

enum class MsgPackError : uint8_t {
    None,
    Invalid,     // data ends inside an element, or the reserved byte 0xc1
    Unsupported, // an extension type
    Type,        // an element of another kind than expected, or text with a NUL for a C string
    TooBig,      // text or data longer than its destination
};

ZEL_MSGBUS_API const char* MsgPackErrorText(MsgPackError error);

enum class MsgPackType : uint8_t { Nil, Bool, Int, Uint, Float, Double, Str, Bin, Array, Map };

// One element header. Int holds negative integers only; non-negative ones are Uint. For Str and
// Bin, length is the byte count of the data that follows; for Array and Map the element count.
struct MsgPackTag {
    MsgPackType type = MsgPackType::Nil;
    bool b = false;
    int64_t i = 0;
    uint64_t u = 0;
    double d = 0;
    uint32_t length = 0;

    bool IsInteger() const { return type == MsgPackType::Int || type == MsgPackType::Uint; }
};

class ZEL_MSGBUS_API CMsgPackReader {
public:
    CMsgPackReader(const void* data, size_t length);

    // The next element's header; nil once the reader is in error. The one-byte headers (small
    // integers, short texts, small arrays and maps), most of a payload, are read here inline.
    MsgPackTag ReadTag() {
        if (m_error != MsgPackError::None || m_pos == m_end) return ReadLongTag();
        const auto lead = static_cast<uint8_t>(*m_pos);
        MsgPackTag tag;
        if (lead <= 0x7f) {
            tag.type = MsgPackType::Uint;
            tag.u = lead;
        } else if (lead >= 0xe0) {
            tag.type = MsgPackType::Int;
            tag.i = static_cast<int8_t>(lead);
        } else if ((lead & 0xe0) == 0xa0) {
            tag.type = MsgPackType::Str;
            tag.length = lead & 0x1f;
        } else if ((lead & 0xe0) == 0x80) {
            tag.type = (lead & 0x10) ? MsgPackType::Array : MsgPackType::Map;
            tag.length = lead & 0x0f;
        } else {
            return ReadLongTag();
        }
        ++m_pos;
        return tag;
    }
    // The data bytes of a Str or Bin whose tag was just read, in place; empty in error.
    std::string_view ReadBytes(uint32_t length);
    // Bounded copy of a Str's data into a C-string buffer of size bytes: longer than size - 1 is
    // "too big", a NUL inside is "type"; on either the destination becomes empty text. A short
    // text that fits, most texts of a payload, is copied here inline.
    [[gnu::always_inline]] bool CopyText(uint32_t length, char* dest, size_t size) {
        if (m_error != MsgPackError::None || length >= size || length > 31 ||
            length > static_cast<size_t>(m_end - m_pos) || !CopyShort(dest, m_pos, length))
            return CopyLongText(length, dest, size);
        dest[length] = '\0';
        m_pos += length;
        return true;
    }
    // Skips one whole element, with everything nested in it.
    void Skip();

    MsgPackError Error() const { return m_error; }
    void Flag(MsgPackError error);
    size_t Remaining() const { return m_end - m_pos; }
    const char* Position() const { return m_pos; }

private:
    // The headers of more than one byte; nil at the end of the data or in error.
    MsgPackTag ReadLongTag();
    // CopyText's every case: long texts, and the errors.
    bool CopyLongText(uint32_t length, char* dest, size_t size);
    // Copies n bytes, n below 32, that hold no NUL: in a few fixed-size moves that overlap,
    // rather than a call and a byte-by-byte search. False, with nothing written, on a NUL.
    [[gnu::always_inline]] static bool CopyShort(char* to, const char* from, size_t n) {
        // Each word tested on its own: a vector test of all four stalled on the words' stores.
        const auto nul = [](uint64_t v) { return (v - 0x0101010101010101u) & ~v & 0x8080808080808080u; };
        if (n >= 16) {
            uint64_t a, b, c, d;
            std::memcpy(&a, from, 8);
            std::memcpy(&b, from + 8, 8);
            std::memcpy(&c, from + n - 16, 8);
            std::memcpy(&d, from + n - 8, 8);
            if (nul(a) | nul(b) | nul(c) | nul(d)) return false;
            std::memcpy(to, &a, 8);
            std::memcpy(to + 8, &b, 8);
            std::memcpy(to + n - 16, &c, 8);
            std::memcpy(to + n - 8, &d, 8);
        } else if (n >= 8) {
            uint64_t a, b;
            std::memcpy(&a, from, 8);
            std::memcpy(&b, from + n - 8, 8);
            if (nul(a) | nul(b)) return false;
            std::memcpy(to, &a, 8);
            std::memcpy(to + n - 8, &b, 8);
        } else if (n >= 4) {
            uint32_t a, b;
            std::memcpy(&a, from, 4);
            std::memcpy(&b, from + n - 4, 4);
            if (((a - 0x01010101u) & ~a & 0x80808080u) | ((b - 0x01010101u) & ~b & 0x80808080u)) return false;
            std::memcpy(to, &a, 4);
            std::memcpy(to + n - 4, &b, 4);
        } else if (n > 0) {
            const char first = from[0], middle = from[n / 2], last = from[n - 1];
            if (first == '\0' || middle == '\0' || last == '\0') return false;
            to[0] = first;
            to[n / 2] = middle;
            to[n - 1] = last;
        }
        return true;
    }
    bool Need(size_t n);
    uint64_t BigEndian(size_t n);

    const char* m_pos;
    const char* m_end;
    MsgPackError m_error = MsgPackError::None;
};

class ZEL_MSGBUS_API CMsgPackWriter {
public:
    // Writes into buffer[0, capacity); a write that does not fit is "too big" and writes nothing.
    CMsgPackWriter(void* buffer, size_t capacity);
    // Appends to a string that grows as needed.
    explicit CMsgPackWriter(std::string& out);
    // Only counts the bytes it would write.
    CMsgPackWriter() : m_countOnly(true) {}

    void WriteNil();
    void WriteBool(bool value);
    void WriteInt(int64_t value);
    void WriteUint(uint64_t value);
    void WriteDouble(double value);
    void WriteStr(std::string_view text);
    void WriteBin(std::string_view bytes);
    void StartArray(uint32_t count);
    void StartMap(uint32_t count);
    // Bytes that already are whole MessagePack elements.
    void WriteRaw(std::string_view bytes);

    MsgPackError Error() const { return m_error; }
    size_t Size() const;

private:
    void Put(const void* bytes, size_t n);
    void PutHeader(const void* header, size_t n, const void* data, size_t length);
    void PutHeader(uint8_t lead, uint64_t value, size_t width, std::string_view data = {});

    char* m_buffer = nullptr;
    size_t m_capacity = 0;
    size_t m_size = 0;
    std::string* m_out = nullptr;
    bool m_countOnly = false;
    MsgPackError m_error = MsgPackError::None;
};

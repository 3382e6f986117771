#pragma once
// The TLV layer under every structure: identifier and length octets read with bounds checks,
// written in their minimal form, and decode failures recorded in OpenSSL's error queue.

#include <cstddef>
#include <cstdint>

namespace ulmar::der {

struct Header {
    uint8_t first = 0;     // the first identifier octet
    uint8_t tagClass = 0;  // 0x00, 0x40, 0x80 or 0xC0
    bool constructed = false;
    uint32_t number = 0;   // the tag number, high-tag-number form read
    bool indefinite = false;
    size_t headerLength = 0;
    size_t length = 0;     // of the content; 0 when indefinite
};

// A window onto input bytes; `base` is where the whole decode began (for the error offset).
class Reader {
public:
    Reader(const unsigned char* base, const unsigned char* begin, const unsigned char* end)
        : m_base(base), m_at(begin), m_end(end) {}

    bool AtEnd() const { return m_at >= m_end; }
    const unsigned char* At() const { return m_at; }
    size_t Left() const { return static_cast<size_t>(m_end - m_at); }
    // Reads the header at the cursor without moving; false when there is none or it is
    // malformed (nothing is recorded: a missing OPTIONAL field is no error).
    bool Peek(Header& header) const;
    void Skip(size_t count) { m_at += count; }
    // The window of a definite content of `length` bytes at the cursor; the cursor moves past it.
    Reader Take(size_t length);
    // Two zero octets at the cursor, consumed.
    bool TakeEndOfContents();
    // Records a failure at the cursor's offset under the ASN.1 library; returns false.
    bool Fail(int reason) const;

private:
    const unsigned char* m_base;
    const unsigned char* m_at;
    const unsigned char* m_end;
};

// Octets of the identifier: class and constructed bit in `classBits`, any tag number.
size_t IdentifierLength(uint32_t number);
size_t LengthLength(size_t length);
// Writes the header at *cursor (when a cursor is given) and returns its length.
size_t WriteHeader(uint8_t classBits, uint32_t number, size_t length, unsigned char** cursor);

} // namespace ulmar::der

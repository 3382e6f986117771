/*
 * Reads and writes the identifier and length octets on which the engine builds every element.
 * Reading takes two steps: Peek validates the header and checks that a definite content fits the
 * window, then the caller skips the header and takes the content. Skip and Take check nothing
 * themselves and rely on that order. Writing uses the same function to measure and to write,
 * depending on whether it gets a cursor.
 */
#include "Der.h"

#include <openssl/asn1err.h>
#include <openssl/err.h>

namespace ulmar::der {

bool Reader::Peek(Header& header) const {
    const unsigned char* p = m_at;
    if (p >= m_end)
        return false;
    header = Header{};
    header.first = *p++;
    header.tagClass = header.first & 0xC0;
    header.constructed = (header.first & 0x20) != 0;
    header.number = header.first & 0x1F;
    if (header.number == 0x1F) {
        // Base-128 digits, most significant first; at most four, without a leading zero digit.
        uint32_t number = 0;
        for (int digits = 0;; ++digits) {
            if (p >= m_end || digits == 4 || (digits == 0 && *p == 0x80))
                return false;
            // Seven bits per octet: 0x87 0x04 gives 7 * 128 + 4 = 900.
            number = (number << 7) | (*p & 0x7F);
            if (!(*p++ & 0x80))
                break;
        }
        // Numbers below 31 must use the one-octet form.
        if (number < 0x1F)
            return false;
        header.number = number;
    }
    if (p >= m_end)
        return false;
    const uint8_t first = *p++;
    if (first < 0x80) {
        header.length = first;
    } else if (first == 0x80) {
        if (!header.constructed)
            return false;
        header.indefinite = true;
    } else {
        const int count = first & 0x7F;
        // At most four length octets are accepted. They need not be minimal: 0x81 0x05 reads as 5.
        if (count > 4 || m_end - p < count)
            return false;
        size_t length = 0;
        for (int i = 0; i < count; ++i)
            length = (length << 8) | *p++;
        header.length = length;
    }
    header.headerLength = static_cast<size_t>(p - m_at);
    // This is the check that lets callers pass header.length to Take.
    return header.indefinite || header.length <= static_cast<size_t>(m_end - p);
}

// The inner window keeps the same base, so its failures still report offsets from the start of the
// whole decode.
Reader Reader::Take(size_t length) {
    Reader inner(m_base, m_at, m_at + length);
    m_at += length;
    return inner;
}

bool Reader::TakeEndOfContents() {
    if (Left() < 2 || m_at[0] != 0 || m_at[1] != 0)
        return false;
    m_at += 2;
    return true;
}

bool Reader::Fail(int reason) const {
    ERR_raise_data(ERR_LIB_ASN1, reason, "offset=%ld", static_cast<long>(m_at - m_base));
    return false;
}

size_t IdentifierLength(uint32_t number) {
    if (number < 0x1F)
        return 1;
    size_t digits = 1;
    for (uint32_t rest = number >> 7; rest; rest >>= 7)
        ++digits;
    return 1 + digits;
}

// For 300 (0x012C) the result is 3: the count octet and two length octets.
size_t LengthLength(size_t length) {
    if (length < 0x80)
        return 1;
    size_t count = 1;
    for (size_t rest = length >> 8; rest; rest >>= 8)
        ++count;
    return 1 + count;
}

size_t WriteHeader(uint8_t classBits, uint32_t number, size_t length, unsigned char** cursor) {
    const size_t idLength = IdentifierLength(number);
    const size_t total = idLength + LengthLength(length);
    if (!cursor)
        return total;
    unsigned char* p = *cursor;
    if (number < 0x1F) {
        *p++ = static_cast<unsigned char>(classBits | number);
    } else {
        *p++ = static_cast<unsigned char>(classBits | 0x1F);
        // The high bit marks every digit but the last. Number 900 has idLength 3 and is written as
        // 0x87 0x04 after the first octet.
        for (size_t digit = idLength - 1; digit-- > 0;)
            *p++ = static_cast<unsigned char>(((number >> (7 * digit)) & 0x7F) | (digit ? 0x80 : 0));
    }
    if (length < 0x80) {
        *p++ = static_cast<unsigned char>(length);
    } else {
        const size_t count = LengthLength(length) - 1;
        *p++ = static_cast<unsigned char>(0x80 | count);
        // Most significant octet first: 300 becomes 0x82 0x01 0x2C.
        for (size_t i = count; i-- > 0;)
            *p++ = static_cast<unsigned char>(length >> (8 * i));
    }
    *cursor = p;
    return total;
}

} // namespace ulmar::der

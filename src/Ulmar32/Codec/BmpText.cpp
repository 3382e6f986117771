// Local text and BMPString. The code page is Big5 (950) through glibc's iconv: the toolkit
// links none of the application's text helpers. The lead bytes 0xFA to 0xFE are the toolkit's
// own user-defined characters, 157 per lead byte from U+F000.

#include "Fill.h"

#include <openssl/asn1.h>

#include <iconv.h>

#include <cstring>
#include <string>

namespace ulmar::der {
namespace {

// The first code point of the toolkit's own block: both directions compute this range
// arithmetically and never pass it to iconv.
constexpr unsigned kUserBase = 0xF000;
constexpr unsigned kUserLast = kUserBase + 5 * 157 - 1; // 0xFE 0xFE is U+F310

// Owns one iconv descriptor for one direction. iconv_open reports failure as -1 cast to its handle
// type, so with that value Convert returns false and the destructor closes nothing.
class Converter {
public:
    Converter(const char* to, const char* from) : m_cd(iconv_open(to, from)) {}
    ~Converter() {
        if (m_cd != reinterpret_cast<iconv_t>(-1))
            iconv_close(m_cd);
    }
    // A copy would close the same descriptor twice.
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;
    // One character; false when the code page has no form for it.
    bool Convert(const unsigned char* in, size_t inLength, unsigned char* out, size_t& outLength) {
        if (m_cd == reinterpret_cast<iconv_t>(-1))
            return false;
        // Returns the descriptor to its initial state, so a failed or incomplete character cannot
        // affect the next one.
        iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        char* source = const_cast<char*>(reinterpret_cast<const char*>(in));
        char* target = reinterpret_cast<char*>(out);
        // outLength comes in as the room and goes out as the bytes written; a failure leaves it
        // unchanged.
        size_t left = outLength;
        if (iconv(m_cd, &source, &inLength, &target, &left) == static_cast<size_t>(-1) || inLength != 0)
            return false;
        outLength -= left;
        return true;
    }

private:
    iconv_t m_cd;
};

} // namespace

int LocalToBmp(ASN1_STRING* bmp, const char* text, int length) {
    if (!bmp)
        return 0;
    const auto* in = reinterpret_cast<const unsigned char*>(text ? text : "");
    const size_t count = length < 0 ? std::char_traits<char>::length(text ? text : "") : static_cast<size_t>(length);
    std::string out;
    Converter toWide("UTF-16BE", "CP950");
    for (size_t i = 0; i < count; ++i) {
        const unsigned lead = in[i];
        if (lead < 0x80) {
            out += '\0';
            out += static_cast<char>(lead);
            continue;
        }
        if (i + 1 == count)
            break; // a lone lead byte at the end
        const unsigned trail = in[++i];
        unsigned character = '?';
        if (lead >= 0xFA) {
            // Trail bytes run from 0x40 to 0x7E (63 values) and from 0xA1 to 0xFE (94); the two
            // offsets join them into 0 to 156. For 0xFB 0xA1 this gives 0xF000 + 157 + 63 =
            // U+F0DC.
            character = kUserBase + (lead - 0xFA) * 157 + (trail < 0xA1 ? trail - 0x40 : trail - 0x62);
        } else {
            unsigned char wide[4];
            size_t wideLength = sizeof wide;
            // A result that is not exactly one 16-bit unit cannot be stored as one BMPString
            // character and stays '?'.
            if (toWide.Convert(in + i - 1, 2, wide, wideLength) && wideLength == 2)
                character = (wide[0] << 8) | wide[1];
        }
        out += static_cast<char>((character >> 8) & 0xFF);
        out += static_cast<char>(character & 0xFF);
    }
    // The length is passed explicitly because the high byte of every ASCII character is zero.
    return ASN1_STRING_set(bmp, out.data(), static_cast<int>(out.size())) == 1 ? 1 : 0;
}

int BmpToLocal(const ASN1_STRING* bmp, char* buffer, int capacity) {
    if (!buffer)
        return 0;
    const unsigned char* data = bmp ? ASN1_STRING_get0_data(bmp) : nullptr;
    const size_t bytes = bmp ? static_cast<size_t>(ASN1_STRING_length(bmp)) : 0;
    const size_t room = capacity < 0 ? bytes : static_cast<size_t>(capacity);
    // Without room for the terminator the buffer is left untouched.
    if (room == 0)
        return 0;
    Converter toLocal("CP950", "UTF-16BE");
    size_t used = 0;
    // Stepping by whole units ignores an odd last byte.
    for (size_t i = 0; i + 1 < bytes; i += 2) {
        const unsigned character = (data[i] << 8) | data[i + 1];
        unsigned char local[4];
        size_t localLength = 0;
        if (character < 0x80) {
            local[localLength++] = static_cast<unsigned char>(character);
        } else if (character < 0x100) {
            // U+0080 to U+00FF is dropped without leaving a '?'.
            continue;
        } else if (character >= kUserBase && character <= kUserLast) {
            // The inverse of the sum in LocalToBmp: U+F0DC gives k = 220 and r = 63, hence 0xFB
            // 0xA1.
            const unsigned k = character - kUserBase, r = k % 157;
            local[localLength++] = static_cast<unsigned char>(0xFA + k / 157);
            local[localLength++] = static_cast<unsigned char>(r < 63 ? 0x40 + r : 0x62 + r);
        } else {
            localLength = sizeof local;
            // Each unit is converted alone, so a surrogate pair ends up as two '?'.
            if (!toLocal.Convert(data + i, 2, local, localLength)) {
                local[0] = '?';
                localLength = 1;
            }
        }
        // Keeps one byte for the terminator and stops before a character that does not fit whole,
        // so a two-byte character is never split.
        if (used + localLength + 1 > room)
            break;
        std::memcpy(buffer + used, local, localLength);
        used += localLength;
    }
    buffer[used] = '\0';
    return static_cast<int>(used);
}

} // namespace ulmar::der

#include "FgxFormat.h"

#include "Zlib.h"

namespace {

constexpr std::string_view kMagic("ZFGX", 4);

bool IsBlank(char16_t c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

bool CFgxFormat::IsFgx(std::string_view bytes) { return bytes.substr(0, kMagic.size()) == kMagic; }

bool CFgxFormat::LooksLikeXml(std::string_view bytes) {
    auto byte = [&](size_t i) { return static_cast<unsigned char>(bytes[i]); };
    if (bytes.size() >= 2 && ((byte(0) == 0xFF && byte(1) == 0xFE) || (byte(0) == 0xFE && byte(1) == 0xFF))) {
        bool little = byte(0) == 0xFF;
        for (size_t i = 2; i + 1 < bytes.size(); i += 2) {
            char16_t unit = little ? static_cast<char16_t>(byte(i) | byte(i + 1) << 8)
                                   : static_cast<char16_t>(byte(i) << 8 | byte(i + 1));
            if (!IsBlank(unit))
                return unit == u'<';
        }
        return false;
    }
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF")
        bytes.remove_prefix(3);
    size_t first = bytes.find_first_not_of(" \t\r\n");
    return first != std::string_view::npos && bytes[first] == '<';
}

bool CFgxFormat::Pack(std::string_view xml, uint32_t version, std::string& fgx) {
    std::string deflated;
    if (!CZlib::Deflate(xml, deflated))
        return false;
    fgx.assign(kMagic);
    for (int shift = 0; shift < 32; shift += 8)
        fgx.push_back(static_cast<char>(version >> shift & 0xFF));
    fgx += deflated;
    return true;
}

bool CFgxFormat::Unpack(std::string_view fgx, std::string& xml, uint32_t* version, size_t limit) {
    if (fgx.size() < kHeaderSize || !IsFgx(fgx))
        return false;
    if (version) {
        *version = 0;
        for (int i = 0; i < 4; ++i)
            *version |= static_cast<uint32_t>(static_cast<unsigned char>(fgx[4 + i])) << (8 * i);
    }
    return CZlib::Inflate(fgx.substr(kHeaderSize), xml, limit);
}

#pragma once
// Conversions between the DOM's UTF-8 and engine text, with a fast path for ASCII.

#include "ZelCommon/UtilLib.h"

#include <string>
#include <string_view>

namespace zel::xml {

inline bool IsAscii(std::string_view s) {
    for (char c : s)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

inline std::string ToEngine(const char* utf8) {
    if (!utf8)
        return {};
    std::string_view s(utf8);
    return IsAscii(s) ? std::string(s) : CUtilLib::UTF8toANSI(s);
}

inline std::string ToDom(std::string_view big5) {
    return IsAscii(big5) ? std::string(big5) : CUtilLib::ANSItoUTF8(big5);
}

}  // namespace zel::xml

#pragma once
// Names and values are UTF-8 on the wire and Big5 inside. Most are plain ASCII, the same in
// both, and values go out at quote rate: those are passed on without a conversion.

#include "ZelCommon/UtilLib.h"

#include <algorithm>
#include <string>

namespace zeldde {

inline bool IsAscii(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

inline std::string ToWire(const std::string& big5) { return IsAscii(big5) ? big5 : CUtilLib::ANSItoUTF8(big5); }

inline std::string FromWire(const std::string& utf8) { return IsAscii(utf8) ? utf8 : CUtilLib::UTF8toANSI(utf8); }

}  // namespace zeldde

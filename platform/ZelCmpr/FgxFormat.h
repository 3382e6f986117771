#pragma once
// The .fgx file format: the 4 bytes "ZFGX", the version number as 32 bits little-endian at
// bytes 4 to 7, then the XML text as one zlib stream.

#include "ZelCommon/files/FileBytes.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

class CFgxFormat {
public:
    static constexpr size_t kHeaderSize = 8;
    // Text of one form file, packed or plain: a file that holds or unpacks to more is refused.
    static constexpr size_t kFormLimit = CFileBytes::kFormLimit;

    // True when the bytes begin with the magic ("ZFGX" can never begin a zlib stream or XML text).
    static bool IsFgx(std::string_view bytes);
    // True when the bytes are XML text: after an optional byte-order mark and white space, "<".
    static bool LooksLikeXml(std::string_view bytes);

    static bool Pack(std::string_view xml, uint32_t version, std::string& fgx);
    // The XML text and version of .fgx bytes, the text at most limit bytes long.
    static bool Unpack(std::string_view fgx, std::string& xml, uint32_t* version, size_t limit);
};

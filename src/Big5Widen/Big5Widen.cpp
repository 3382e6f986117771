/*
 * Walks a Big5 string character by character and widens each to UTF-16 until the text or the
 * output's capacity ends.
 */
#include "Big5Widen/Big5Widen.h"

#include "ZelCommon/UtilLib.h"

#include <cstring>
#include <string_view>

int Big5Widen(char16_t* output, int capacity, const char* input) {
    if (!output || !input || capacity <= 0)
        return 0;
    int count = 0;
    const auto* p = reinterpret_cast<const unsigned char*>(input);
    while (*p) {
        // Single bytes, also 0x80 and 0xFF, which start no two-byte character, widen by value.
        bool twoByte = *p >= 0x81 && *p <= 0xFE;
        // A lead byte right before the NUL ends the text; stepping two bytes would jump over the
        // terminator.
        if (twoByte && p[1] == 0)
            break;
        std::u16string units = twoByte ? CUtilLib::ANSItoUTF16(std::string_view(reinterpret_cast<const char*>(p), 2))
                                       : std::u16string(1, static_cast<char16_t>(*p));
        // A character is written whole or not at all.
        if (count + static_cast<int>(units.size()) > capacity)
            break;
        std::memcpy(output + count, units.data(), units.size() * sizeof(char16_t));
        count += static_cast<int>(units.size());
        p += twoByte ? 2 : 1;
    }
    return count;
}

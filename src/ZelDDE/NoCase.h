#pragma once
// Names of the DDE server's files and links compare without regard to ASCII case. Names are
// Big5: the second byte of a two-byte character is compared exactly, never case-folded.

#include <cctype>
#include <string_view>

inline bool EqualNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        const auto x = static_cast<unsigned char>(a[i]);
        const auto y = static_cast<unsigned char>(b[i]);
        if (x >= 0x81 && x <= 0xFE && i + 1 < a.size()) {
            if (x != y || a[i + 1] != b[i + 1]) return false;
            ++i;
        } else if (std::toupper(x) != std::toupper(y)) {
            return false;
        }
    }
    return true;
}

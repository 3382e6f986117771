#include "CaSettings/SignatureEscape.h"

#include <cctype>

std::string EscapeSignature(std::string_view signature) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(signature.size() * 3);
    for (const char c : signature) {
        const auto byte = static_cast<unsigned char>(c);
        if (std::isalnum(byte)) {
            out += c;
        } else if (std::isspace(byte)) {
            out += '+';
        } else {
            out += '%';
            out += kHex[byte >> 4];
            out += kHex[byte & 0xF];
        }
    }
    return out;
}

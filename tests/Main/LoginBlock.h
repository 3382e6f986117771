#pragma once
// Builds login blocks and account replies byte by byte, as the communications process sends them.

#include <cstdio>
#include <string>

namespace loginblock {

inline std::string Pad(const std::string& text, size_t width) {
    std::string field = text.substr(0, width);
    field.resize(width, ' ');
    return field;
}

inline std::string Num(long value, int width) {
    char text[32];
    std::snprintf(text, sizeof text, "%0*ld", width, value);
    return text;
}

// The 155 fixed bytes.
inline std::string Fixed(const std::string& userId, char kind, const std::string& rights0 = "00000000") {
    std::string block = Pad(userId, 10) + Pad("field2", 16) + Pad("field3", 10) + Pad("Name", 40) + "5" +
                        "220" + "N" + "1" + "1" + "0" + "1" + "Y" + "888" + "999" + Pad("10.0.0.1", 15) +
                        Pad("10.0.0.2", 15) + rights0 + "0000000A" + "00000000" + "FFFFFFFF" + kind;
    return block;
}

// A kind-1 account record; userType50 leaves out the bank account and the two flags.
inline std::string Kind1Account(const std::string& key, const std::string& owner, const std::string& account,
                                bool userType50 = false) {
    std::string rec =
        Pad(key, 16) + "01" + Pad(owner, 10) + "S" + "1234567" + account + Pad("Acc " + account, 40);
    if (!userType50) rec += Pad("BANK", 16);
    rec += "YNY";
    if (!userType50) rec += "AB";
    return rec + "D";
}

inline std::string Kind2Account(const std::string& key, const std::string& owner,
                                const std::string& account) {
    return Pad(key, 16) + "02" + Pad(owner, 10) + "F" + "7654321" + account + Pad("Name", 40) +
           Pad("BANK", 16) + "YNYD";
}

inline std::string CertEntry(const std::string& owner, char flag) {
    return std::string(55, 'x') + Pad(owner, 10) + flag;
}

// A list part: length text, then the 4-character count and the records.
inline std::string List(int lengthWidth, const std::string& records, int count) {
    std::string body = Num(count, 4) + records;
    return Num(static_cast<long>(body.size()), lengthWidth) + body;
}

} // namespace loginblock

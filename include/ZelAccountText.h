#pragma once
// The two texts every account is known by in the account combo and the account picker: the
// account code ("%s%-7s%s" of the market letter, the branch trimmed of blanks and the account
// number), which screens and scripts carry, and the account label (branch, number and name joined
// by "-"), which the user sees. Texts are engine text (Big5).

#include "ZelUserInfo.h"

#include <string>

namespace zel {

inline std::string TrimBlanks(const std::string& text) {
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// A branch longer than seven characters stands uncut.
inline std::string AccountCode(const std::string& market, const std::string& branch, const std::string& number) {
    std::string trimmed = TrimBlanks(branch);
    if (trimmed.size() < 7) trimmed.append(7 - trimmed.size(), ' ');
    return market + trimmed + number;
}

inline std::string AccountLabel(const std::string& branch, const std::string& number, const std::string& name) {
    return TrimBlanks(branch) + "-" + number + "-" + name;
}

inline std::string AccountCode(const ZelAccInfo& info) {
    return AccountCode(info[ZelAccInfo::Market], info[ZelAccInfo::BrokerID], info[ZelAccInfo::AccntNum]);
}

inline std::string AccountLabel(const ZelAccInfo& info) {
    return AccountLabel(info[ZelAccInfo::BrokerID], info[ZelAccInfo::AccntNum], info[ZelAccInfo::AccntName]);
}

} // namespace zel

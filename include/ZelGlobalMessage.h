#pragma once
// UM_GLOBAL_MESSAGE: sent to the main window, which hands it to every form of the current
// virtual screen (IZelForm::RunGlobalMessage). The target ("<control type>.<message>", for
// example "ZelCodeComboCtrl.SETTOP") and the value text travel as the message's bytes: the
// target, one NUL, the value.

#include <cstdint>
#include <string>
#include <string_view>

constexpr uint32_t UM_GLOBAL_MESSAGE = 2040;

namespace zel {

inline std::string PackGlobalMessage(std::string_view target, std::string_view value) {
    std::string data(target);
    data.push_back('\0');
    data.append(value);
    return data;
}

// False when the bytes hold no separator (not a global message).
inline bool UnpackGlobalMessage(std::string_view data, std::string& target, std::string& value) {
    const size_t nul = data.find('\0');
    if (nul == std::string_view::npos) return false;
    target.assign(data.substr(0, nul));
    value.assign(data.substr(nul + 1));
    return true;
}

} // namespace zel

#pragma once
// The windows of this process, as the endpoint delivers to them.

#include "WinMsg.h"

#include <optional>

namespace winmsg {
// Calls the window's handler on the calling (UI) thread; nothing when there is no such window.
std::optional<int64_t> DeliverLocal(zel::HWND target, const CMsg& msg);
bool LocalExists(zel::HWND target);
}  // namespace winmsg

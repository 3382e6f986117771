#pragma once
// The windows of this process, as the endpoint delivers to them.

#include "WinMsg.h"
#include "winmsg/WinMsgApi.h"

#include <optional>

namespace winmsg {
// Calls the window's handler on the calling (UI) thread; nothing when there is no such window.
ZEL_WINMSG_API std::optional<int64_t> DeliverLocal(zel::HWND target, const CMsg& msg);
ZEL_WINMSG_API bool LocalExists(zel::HWND target);
}  // namespace winmsg

#pragma once
// Messages the test peer understands.

#include "winmsg/WinMsg.h"

#include <cstddef>

namespace peer {
constexpr uint32_t UM_SLOW = zel::WM_USER + 1;    // sent, wParam = caller: notice to the caller, then 42
constexpr uint32_t UM_SEQ = zel::WM_USER + 2;     // posted, lParam = sequence number, kPostBytes bytes
constexpr uint32_t UM_REPORT = zel::WM_USER + 3;  // sent: how many UM_SEQ came in order
constexpr uint32_t UM_CALL_BACK = zel::WM_USER + 4; // posted, wParam = caller: a notice sent to the caller
constexpr uint32_t UM_RECORD = zel::WM_USER + 5;  // sent: the reply holds the copy-data the window took
constexpr uint32_t kNoticeId = 7;
constexpr size_t kPostBytes = 1024;
}  // namespace peer

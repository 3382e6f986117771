#pragma once
// The answer of a message box closed by its user rather than by a button.

#include "ZelCommon/ZelCommonApi.h"

#include <cstdint>

namespace zel {
// A box of these buttons (PromptFlags) closed with Escape or its close box answers as the
// platform's box does: Cancel where there is one, else No, else OK for a box of OK alone; a box
// with none of those (Abort, Retry, Ignore) refuses Escape and, dismissed, answers Cancel.
ZEL_COMMON_API int EscapeAnswer(uint32_t flags);
} // namespace zel

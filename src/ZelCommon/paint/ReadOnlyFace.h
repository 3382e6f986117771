#pragma once
// A read-only edit shows the window face behind its text, as platform edits do: a field that
// takes no typing must not look like one that does.

#include "ZelCommon/ZelCommonApi.h"

class QWidget;

namespace zel {

// The edit's background: the window face while read-only, the edit's own base otherwise.
ZEL_COMMON_API void ShowReadOnlyFace(QWidget& edit, bool readOnly);

} // namespace zel

#pragma once
// The selection of lists and trees (the application palette's highlight) reads: the highlighted
// text on the highlight at kReadableContrast or more. Programs call Install once the application
// object exists.

#include "ZelCommon/ZelCommonApi.h"

namespace zel {

// Darkens (or lightens) the highlight of the active and inactive palettes as far as its text needs.
ZEL_COMMON_API void InstallReadableSelection();

} // namespace zel

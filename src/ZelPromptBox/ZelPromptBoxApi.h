#pragma once
// What other deliverables call of ZelPromptBox: the library builds with hidden symbols.

#include "ZelExport.h"

#define ZEL_PROMPTBOX_API ZEL_EXPORT

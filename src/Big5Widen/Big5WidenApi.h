#pragma once
// What other deliverables call of Big5Widen: the library builds with hidden symbols.

#include "ZelExport.h"

#define ZEL_BIG5WIDEN_API ZEL_EXPORT

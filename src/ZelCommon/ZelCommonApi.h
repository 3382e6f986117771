#pragma once
// What other deliverables call of ZelCommon: the library builds with hidden symbols.

#include "ZelExport.h"

#define ZEL_COMMON_API ZEL_EXPORT

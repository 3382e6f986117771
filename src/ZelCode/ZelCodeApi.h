#pragma once
// What other deliverables call of ZelCode: the library builds with hidden symbols.

#include "ZelExport.h"

#define ZEL_CODE_API ZEL_EXPORT

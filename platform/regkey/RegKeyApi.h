#pragma once
// What other deliverables call of regkey (ZelRegKey): the library builds with hidden symbols.

#include "ZelExport.h"

#define ZEL_REGKEY_API ZEL_EXPORT

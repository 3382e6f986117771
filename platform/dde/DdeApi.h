#pragma once
// What other deliverables call of the DDE layer (ZelDde): the library builds with hidden symbols.

#include "ZelExport.h"

#define ZEL_DDE_API ZEL_EXPORT

#pragma once
// What other deliverables call of ZelGrid: the library builds with hidden symbols.

#include "ZelExport.h"

#define ZEL_GRID_API ZEL_EXPORT

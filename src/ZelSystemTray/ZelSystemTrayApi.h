#pragma once
// What other deliverables call of ZelSystemTray: the library builds with hidden symbols.

#include "ZelExport.h"

#define ZEL_SYSTEMTRAY_API ZEL_EXPORT

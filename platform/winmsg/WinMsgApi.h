#pragma once
// What other deliverables call of winmsg (ZelWinMsg): the library builds with hidden symbols.

#include "ZelExport.h"

#define ZEL_WINMSG_API ZEL_EXPORT

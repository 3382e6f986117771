#pragma once
// What other deliverables call of ZelCtrls: the library builds with hidden symbols.

#include "ZelExport.h"

#define ZEL_CTRLS_API ZEL_EXPORT

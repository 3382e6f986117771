#pragma once
// What other deliverables call of ZelMiscDlg: the library builds with hidden symbols.

#include "ZelExport.h"

#define ZEL_MISCDLG_API ZEL_EXPORT

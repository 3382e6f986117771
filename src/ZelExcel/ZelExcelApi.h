#pragma once
// What screens and tools call of ZelExcel: the library builds with hidden symbols.

#include "ZelExport.h"

#define ZEL_EXCEL_API ZEL_EXPORT

#pragma once
// What other deliverables call of MorrChart: the library builds with hidden symbols.

#include "ZelExport.h"

#define MORR_CHART_API ZEL_EXPORT

#pragma once
// What the analysis module exports to the script engine, the chart and the main program.
#include "ZelExport.h"

#define ZEL_ANAL_API ZEL_EXPORT

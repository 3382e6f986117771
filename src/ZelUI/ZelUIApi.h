#pragma once
// What other deliverables call of the UI shell library: it builds with hidden symbols.

#include "ZelExport.h"

#define ZEL_UI_API ZEL_EXPORT

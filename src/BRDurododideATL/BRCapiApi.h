#pragma once
// What other deliverables use of the signing component library: the library builds with hidden
// symbols.

#include "ZelExport.h"

#define ZEL_BRCAPI_API ZEL_EXPORT

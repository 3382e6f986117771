#pragma once
// What ZelReqMaker exports: the request generator and its record dialog, which the designer
// dialogs library constructs. The library builds with hidden symbols.

#include "ZelExport.h"

#define ZEL_REQMAKER_API ZEL_EXPORT

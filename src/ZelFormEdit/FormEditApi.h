#pragma once
// What ZelFormEdit exports: the editor form and the designer's frames (the designer program
// links the library for them) and the extern "C" factories the registry and the designer find
// by name.

#include "ZelExport.h"

#define ZEL_FORMEDIT_API ZEL_EXPORT

#pragma once
// What the script library exports: its factories, the interpreter's start and stop for the main
// program, and the calls through which the script API families and the tests reach it.
#include "ZelExport.h"

#define ZEL_SCRIPT_API ZEL_EXPORT

#pragma once
// Widens Big5 text to UTF-16 for drawing, with the installation's user-defined characters.

#include "Big5Widen/Big5WidenApi.h"

#include <cstdint>

extern "C" {
// Converts the NUL-terminated Big5 input into at most capacity UTF-16 units of output and
// returns the number written; no terminating NUL is written.
ZEL_BIG5WIDEN_API int Big5Widen(char16_t* output, int capacity, const char* input);
}

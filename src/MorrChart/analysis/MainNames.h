#pragma once
// The names of the functions that the interpreter's __main__ holds now, for editors that colour
// them as the formulas call them; the interpreter's headers stay inside the analysis code.

#include "MorrChart/MorrChartApi.h"

#include <string>
#include <vector>

namespace morr {

// Keys of __main__'s entries whose value is a Python function or a built-in function, in the
// dictionary's order, UTF-8; empty while the interpreter is not running.
MORR_CHART_API std::vector<std::string> MainFunctionNames();

} // namespace morr

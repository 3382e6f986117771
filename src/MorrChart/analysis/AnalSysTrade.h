#pragma once
// The analysis entry of the system-trade graph: the strategy's condition formulas over the
// graph's bars. Filed by name in the graph registry; declared here for programs that call it.

#include "MorrChart/MorrChartApi.h"

class CGraphBase;

extern "C" {
// Runs the formula of each sub-graph line into the output series of the same number; lines that
// are empty or on the side the order settings leave out get an empty series, and so does a
// line whose result is no series. 1 when every line was handled; 0 without lines or
// interpreter, or at the first formula that fails (reported once per definition; later lines
// keep their series, and the graph stays failed until its definition changes or it is
// explicitly recalculated).
MORR_CHART_API int Anal_SysTrade(CGraphBase* graph, int* argument);
}

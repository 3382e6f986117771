#pragma once
// The analysis entries that run Python: each indicator line's formula over the graph's bars.
// Filed by name in the graph registry; declared here for programs that call them directly.

#include "MorrChart/MorrChartApi.h"

class CGraphBase;

extern "C" {
// Runs one formula per sub-graph line (at most 20) into output series 0, 1, ... 1 when every
// line gave a series; 0 otherwise, and without an interpreter. A formula that fails clears all
// output series and is reported once per graph and definition; the graph then stays failed
// until its definition changes or it is explicitly recalculated.
MORR_CHART_API int Anal_Python(CGraphBase* graph, int* argument);
// Computes nothing and returns 1.
MORR_CHART_API int Anal_MA(CGraphBase* graph, int* argument);
}

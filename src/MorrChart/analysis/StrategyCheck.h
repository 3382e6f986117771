#pragma once
// The strategy editor's check of one formula: it runs the formula once, the way the system-trade
// graph will, but in a process of its own (Bin/ZelStrategyCheck) so that nothing it defines
// reaches the formulas of the charts, and for a limited time, as the editor waits for it.

#include "MorrChart/MorrChartApi.h"

#include <string>

class CSysTradeProp;

namespace morr {

struct StrategyCheck {
    bool ok = true;
    // The namespace could not take "from ZelAnalPy import *"; the formula did not run.
    bool importFailed = false;
    // What went wrong, with the traceback, UTF-8; empty when ok.
    std::string error;
};

// Runs the formula (engine text) with the strategy's arguments put in (MakeStrategyFormula) in a
// fresh namespace holding everything of ZelAnalPy and the five arguments by name. A formula
// still running limitMs milliseconds after the helper got ready is ended, whatever it is doing
// (also inside one long C call), and reported as a TimeoutError. Meanwhile the caller's event
// loop runs without user input. An empty formula is ok without running anything.
MORR_CHART_API StrategyCheck CheckStrategyFormula(const CSysTradeProp& strategy, const std::string& formula,
                                                  int limitMs = 2000);

} // namespace morr

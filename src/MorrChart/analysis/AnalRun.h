#pragma once
// What the Python analysis entries share about one run: the interpreter lock, the return of the
// lent series, the per-graph memory of failed and reported definitions, error reports and the
// copy of a result series. Included only by the analysis entries (it needs Python.h).

#include <Python.h>

#include "ZelScript/ZelScriptExports.h"

#include <memory>
#include <string>

class CGraphBase;

namespace morr {

// What an entry remembers of a graph between runs.
struct RunState {
    std::weak_ptr<int> alive;
    unsigned reCalcCount = 0;
    // The formula texts of the run that failed; set while the graph stays failed.
    bool failed = false;
    std::string failedDefinition;
    // The formula texts whose error was already shown.
    std::string reportedDefinition;
};

// The graph's state, and whether this run is an explicit recalculation (or the graph's first).
// States of destroyed graphs are dropped on the way.
RunState& StateOf(CGraphBase* graph, bool& explicitRun);

// The interpreter lock, held for Python the program runs for itself.
class CGilHold {
public:
    CGilHold() = default;
    CGilHold(const CGilHold&) = delete;
    CGilHold& operator=(const CGilHold&) = delete;

private:
    struct Lock {
        PyGILState_STATE state = PyGILState_Ensure();
        ~Lock() { PyGILState_Release(state); }
    } m_lock; // taken first, let go last
    zel::script::CProgramPythonRun m_ownRun;
};

// Formulas never see a data set between runs.
struct CSeriesReturn {
    ~CSeriesReturn();
};

// One run of a graph's formulas: holds the interpreter lock and takes the lent series back at
// its end. The formulas are the program's own Python, even when a script's call made the chart
// compute.
class CFormulaRun {
public:
    // Lends the graph's series and gives __main__'s dictionary (borrowed); null, with the output
    // series cleared, when __main__ is not ready. An explicit run retries a failed import first.
    PyObject* Start(CGraphBase* graph, bool explicitRun);

private:
    CGilHold m_gil;
    CSeriesReturn m_giveBack;
};

void ClearOutputs(CGraphBase* graph);
// The raised error goes to the error stream, then once per definition to the user: through the
// form's script engine when there is one, else as a message box of the formula and " 執行錯誤".
void ReportRunError(CGraphBase* graph, RunState& state, const std::string& definition, const std::string& formula);
// Output series k becomes the result's values, ZelAnal's positions without a value as the
// chart's empty value. False when the result is no series.
bool CopyResult(CGraphBase* graph, int k, PyObject* result);

} // namespace morr

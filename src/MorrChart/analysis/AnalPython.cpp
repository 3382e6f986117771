#include "MorrChart/analysis/AnalPython.h"

#include "IZelForm.h"
#include "IZelScript.h"
#include "MorrChart/analysis/FormulaText.h"
#include "MorrChart/analysis/PythonSetup.h"
#include "MorrChart/chart/MoChart.h"
#include "MorrChart/graphs/GraphBase.h"
#include "MorrChart/graphs/GraphRegistry.h"
#include "ZelAnal/ChartDataObj.h"
#include "ZelAnal/ZelAnalExports.h"
#include "ZelCommon/EnvMgr.h"
#include "ZelCommon/Prompt.h"
#include "ZelCommon/UtilLib.h"
#include "ZelScript/PyRef.h"

#include <algorithm>
#include <map>
#include <memory>

namespace morr {
namespace {

// What the entry remembers of a graph between runs.
struct RunState {
    std::weak_ptr<int> alive;
    unsigned reCalcCount = 0;
    // The formula texts of the run that failed; set while the graph stays failed.
    bool failed = false;
    std::string failedDefinition;
    // The formula texts whose error was already shown.
    std::string reportedDefinition;
};

std::map<const CGraphBase*, RunState>& States() {
    static std::map<const CGraphBase*, RunState> states;
    return states;
}

// The graph's state, and whether this run is an explicit recalculation (or the graph's first).
RunState& StateOf(CGraphBase* graph, bool& explicitRun) {
    auto& states = States();
    std::erase_if(states, [](const auto& entry) { return entry.second.alive.expired(); });
    auto [it, added] = states.try_emplace(graph);
    RunState& state = it->second;
    explicitRun = added || state.reCalcCount != graph->GetReCalcCount();
    if (added) state.alive = graph->GetAliveToken();
    state.reCalcCount = graph->GetReCalcCount();
    return state;
}

class CGilHold {
public:
    CGilHold() : m_state(PyGILState_Ensure()) {}
    ~CGilHold() { PyGILState_Release(m_state); }
    CGilHold(const CGilHold&) = delete;
    CGilHold& operator=(const CGilHold&) = delete;

private:
    PyGILState_STATE m_state;
};

// Formulas never see a data set between runs.
struct CSeriesReturn {
    ~CSeriesReturn() { ReturnPythonSeries(); }
};

void ClearOutputs(CGraphBase* graph) {
    for (int k = 0; k < CGraphBase::kGraphDataCount; ++k)
        graph->SetGraphData(k, {});
}

IZelScript* ScriptOf(CGraphBase* graph) {
    CMoChart* chart = graph->GetChart();
    IZelForm* form = chart ? chart->GetForm() : nullptr;
    return form ? form->GetFormScript() : nullptr;
}

// The raised error goes to the error stream, then once per definition to the user: through the
// form's script engine when there is one, else as a message box.
void ReportRunError(CGraphBase* graph, RunState& state, const std::string& definition,
                    const std::string& formula) {
    PyErr_Print();
    if (state.reportedDefinition == definition) return;
    state.reportedDefinition = definition;
    if (IZelScript* script = ScriptOf(graph))
        script->ReportRuntimeError();
    else
        CPrompt::Show(CUtilLib::UTF8toANSI(formula + " 執行錯誤"), {}, zel::MB_OK);
}

// Output series k becomes the result's values, ZelAnal's positions without a value as the
// chart's empty value. False when the result is no series.
bool CopyResult(CGraphBase* graph, int k, PyObject* result) {
    const double* values = nullptr;
    int size = 0, begin = 0;
    if (!ZelAnalReadSeries(result, &values, &size, &begin)) return false;
    std::vector<double> copy(values, values + size);
    std::fill(copy.begin(), copy.begin() + begin, CHART_EMPTY_VALUE);
    std::replace(copy.begin() + begin, copy.end(), zel::anal::kEmptyMark, CHART_EMPTY_VALUE);
    graph->SetGraphData(k, std::move(copy));
    return true;
}

} // namespace
} // namespace morr

using namespace morr;

extern "C" {
MORR_CHART_API int Anal_Python(CGraphBase* graph, int*) {
    if (!graph || !Py_IsInitialized()) return 0;
    const std::vector<CGraphLineProp>& lines = graph->GetPropData().m_arrGraphLine;
    if (lines.empty()) return 0;
    bool explicitRun = false;
    RunState& state = StateOf(graph, explicitRun);

    FormulaContext context;
    context.offlineDir = CEnvMgr::GetOfflineDataDir();
    context.hasRequest = graph->FindRequest() != nullptr;
    context.code = graph->GetCode();
    const size_t count = std::min<size_t>(lines.size(), CGraphBase::kGraphDataCount);
    std::vector<FormulaText> formulas;
    std::string definition;
    for (size_t i = 0; i < count; ++i) {
        formulas.push_back(MakeFormula(graph->GetPropData(), lines[i].m_strPython, context));
        definition += formulas.back().text + '\n' + formulas.back().error + '\0';
    }
    // A failed graph waits for a new definition or an explicit recalculation.
    if (state.failed && !explicitRun && state.failedDefinition == definition) return 0;

    CGilHold gil;
    if (explicitRun) RetryPythonImport();
    CSeriesReturn giveBack;
    if (!BindPythonSeries(graph)) {
        ClearOutputs(graph);
        return 0;
    }
    PyObject* dict = MainDict();
    CPyRef code(PyUnicode_FromString(PythonCode(graph).c_str()));
    if (!code || PyDict_SetItemString(dict, "_code_", code.Get()) < 0) PyErr_Clear();

    auto fail = [&](const std::string& formula) {
        ReportRunError(graph, state, definition, formula);
        ClearOutputs(graph);
        state.failed = true;
        state.failedDefinition = definition;
        return 0;
    };
    int result = 1;
    for (size_t i = 0; i < count; ++i) {
        const FormulaText& formula = formulas[i];
        // A line that leaves no result must not find the one before it.
        if (PyDict_DelItemString(dict, "_ret_val_") < 0) PyErr_Clear();
        if (!formula.error.empty()) {
            PyErr_SetString(PyExc_ValueError, formula.error.c_str());
            return fail(formula.text);
        }
        PyObject* compiled = CompiledFormula(formula.text);
        CPyRef run(compiled ? PyEval_EvalCode(compiled, dict, dict) : nullptr);
        if (!run) return fail(formula.text);
        PyObject* value = PyDict_GetItemString(dict, "_ret_val_");
        if (!value) {
            ClearOutputs(graph);
            return 0;
        }
        if (!CopyResult(graph, static_cast<int>(i), value)) {
            graph->SetGraphData(static_cast<int>(i), {});
            if (state.reportedDefinition != definition) {
                state.reportedDefinition = definition;
                CPrompt::Show(CUtilLib::UTF8toANSI("執行錯誤."), {}, zel::MB_OK);
            }
            result = 0;
        }
    }
    state.failed = false;
    if (result) state.reportedDefinition.clear();
    return result;
}

MORR_CHART_API int Anal_MA(CGraphBase*, int*) {
    return 1;
}
}

namespace {
const CAnalFuncFiler kPythonEntry("Anal_Python", &Anal_Python);
const CAnalFuncFiler kMaEntry("Anal_MA", &Anal_MA);
} // namespace

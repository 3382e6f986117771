#include "MorrChart/analysis/StrategyCheck.h"

#include "MorrChart/analysis/AnalRun.h"
#include "MorrChart/analysis/FormulaText.h"
#include "MorrChart/analysis/PythonSetup.h"
#include "ZelAnalData/ChartPropData.h"
#include "ZelAnalData/SysTradeProp.h"
#include "ZelCommon/UtilLib.h"
#include "ZelScript/PyRef.h"

#include <chrono>

namespace morr {
namespace {

using Clock = std::chrono::steady_clock;

// The check runs on the user-interface thread only, one at a time.
Clock::time_point g_deadline;
int g_limitMs = 0;

// Called by the interpreter on every call and line (a loop's jump back counts as a line): past
// the deadline the formula gets a TimeoutError wherever it stands, also inside an except block.
int StopAtDeadline(PyObject*, PyFrameObject*, int, PyObject*) {
    if (Clock::now() < g_deadline) return 0;
    PyErr_Format(PyExc_TimeoutError, "the formula ran longer than %d ms and was stopped", g_limitMs);
    return -1;
}

// The raised error as the interpreter prints it, traceback first; clears it.
std::string TakeErrorText() {
    PyObject* type = nullptr;
    PyObject* value = nullptr;
    PyObject* traceback = nullptr;
    PyErr_Fetch(&type, &value, &traceback);
    PyErr_NormalizeException(&type, &value, &traceback);
    CPyRef typeRef(type), valueRef(value), tracebackRef(traceback);
    if (value && traceback) PyException_SetTraceback(value, traceback);
    CPyRef module(PyImport_ImportModule("traceback"));
    CPyRef lines(module ? PyObject_CallMethod(module.Get(), "format_exception", "OOO", type ? type : Py_None,
                                              value ? value : Py_None, traceback ? traceback : Py_None)
                        : nullptr);
    CPyRef empty(PyUnicode_FromString(""));
    CPyRef joined(lines && empty ? PyUnicode_Join(empty.Get(), lines.Get()) : nullptr);
    const char* text = joined ? PyUnicode_AsUTF8(joined.Get()) : nullptr;
    if (text) return text;
    PyErr_Clear();
    CPyRef shown(value ? PyObject_Str(value) : nullptr);
    const char* fallback = shown ? PyUnicode_AsUTF8(shown.Get()) : nullptr;
    PyErr_Clear();
    return fallback ? fallback : "unknown error";
}

std::string WithoutCarriageReturns(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i)
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) out += text[i];
    return out;
}

} // namespace

StrategyCheck CheckStrategyFormula(const CSysTradeProp& strategy, const std::string& formula, int limitMs) {
    StrategyCheck check;
    CChartPropData definition;
    definition.m_nArgCount = 5;
    for (int k = 0; k < 5; ++k) {
        definition.m_nArg[k] = strategy.m_nArgValue[k];
        definition.m_strArgName[k] = strategy.m_strArgName[k];
    }
    const FormulaText text = MakeStrategyFormula(definition, WithoutCarriageReturns(formula));
    if (!text.error.empty()) {
        check.ok = false;
        check.error = text.error;
        return check;
    }
    if (text.text.empty()) return check;
    if (!Py_IsInitialized()) {
        check.ok = false;
        check.error = "The Python interpreter is not running.";
        return check;
    }

    CGilHold gil;
    EnsureBinOnPath();
    CPyRef names(PyDict_New());
    if (!names || PyDict_SetItemString(names.Get(), "__builtins__", PyEval_GetBuiltins()) < 0) {
        check.ok = false;
        check.error = TakeErrorText();
        return check;
    }
    CPyRef imported(PyRun_String("from ZelAnalPy import *", Py_file_input, names.Get(), names.Get()));
    if (!imported) {
        check.ok = false;
        check.importFailed = true;
        check.error = TakeErrorText();
        return check;
    }
    for (int k = 0; k < 5; ++k) {
        CPyRef name(PyUnicode_FromString(CUtilLib::ANSItoUTF8(strategy.m_strArgName[k]).c_str()));
        CPyRef value(PyLong_FromLong(strategy.m_nArgValue[k]));
        if (!name || !value || !PyUnicode_IsIdentifier(name.Get()) ||
            PyDict_SetItem(names.Get(), name.Get(), value.Get()) < 0)
            PyErr_Clear();
    }

    CPyRef code(Py_CompileString(text.text.c_str(), "<formula>", Py_file_input));
    if (code) {
        g_limitMs = limitMs;
        g_deadline = Clock::now() + std::chrono::milliseconds(limitMs);
        PyEval_SetTrace(&StopAtDeadline, nullptr);
        CPyRef run(PyEval_EvalCode(code.Get(), names.Get(), names.Get()));
        PyEval_SetTrace(nullptr, nullptr);
        if (run) return check;
    }
    check.ok = false;
    check.error = TakeErrorText();
    return check;
}

} // namespace morr

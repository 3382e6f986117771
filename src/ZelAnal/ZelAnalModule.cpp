// The module ZelAnal: its function table, its predefined series and _code_, and the exports
// through which the script engine, the chart and the main program reach it.

#include "ChartDataObj.h"
#include "ModuleFunctions.h"
#include "ZelAnalExports.h"
#include "ZelScript/PyRef.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace zel::anal {
namespace {

// The series the chart fills before a formula runs: open, high, low, close, volume, money, date
// and time.
constexpr const char* kSeriesNames[] = {"o", "h", "l", "c", "v", "m", "d", "t"};
constexpr const char* kCodeName = "_code_";

PyObject* g_module = nullptr;

void ForgetModule() {
    g_module = nullptr;
    ForgetBorrowers();
}

PyObject* Array(PyObject*, PyObject* args) {
    return ChartDataObj__new(args);
}

// The designed table, in its order; several names share one function.
PyMethodDef kMethods[] = {
    {"array", Array, METH_VARARGS, "Create New Data Array"},
    {"iff", Iff, METH_VARARGS, "iff (cond, true, false)"},
    {"setdata", SetData, METH_VARARGS, "Load data from memory pointer"},
    {"loaddatacsv", LoadDataCsv, METH_VARARGS, "Load Data From csv file"},
    {"max", Max, METH_VARARGS, "Max"},
    {"max3", Max3, METH_VARARGS, "Max3"},
    {"min", Min, METH_VARARGS, "Min"},
    {"min3", Min3, METH_VARARGS, "Min3"},
    {"lowest", Lowest, METH_VARARGS, "Lowest"},
    {"llv", Lowest, METH_VARARGS, "Lowest"},
    {"highest", Highest, METH_VARARGS, "Highest"},
    {"hhv", Highest, METH_VARARGS, "Highest"},
    {"sqrt", SqrtOf, METH_VARARGS, "sqrt"},
    {"pow", PowOf, METH_VARARGS, "Pow"},
    {"log", LogOf, METH_VARARGS, "Log"},
    {"log10", Log10Of, METH_VARARGS, "Log10"},
    {"sin", SinOf, METH_VARARGS, "Sin"},
    {"cos", CosOf, METH_VARARGS, "Cos"},
    {"tan", TanOf, METH_VARARGS, "Tan"},
    {"atan", AtanOf, METH_VARARGS, "Atan"},
    {"floor", FloorOf, METH_VARARGS, "Floor"},
    {"ma", MovingAverage, METH_VARARGS, "Simple Moving Average"},
    {"ema", ExponentialAverage, METH_VARARGS, "Exponential Moving Average"},
    {"wma", WeightedAverage, METH_VARARGS, "Weighted Moving Average"},
    {"accum", Accumulate, METH_VARARGS, "Accum"},
    {"cum", Accumulate, METH_VARARGS, "Accum"},
    {"std", Deviation, METH_VARARGS, "Std"},
    {"corr", Correlation, METH_VARARGS, "Correlation Coefficient"},
    {"ref", Ref, METH_VARARGS, "Ref"},
    {"barsince", BarsSince, METH_VARARGS, "Bars Since"},
    {"highestbars", HighestBars, METH_VARARGS, "Highest Bars Ago"},
    {"lowestbars", LowestBars, METH_VARARGS, "Lowest Bars Ago"},
    {"hhvbars", HighestValueBars, METH_VARARGS, "Highest High Value Bars Ago"},
    {"llvbars", LowestValueBars, METH_VARARGS, "Lowest Low Value Bars Ago"},
    {"mid", Midpoint, METH_VARARGS, "Midpoint"},
    {"cppsar", ParabolicSar, METH_VARARGS, "Parabolic Sar"},
    {"zigzag", ZigZag, METH_VARARGS, "ZigZag"},
    {"siggen", SigGen, METH_VARARGS, "SigGen"},
    {"cross", Cross, METH_VARARGS, "Cross"},
    {"crossover", Cross, METH_VARARGS, "CrossUp"},
    {"crossunder", CrossUnder, METH_VARARGS, "CrossDn"},
    {"fromfile", FromFile, METH_VARARGS, "load data from file"},
    {"fromdb", FromDb, METH_VARARGS, "load data from db"},
    {"trend", Trend, METH_VARARGS, "Trend"},
    {"reverse", Reverse, METH_VARARGS, "Reverse"},
    {"mfi", Mfi, METH_VARARGS, "Money flow index"},
    {"rsi", Rsi, METH_VARARGS, "Relative Strength Index"},
    {"kd", Kd, METH_VARARGS, "Stochastics K and D"},
    {nullptr, nullptr, 0, nullptr},
};

PyModuleDef kModule = {
    PyModuleDef_HEAD_INIT, "ZelAnal", nullptr, -1, kMethods, nullptr, nullptr, nullptr, nullptr};

bool IsSeriesName(const char* name) {
    return std::any_of(std::begin(kSeriesNames), std::end(kSeriesNames),
                       [name](const char* known) { return std::strcmp(known, name) == 0; });
}

} // namespace

PyObject* ModuleDict() {
    if (g_module) return PyModule_GetDict(g_module);
    // Imported through the interpreter's built-in list, which makes g_module; a module kept
    // after exitZelAnal is found in sys.modules.
    CPyRef module(PyImport_ImportModule("ZelAnal"));
    if (!module) return nullptr;
    return PyModule_GetDict(g_module ? g_module : module.Get());
}

ChartDataObj* ModuleSeries(const char* name) {
    PyObject* dict = ModuleDict();
    if (!dict) return nullptr;
    PyObject* value = PyDict_GetItemString(dict, name);
    if (!value || !IsSeries(value) || !IsSeriesName(name)) {
        PyErr_Format(PyExc_TypeError, "ZelAnal.%s is not one of the module's series", name);
        return nullptr;
    }
    return reinterpret_cast<ChartDataObj*>(value);
}

} // namespace zel::anal

using namespace zel::anal;

extern "C" {
ZEL_ANAL_API PyObject* PyInit_ZelAnal() {
    if (g_module) return Py_NewRef(g_module);
    if (!SeriesType()) return nullptr;
    CPyRef module(PyModule_Create(&kModule));
    if (!module) return nullptr;
    PyObject* dict = PyModule_GetDict(module.Get());
    for (const char* name : kSeriesNames) {
        CPyRef series(reinterpret_cast<PyObject*>(NewSeries(0, 0)));
        if (!series || PyDict_SetItemString(dict, name, series.Get()) < 0) return nullptr;
    }
    CPyRef code(PyUnicode_FromString(""));
    if (!code || PyDict_SetItemString(dict, kCodeName, code.Get()) < 0) return nullptr;
    g_module = module.Release();
    Py_AtExit(ForgetModule);
    return Py_NewRef(g_module);
}

ZEL_ANAL_API void exitZelAnal() {
    if (!Py_IsInitialized() || !g_module) return;
    PyObject* dict = PyModule_GetDict(g_module);
    for (const char* name : kSeriesNames)
        if (PyDict_DelItemString(dict, name) < 0) PyErr_Clear();
    if (PyDict_DelItemString(dict, kCodeName) < 0) PyErr_Clear();
    Py_CLEAR(g_module);
}

ZEL_ANAL_API PyObject* ChartDataObj__new(PyObject* args) {
    if (!args) return reinterpret_cast<PyObject*>(NewSeries(0, 0));
    int length = 0;
    double fill = 0.0;
    if (!PyArg_ParseTuple(args, "i|d", &length, &fill)) {
        PyErr_BadArgument();
        return nullptr;
    }
    ChartDataObj* series = NewSeries(length, 0);
    if (series) std::fill(series->m_pData, series->m_pData + series->m_nSize, fill);
    return reinterpret_cast<PyObject*>(series);
}

ZEL_ANAL_API bool ZelAnalLendSeries(const char* name, double* values, int count) {
    if (!Py_IsInitialized() || !name) return false;
    ChartDataObj* series = ModuleSeries(name);
    if (!series) {
        PyErr_Clear();
        return false;
    }
    Lend(series, values, count);
    return true;
}

ZEL_ANAL_API bool ZelAnalSetCode(const char* code) {
    if (!Py_IsInitialized() || !code) return false;
    PyObject* dict = ModuleDict();
    CPyRef text(dict ? PyUnicode_DecodeUTF8(code, static_cast<Py_ssize_t>(std::strlen(code)), "replace")
                     : nullptr);
    if (!text || PyDict_SetItemString(dict, kCodeName, text.Get()) < 0) {
        PyErr_Clear();
        return false;
    }
    return true;
}

ZEL_ANAL_API PyObject* ZelAnalNewSeries(const double* values, int count, int begin) {
    ChartDataObj* series = NewSeries(count, begin);
    if (!series) return nullptr;
    double* out = series->m_pData;
    if (values)
        std::copy(values + series->m_nBegin, values + series->m_nSize, out + series->m_nBegin);
    else
        std::fill(out + series->m_nBegin, out + series->m_nSize, 0.0);
    return reinterpret_cast<PyObject*>(series);
}

ZEL_ANAL_API bool ZelAnalReadSeries(PyObject* object, const double** values, int* size, int* begin) {
    if (!object || !IsSeries(object)) return false;
    const auto* series = reinterpret_cast<const ChartDataObj*>(object);
    if (values) *values = series->m_pData;
    if (size) *size = Size(series);
    if (begin) *begin = Begin(series);
    return true;
}
}

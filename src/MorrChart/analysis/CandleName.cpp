// The candle-pattern graph's namer: getcandlename of ZelAnalPy, called in __main__ with the four
// codes as integer arguments; its text comes back as engine text.
#include "MorrChart/analysis/AnalRun.h"
#include "MorrChart/analysis/PythonSetup.h"
#include "MorrChart/graphs/indicators/GraphCandlePattern.h"
#include "ZelCommon/UtilLib.h"
#include "ZelScript/PyRef.h"

namespace morr {
namespace {

bool CandleNameFromPython(const long long codes[4], std::string& name) {
    if (!Py_IsInitialized()) return false;
    CGilHold gil;
    bool named = false;
    PyObject* dict = MainDict();
    if (PyObject* func = dict ? PyDict_GetItemString(dict, "getcandlename") : nullptr) {
        CPyRef result(PyObject_CallFunction(func, "LLLL", codes[0], codes[1], codes[2], codes[3]));
        const char* text = result ? PyUnicode_AsUTF8(result.Get()) : nullptr;
        if (text) {
            name = CUtilLib::UTF8toANSI(text);
            named = true;
        } else {
            PyErr_Print();
        }
    }
    return named;
}

struct CNameFiler {
    CNameFiler() { CGraphCandlePattern::SetNameFunc(&CandleNameFromPython); }
} const kNameFiler;

} // namespace
} // namespace morr

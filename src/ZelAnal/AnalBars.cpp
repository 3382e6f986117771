// Shifts and bar counts: ref, barsince, highestbars, lowestbars, hhvbars, llvbars.

#include "AnalArgs.h"
#include "ModuleFunctions.h"
#include "SeriesSlots.h"

#include <algorithm>

namespace zel::anal {
namespace {

const ChartDataObj* ParseSeries(PyObject* args) {
    PyObject* object = nullptr;
    const ChartDataObj* series = nullptr;
    if (!PyArg_ParseTuple(args, "O", &object) || !(series = AsSeriesArgument(object))) PyErr_BadArgument();
    return series;
}

// From the oldest position toward the newer end, a running extreme: a value strictly better
// restarts the count at 0, any other adds one. The oldest position has nothing to count from and
// keeps the empty mark.
template <class Better> PyObject* BarsSinceExtreme(PyObject* args, Better better) {
    const ChartDataObj* series = ParseSeries(args);
    if (!series) return nullptr;
    ChartDataObj* result = NewSeries(Size(series), Begin(series));
    if (!result) return nullptr;
    const int size = result->m_nSize;
    if (size == 0) return AsObject(result);
    const double* x = series->m_pData;
    result->m_pData[size - 1] = kEmptyMark;
    double extreme = x[size - 1];
    double count = 0.0;
    for (int i = size - 2; i >= result->m_nBegin; --i) {
        if (better(x[i], extreme)) {
            extreme = x[i];
            count = 0.0;
        } else {
            count += 1.0;
        }
        result->m_pData[i] = count;
    }
    return AsObject(result);
}

// How many bars back from each window's newest position its extreme lies; among equal extremes
// the newest counts. n 0 is a window of 1.
template <class Better> PyObject* WindowExtremeBars(PyObject* args, Better better) {
    PyObject* object = nullptr;
    int n = 0;
    const ChartDataObj* series = nullptr;
    if (!PyArg_ParseTuple(args, "Oi", &object, &n) || !(series = AsSeriesArgument(object)) || n < 0)
        return BadArgument();
    n = std::max(n, 1);
    ChartDataObj* result = NewSeries(static_cast<int64_t>(Size(series)) - n + 1, Begin(series));
    if (!result) return nullptr;
    const double* x = series->m_pData;
    for (int i = result->m_nSize - 1; i >= result->m_nBegin; --i) {
        int at = i;
        for (int j = i + 1; j < i + n; ++j)
            if (better(x[j], x[at])) at = j;
        result->m_pData[i] = at - i;
    }
    return AsObject(result);
}

// Function objects rather than functions, so that the comparison is inlined into each loop.
constexpr auto Above = [](double x, double y) { return x > y; };
constexpr auto Below = [](double x, double y) { return x < y; };

} // namespace

// ref(s, k): the value k bars older (k below 0: -k bars newer).
PyObject* Ref(PyObject*, PyObject* args) {
    PyObject* object = nullptr;
    int k = 0;
    const ChartDataObj* series = nullptr;
    if (!PyArg_ParseTuple(args, "O|i", &object, &k) || !(series = AsSeriesArgument(object)))
        return BadArgument();
    return AsObject(Shift(series, k));
}

// barsince(s): from the oldest position a counter that a true value drops to 0 when it is above
// 0, and that grows by one otherwise (a run of true values alternates 0 and 1).
PyObject* BarsSince(PyObject*, PyObject* args) {
    const ChartDataObj* series = ParseSeries(args);
    if (!series) return nullptr;
    ChartDataObj* result = NewSeries(Size(series), Begin(series));
    if (!result) return nullptr;
    double count = 0.0;
    for (int i = result->m_nSize - 1; i >= result->m_nBegin; --i) {
        count = count > 0.0 && IsTrue(series->m_pData[i]) ? 0.0 : count + 1.0;
        result->m_pData[i] = count;
    }
    return AsObject(result);
}

PyObject* HighestBars(PyObject*, PyObject* args) {
    return BarsSinceExtreme(args, Above);
}

PyObject* LowestBars(PyObject*, PyObject* args) {
    return BarsSinceExtreme(args, Below);
}

PyObject* HighestValueBars(PyObject*, PyObject* args) {
    return WindowExtremeBars(args, Above);
}

PyObject* LowestValueBars(PyObject*, PyObject* args) {
    return WindowExtremeBars(args, Below);
}

} // namespace zel::anal

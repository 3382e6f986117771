// Signals: cross, crossunder, trend, reverse, zigzag and siggen; values 1, -1 or 0 unless said.

#include "AnalArgs.h"
#include "ModuleFunctions.h"

#include <algorithm>
#include <cmath>

namespace zel::anal {
namespace {

const ChartDataObj* ParseSeries(PyObject* args) {
    PyObject* object = nullptr;
    const ChartDataObj* series = nullptr;
    if (!PyArg_ParseTuple(args, "O", &object) || !(series = AsSeriesArgument(object))) PyErr_BadArgument();
    return series;
}

// 1 where a crosses above b: b above a at the older bar, a above b at the bar. One operand may
// be a number; the result is one shorter than the shorter series.
PyObject* CrossAbove(PyObject* first, PyObject* second) {
    Operand a, b;
    if (!ReadOperand(first, a) || !ReadOperand(second, b)) return nullptr;
    if (!a.series && !b.series) return BadArgument();
    int size = a.series ? Size(a.series) : Size(b.series);
    if (a.series && b.series) size = std::min(size, Size(b.series));
    const int begin = std::max(a.series ? Begin(a.series) : 0, b.series ? Begin(b.series) : 0);
    ChartDataObj* result = NewSeries(static_cast<int64_t>(size) - 1, begin);
    if (!result) return nullptr;
    for (int i = result->m_nBegin; i < result->m_nSize; ++i)
        result->m_pData[i] = b.At(i + 1) > a.At(i + 1) && a.At(i) > b.At(i) ? 1.0 : 0.0;
    return AsObject(result);
}

} // namespace

PyObject* Cross(PyObject*, PyObject* args) {
    PyObject *a = nullptr, *b = nullptr;
    if (!PyArg_ParseTuple(args, "OO", &a, &b)) return BadArgument();
    return CrossAbove(a, b);
}

PyObject* CrossUnder(PyObject*, PyObject* args) {
    PyObject *a = nullptr, *b = nullptr;
    if (!PyArg_ParseTuple(args, "OO", &a, &b)) return BadArgument();
    return CrossAbove(b, a);
}

// trend(s): 1 above the older value, -1 below it, 0 equal.
PyObject* Trend(PyObject*, PyObject* args) {
    const ChartDataObj* series = ParseSeries(args);
    if (!series) return nullptr;
    ChartDataObj* result = NewSeries(static_cast<int64_t>(Size(series)) - 1, Begin(series));
    if (!result) return nullptr;
    const double* x = series->m_pData;
    for (int i = result->m_nBegin; i < result->m_nSize; ++i)
        result->m_pData[i] = x[i] > x[i + 1] ? 1.0 : x[i] < x[i + 1] ? -1.0 : 0.0;
    return AsObject(result);
}

// reverse(s): 1 where the older value is a trough between its neighbours, -1 a peak.
PyObject* Reverse(PyObject*, PyObject* args) {
    const ChartDataObj* series = ParseSeries(args);
    if (!series) return nullptr;
    ChartDataObj* result = NewSeries(static_cast<int64_t>(Size(series)) - 2, Begin(series));
    if (!result) return nullptr;
    const double* x = series->m_pData;
    for (int i = result->m_nBegin; i < result->m_nSize; ++i) {
        const double middle = x[i + 1];
        result->m_pData[i] = middle < x[i] && middle < x[i + 2]   ? 1.0
                             : middle > x[i] && middle > x[i + 2] ? -1.0
                                                                  : 0.0;
    }
    return AsObject(result);
}

// zigzag(s, pct): toward the newer end, 1 once a value rises above the older value plus pct
// percent of it, -1 once it falls below; an equal value keeps the state. The oldest is 0.
PyObject* ZigZag(PyObject*, PyObject* args) {
    PyObject* object = nullptr;
    int percent = 0;
    const ChartDataObj* series = nullptr;
    if (!PyArg_ParseTuple(args, "Oi", &object, &percent) || !(series = AsSeriesArgument(object)))
        return BadArgument();
    ChartDataObj* result = NewSeries(Size(series), Begin(series));
    if (!result) return nullptr;
    const double* x = series->m_pData;
    const int oldest = result->m_nSize - 1;
    if (oldest >= result->m_nBegin) result->m_pData[oldest] = 0.0;
    double state = 0.0;
    for (int i = oldest - 1; i >= result->m_nBegin; --i) {
        const double threshold = x[i + 1] + percent * x[i + 1] / 100.0;
        if (x[i] > threshold)
            state = 1.0;
        else if (x[i] < threshold)
            state = -1.0;
        result->m_pData[i] = state;
    }
    return AsObject(result);
}

// siggen(s): each value's integer part where it differs from the older one's, else 0.
PyObject* SigGen(PyObject*, PyObject* args) {
    const ChartDataObj* series = ParseSeries(args);
    if (!series) return nullptr;
    ChartDataObj* result = NewSeries(Size(series), Begin(series));
    if (!result) return nullptr;
    const double* x = series->m_pData;
    const int oldest = result->m_nSize - 1;
    for (int i = oldest; i >= result->m_nBegin; --i) {
        const double value = std::trunc(x[i] + 1e-10);
        result->m_pData[i] = i == oldest || value != std::trunc(x[i + 1] + 1e-10) ? value : 0.0;
    }
    return AsObject(result);
}

} // namespace zel::anal

// Element-wise arithmetic, logic and comparisons of series. The slots get their operands as
// written, so either one may be the number; values are written from the result's begin to its
// end over plain arrays.

#include "ChartDataObj.h"
#include "SeriesSlots.h"

#include <algorithm>
#include <cmath>

namespace zel::anal {
namespace {

ChartDataObj* AsSeries(PyObject* object) {
    return reinterpret_cast<ChartDataObj*>(object);
}

// A number that takes part in a logical operation is read as an integer; it is passed on as 1 or
// 0, whose truth is that of the integer.
double IntegerTruth(double number) {
    return std::trunc(number) != 0.0 ? 1.0 : 0.0;
}

// The result of op over the operands: two series give the shorter size and the larger begin, a
// series and a number the series' size and begin. numberRead turns a number operand into what op
// takes.
template <class Op, class NumberRead>
PyObject* Combine(PyObject* a, PyObject* b, Op op, NumberRead numberRead) {
    const bool aSeries = IsSeries(a);
    const bool bSeries = IsSeries(b);
    if (aSeries && bSeries) {
        const ChartDataObj* x = AsSeries(a);
        const ChartDataObj* y = AsSeries(b);
        ChartDataObj* result = NewSeries(std::min(Size(x), Size(y)), std::max(Begin(x), Begin(y)));
        if (!result) return nullptr;
        const double* xs = x->m_pData;
        const double* ys = y->m_pData;
        double* out = result->m_pData;
        for (int i = result->m_nBegin, size = result->m_nSize; i < size; ++i)
            out[i] = op(xs[i], ys[i]);
        return reinterpret_cast<PyObject*>(result);
    }
    if (!aSeries && !bSeries) Py_RETURN_NOTIMPLEMENTED;
    const ChartDataObj* series = AsSeries(aSeries ? a : b);
    double number = 0.0;
    if (!ReadNumber(aSeries ? b : a, number)) return nullptr;
    number = numberRead(number);
    ChartDataObj* result = NewSeries(Size(series), Begin(series));
    if (!result) return nullptr;
    const double* xs = series->m_pData;
    double* out = result->m_pData;
    const int begin = result->m_nBegin;
    const int size = result->m_nSize;
    if (aSeries) {
        for (int i = begin; i < size; ++i)
            out[i] = op(xs[i], number);
    } else {
        for (int i = begin; i < size; ++i)
            out[i] = op(number, xs[i]);
    }
    return reinterpret_cast<PyObject*>(result);
}

template <class Op> PyObject* Combine(PyObject* a, PyObject* b, Op op) {
    return Combine(a, b, op, [](double number) { return number; });
}

template <class Op> PyObject* Each(PyObject* a, Op op) {
    if (!IsSeries(a)) Py_RETURN_NOTIMPLEMENTED;
    const ChartDataObj* series = AsSeries(a);
    ChartDataObj* result = NewSeries(Size(series), Begin(series));
    if (!result) return nullptr;
    for (int i = result->m_nBegin; i < result->m_nSize; ++i)
        result->m_pData[i] = op(series->m_pData[i]);
    return reinterpret_cast<PyObject*>(result);
}

template <class Holds> PyObject* CompareWith(PyObject* a, PyObject* b, Holds holds) {
    return Combine(a, b, [holds](double x, double y) { return holds(x, y) ? 1.0 : 0.0; });
}

} // namespace

PyObject* Add(PyObject* a, PyObject* b) {
    return Combine(a, b, [](double x, double y) { return x + y; });
}

PyObject* Subtract(PyObject* a, PyObject* b) {
    return Combine(a, b, [](double x, double y) { return x - y; });
}

PyObject* Multiply(PyObject* a, PyObject* b) {
    return Combine(a, b, [](double x, double y) { return x * y; });
}

// True division, 0 wherever the divisor is 0.
PyObject* Divide(PyObject* a, PyObject* b) {
    return Combine(a, b, [](double x, double y) { return y == 0.0 ? 0.0 : x / y; });
}

// The series raised to a number, over every position (those without a value too). A series as the
// exponent reads as 0; a number raised to a series has no meaning here.
PyObject* Power(PyObject* base, PyObject* exponent, PyObject* modulus) {
    if (!IsSeries(base)) {
        PyErr_SetString(PyExc_TypeError, "a number cannot be raised to a ChartData");
        return nullptr;
    }
    if (modulus != Py_None) {
        PyErr_SetString(PyExc_TypeError, "pow() of a ChartData takes no modulus");
        return nullptr;
    }
    double power = 0.0;
    if (!IsSeries(exponent) && !ReadNumber(exponent, power)) return nullptr;
    const ChartDataObj* series = AsSeries(base);
    ChartDataObj* result = NewSeries(Size(series), Begin(series));
    if (!result) return nullptr;
    for (int i = 0; i < result->m_nSize; ++i)
        result->m_pData[i] = std::pow(series->m_pData[i], power);
    return reinterpret_cast<PyObject*>(result);
}

PyObject* Negative(PyObject* a) {
    return Each(a, [](double x) { return -x; });
}

PyObject* Absolute(PyObject* a) {
    return Each(a, [](double x) { return std::fabs(x); });
}

PyObject* Invert(PyObject* a) {
    return Each(a, [](double x) { return IsTrue(x) ? 0.0 : 1.0; });
}

PyObject* And(PyObject* a, PyObject* b) {
    return Combine(
        a, b, [](double x, double y) { return IsTrue(x) && IsTrue(y) ? 1.0 : 0.0; }, IntegerTruth);
}

PyObject* Or(PyObject* a, PyObject* b) {
    return Combine(
        a, b, [](double x, double y) { return IsTrue(x) || IsTrue(y) ? 1.0 : 0.0; }, IntegerTruth);
}

PyObject* Compare(PyObject* a, PyObject* b, int op) {
    switch (op) {
    case Py_LT:
        return CompareWith(a, b, [](double x, double y) { return x < y; });
    case Py_LE:
        return CompareWith(a, b, [](double x, double y) { return x <= y; });
    case Py_EQ:
        return CompareWith(a, b, [](double x, double y) { return x == y; });
    case Py_NE:
        return CompareWith(a, b, [](double x, double y) { return x != y; });
    case Py_GT:
        return CompareWith(a, b, [](double x, double y) { return x > y; });
    case Py_GE:
        return CompareWith(a, b, [](double x, double y) { return x >= y; });
    }
    Py_RETURN_NOTIMPLEMENTED;
}

ChartDataObj* Shift(const ChartDataObj* series, int64_t k) {
    const int64_t size = Size(series);
    const int64_t begin = Begin(series);
    const double* in = series->m_pData;
    if (k >= 0) {
        ChartDataObj* result = NewSeries(size - k, std::max<int64_t>(0, begin - k));
        if (!result) return nullptr;
        for (int64_t j = result->m_nBegin; j < result->m_nSize; ++j)
            result->m_pData[j] = in[j + k];
        return result;
    }
    const int64_t m = -k;
    ChartDataObj* result = NewSeries(size, begin + m);
    if (!result) return nullptr;
    for (int64_t i = result->m_nBegin; i < size; ++i)
        result->m_pData[i] = in[i - m];
    return result;
}

PyObject* Subscript(PyObject* self, PyObject* key) {
    int k = 0;
    if (!PyArg_Parse(key, "i", &k)) return nullptr;
    return reinterpret_cast<PyObject*>(Shift(AsSeries(self), k));
}

// k counts from the series' begin; a position outside the values is never written.
int AssignItem(PyObject* self, PyObject* key, PyObject* value) {
    if (!value) {
        PyErr_SetString(PyExc_TypeError, "ChartData positions cannot be deleted");
        return -1;
    }
    int k = 0;
    if (!PyArg_Parse(key, "i", &k)) return -1;
    ChartDataObj* series = AsSeries(self);
    const int64_t position = static_cast<int64_t>(Begin(series)) + k;
    if (k < 0 || position >= Size(series)) {
        PyErr_SetString(PyExc_IndexError, "ChartData position out of range");
        return -1;
    }
    double number = 0.0;
    if (!ReadNumber(value, number)) return -1;
    series->m_pData[position] = number;
    return 0;
}

} // namespace zel::anal

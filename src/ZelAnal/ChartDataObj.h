#pragma once
// The record of a ChartData series and the helpers that every function of the module builds on.
// The chart and the script API read and write the record's four fields directly, so they keep
// their order and widths. Owned values come from std::malloc and number m_nSize.

#include <Python.h>

#include <cstdint>

struct ChartDataObj {
    PyObject_HEAD double* m_pData; // the values, position 0 the newest
    int32_t m_nSize;               // number of positions
    int32_t m_bOwnData;            // 1: m_pData is ours to free; 0: lent by someone else
    int32_t m_nBegin;              // leading positions without a value
};

namespace zel::anal {

// What a position without a value holds.
inline constexpr double kEmptyMark = -1.79769313486232e+307;

// The ChartData type of the running interpreter, made on first use; null (with the error set)
// when it cannot be made.
PyTypeObject* SeriesType();
bool IsSeries(PyObject* object);

// A new series of size positions (0 when negative) and the given begin (kept within 0..size).
// Positions below begin hold the empty mark; the others are left for the caller to write. Null
// with MemoryError when the values cannot be allocated.
ChartDataObj* NewSeries(int64_t size, int64_t begin);
// Gives the series new storage of its own for size values (not initialised); begin is kept.
bool Reallocate(ChartDataObj* series, int64_t size);
// Points the series at memory it does not own; begin is kept.
void Lend(ChartDataObj* series, double* values, int size);

// Size and begin as loops may use them: never negative, begin never past the size.
inline int Size(const ChartDataObj* series) {
    return series->m_nSize > 0 && series->m_pData ? series->m_nSize : 0;
}
inline int Begin(const ChartDataObj* series) {
    const int begin = series->m_nBegin > 0 ? series->m_nBegin : 0;
    return begin < Size(series) ? begin : Size(series);
}

// A number operand: a float or an int by value, any other object (a bool too) as 0. False, with
// the error set, for an int too large for a double.
bool ReadNumber(PyObject* object, double& value);
// The truth of a series value: its integer part, after adding 1e-10, is not 0.
bool IsTrue(double value);

// The module's dictionary (the module is imported when it is not yet), borrowed; null with the
// error set when it cannot be had.
PyObject* ModuleDict();
// The module series of that name, borrowed; null with TypeError when the name holds no series.
ChartDataObj* ModuleSeries(const char* name);

} // namespace zel::anal

#pragma once
// Argument helpers of the analysis functions: series arguments, operands that may be a series or
// a number, and results as the functions return them.

#include "ChartDataObj.h"

namespace zel::anal {

// The bad-argument error (TypeError); always null, for "return BadArgument();".
inline PyObject* BadArgument() {
    PyErr_BadArgument();
    return nullptr;
}

// The series, or null when the object is not one.
inline const ChartDataObj* AsSeriesArgument(PyObject* object) {
    return IsSeries(object) ? reinterpret_cast<const ChartDataObj*>(object) : nullptr;
}

// An operand that is a series or a number (read as the operators read numbers).
struct Operand {
    const ChartDataObj* series = nullptr;
    double number = 0.0;

    double At(int position) const { return series ? series->m_pData[position] : number; }
};

// False, with the error set, for an int too large for a double.
inline bool ReadOperand(PyObject* object, Operand& operand) {
    operand.series = AsSeriesArgument(object);
    return operand.series || ReadNumber(object, operand.number);
}

inline PyObject* AsObject(ChartDataObj* series) {
    return reinterpret_cast<PyObject*>(series);
}

} // namespace zel::anal

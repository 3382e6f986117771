#pragma once
// The slots of the ChartData type, between the type's definition and the files that implement
// them.

#include "ChartDataObj.h"

namespace zel::anal {

// Arithmetic, logic and comparison, element by element.
PyObject* Add(PyObject* a, PyObject* b);
PyObject* Subtract(PyObject* a, PyObject* b);
PyObject* Multiply(PyObject* a, PyObject* b);
PyObject* Divide(PyObject* a, PyObject* b);
PyObject* Power(PyObject* base, PyObject* exponent, PyObject* modulus);
PyObject* Negative(PyObject* a);
PyObject* Absolute(PyObject* a);
PyObject* Invert(PyObject* a);
PyObject* And(PyObject* a, PyObject* b);
PyObject* Or(PyObject* a, PyObject* b);
PyObject* Compare(PyObject* a, PyObject* b, int op);

// series[k]: the series shifted k positions toward the older end (k below 0: toward the newer).
PyObject* Subscript(PyObject* self, PyObject* key);
// series[k] = v: position begin + k takes v.
int AssignItem(PyObject* self, PyObject* key, PyObject* value);
// The shift behind the subscript.
ChartDataObj* Shift(const ChartDataObj* series, int64_t k);

} // namespace zel::anal

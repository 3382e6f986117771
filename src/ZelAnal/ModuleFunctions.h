#pragma once
// The functions of the module's table, by the file that implements them.

#include <Python.h>

namespace zel::anal {

// Chart data loading.
PyObject* FromFile(PyObject* self, PyObject* args);
PyObject* FromDb(PyObject* self, PyObject* args);
PyObject* LoadDataCsv(PyObject* self, PyObject* args);
PyObject* SetData(PyObject* self, PyObject* args);

// Arrays lent to scripts by handle: the values and their count, false for an unknown handle.
bool FindLentArray(int handle, double*& values, int& count);
// Notes that a series was pointed at a lent array, so that recalling the array empties it.
void NoteBorrower(int handle, PyObject* series);
// Drops the notes of the stopped interpreter without touching its objects.
void ForgetBorrowers();

} // namespace zel::anal

#pragma once
// The exports of the analysis library for callers that do not include Python.h (the chart, the
// main program). Every call that takes or gives a Python object needs the interpreter lock.

#include "ZelAnalExport.h"

#include <cstdint>

typedef struct _object PyObject;

extern "C" {
// The module's entry point; the script engine puts it into the interpreter's built-in list.
ZEL_ANAL_API PyObject* PyInit_ZelAnal();
// Gives back the module's references and removes its series and _code_ from its dictionary.
ZEL_ANAL_API void exitZelAnal();
// A new series: null gives an empty one; otherwise the tuple (length, fill value = 0.0). A tuple
// that does not parse raises TypeError and gives null.
ZEL_ANAL_API PyObject* ChartDataObj__new(PyObject* args);
// Closes the module's chart database. Returns a new empty series, or null when the interpreter is
// not running (the database is closed all the same).
ZEL_ANAL_API PyObject* ChartDataObj_CloseDB();

// Points the module series of that name (o, h, l, c, v, m, d, t) at count values that the caller
// owns and keeps alive while formulas run; null values and 0 empty it. False for another name or
// when the interpreter is not running.
ZEL_ANAL_API bool ZelAnalLendSeries(const char* name, double* values, int count);
// Sets the module's _code_ (UTF-8). False when the interpreter is not running.
ZEL_ANAL_API bool ZelAnalSetCode(const char* code);
// Lends an array to scripts: the handle is what a script passes to setdata. Recalling it empties
// the module series that still point at the array.
ZEL_ANAL_API int ZelAnalLendArray(double* values, int count);
ZEL_ANAL_API void ZelAnalRecallArray(int handle);
// A new series of count values copied from values, the first begin of them without a value.
ZEL_ANAL_API PyObject* ZelAnalNewSeries(const double* values, int count, int begin);
// The values, size and begin of a series; false when the object is not a series.
ZEL_ANAL_API bool ZelAnalReadSeries(PyObject* series, const double** values, int* size, int* begin);
}

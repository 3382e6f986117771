#pragma once
// The functions of the module's table, by the file that implements them.

#include <Python.h>

namespace zel::anal {

// Selection.
PyObject* Iff(PyObject* self, PyObject* args);
PyObject* Max(PyObject* self, PyObject* args);
PyObject* Max3(PyObject* self, PyObject* args);
PyObject* Min(PyObject* self, PyObject* args);
PyObject* Min3(PyObject* self, PyObject* args);

// Mathematics.
PyObject* SqrtOf(PyObject* self, PyObject* args);
PyObject* PowOf(PyObject* self, PyObject* args);
PyObject* LogOf(PyObject* self, PyObject* args);
PyObject* Log10Of(PyObject* self, PyObject* args);
PyObject* SinOf(PyObject* self, PyObject* args);
PyObject* CosOf(PyObject* self, PyObject* args);
PyObject* TanOf(PyObject* self, PyObject* args);
PyObject* AtanOf(PyObject* self, PyObject* args);
PyObject* FloorOf(PyObject* self, PyObject* args);

// Moving windows.
PyObject* Lowest(PyObject* self, PyObject* args);
PyObject* Highest(PyObject* self, PyObject* args);
PyObject* MovingAverage(PyObject* self, PyObject* args);
PyObject* ExponentialAverage(PyObject* self, PyObject* args);
PyObject* WeightedAverage(PyObject* self, PyObject* args);
PyObject* Accumulate(PyObject* self, PyObject* args);
PyObject* Deviation(PyObject* self, PyObject* args);
PyObject* Correlation(PyObject* self, PyObject* args);
PyObject* Midpoint(PyObject* self, PyObject* args);

// Shifts and bar counts.
PyObject* Ref(PyObject* self, PyObject* args);
PyObject* BarsSince(PyObject* self, PyObject* args);
PyObject* HighestBars(PyObject* self, PyObject* args);
PyObject* LowestBars(PyObject* self, PyObject* args);
PyObject* HighestValueBars(PyObject* self, PyObject* args);
PyObject* LowestValueBars(PyObject* self, PyObject* args);

// Signals and indicators.
PyObject* ParabolicSar(PyObject* self, PyObject* args);
PyObject* ZigZag(PyObject* self, PyObject* args);
PyObject* SigGen(PyObject* self, PyObject* args);
PyObject* Cross(PyObject* self, PyObject* args);
PyObject* CrossUnder(PyObject* self, PyObject* args);
PyObject* Trend(PyObject* self, PyObject* args);
PyObject* Reverse(PyObject* self, PyObject* args);
PyObject* Kd(PyObject* self, PyObject* args);
PyObject* Mfi(PyObject* self, PyObject* args);
PyObject* Rsi(PyObject* self, PyObject* args);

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

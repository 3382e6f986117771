#pragma once
// The chart's side of the embedded interpreter: the one-time set-up of __main__ (Bin on sys.path,
// everything of ZelAnalPy imported), the lending of a graph's price series to ZelAnal's o h l c v
// m d t and their return, and the compiled formulas. Callers hold the interpreter lock.

#include <string>

typedef struct _object PyObject;
class CGraphBase;

namespace morr {

// Sets __main__ up when it is not, then lends the graph's series and sets ZelAnal's _code_.
// False when __main__ is not ready: the import of ZelAnalPy failed (reported once; tried again
// only after RetryPythonImport).
bool BindPythonSeries(CGraphBase* graph);
// Takes every lent series back (o..t empty, not owning), so no script reads a data set that has
// moved or gone.
void ReturnPythonSeries();
// Lets the next BindPythonSeries import ZelAnalPy again after a failure.
void RetryPythonImport();
// The script engine's configuration puts Bin on the module path; a host that did not gets it.
void EnsureBinOnPath();
// The dictionary of __main__ (borrowed) once set up; null before or after a failed import.
PyObject* MainDict();
// The graph's symbol code without trailing white space, UTF-8.
std::string PythonCode(CGraphBase* graph);
// The code object of a UTF-8 formula text, compiled once (borrowed); null with the error set
// when it does not compile.
PyObject* CompiledFormula(const std::string& text);

} // namespace morr

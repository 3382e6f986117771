#pragma once
// What the code-table, price and grid-format methods of VM share: the form of the engine, form
// variables found by name, Big5 arguments and results, and the guard that keeps host exceptions
// out of the interpreter.

#include "ScriptApi.h"

#include <Python.h>

#include <exception>
#include <iosfwd>
#include <string>
#include <vector>

class CRegularFileStream;
class IZelForm;
class IZelFormVar;

namespace zel::script {
// The form of the VM object's engine; null with a RuntimeError when the engine or its form is gone.
IZelForm* FormOf(PyObject* vm);
// The form's variable of that name; null with RuntimeError "[name] Formvar not found", or
// "Formvar not found" when withName is false.
IZelFormVar* NeedVar(IZelForm* form, const std::string& name, bool withName = true);
// The argument error of a tuple that does not parse (TypeError "bad argument type ...").
PyObject* BadArguments();
// The Big5 text of a parsed "s" argument (empty for an omitted optional one).
std::string Big5Arg(const char* utf8);
// A comma list as the methods take it (blanks at its end dropped, quoted commas kept).
std::vector<std::string> SplitList(const std::string& text);
std::string TrimRight(std::string text);
std::string Trim(std::string text);
PyObject* Int(long value);
// How a variable of a kind holds its elements: 1, 6 and 7 signed, 2 unsigned (both 32-bit), 3
// doubles, 4, 5 and 8 texts.
enum class Storage { Long, ULong, Double, Text };
Storage StorageOf(int kind);
// Makes room for count elements at the front of the variable in one step, its elements moving
// back unchanged; the caller stores the new front elements.
void OpenFront(IZelFormVar& variable, int count);
// Opens the file (engine path) for reading when it is a regular file. A device that never ends
// or a pipe that blocks counts as a file that does not open, refused at once.
bool OpenRegularFile(const std::string& path, CRegularFileStream& in);
// Whether the lines std::getline reads from the stream's place on (a last line without an end
// counts) fit a variable; false with the Python error (IndexError past the cap, or the deadline's
// interrupt of a long count). The stream is back at that place after.
bool LinesWithinCap(const std::string& big5Name, std::istream& in);
// Runs a method body; a host exception becomes a RuntimeError.
template <class Body> PyObject* Guarded(Body body) {
    try {
        return body();
    } catch (const std::exception& error) {
        PyErr_SetString(PyExc_RuntimeError, error.what());
    }
    return nullptr;
}
} // namespace zel::script

// ZelStrategyCheck: runs one strategy formula for the strategy editor's check, in a process of its
// own so that the editor can end it whatever it is doing (a loop inside one C call never returns
// to the interpreter, and the interpreter's lock would hold the editor too).
//
// Standard input: for each of the five arguments "<value> <bytes>\n<name>\n", then "<bytes>\n" and
// the formula text ready to compile (UTF-8). Standard output: "ready\n" once ZelAnalPy is
// imported, then "ok\n", or "error\n" and the error text; "import\n" and the error text when the
// import fails. What the formula prints goes nowhere.
#include "ZelScript/PyRef.h"
#include "ZelScript/ZelScriptExports.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <string>

namespace {

constexpr int kArgCount = 5;
// A formula is a few lines; a larger request is not one.
constexpr size_t kMaxText = 1 << 20;

struct Request {
    std::string names[kArgCount];
    long values[kArgCount] = {};
    std::string formula;
};

bool ReadSized(std::istream& in, std::string& text) {
    size_t size = 0;
    if (!(in >> size) || size > kMaxText || in.get() != '\n') return false;
    text.resize(size);
    return static_cast<bool>(in.read(text.data(), static_cast<std::streamsize>(size)));
}

bool ReadRequest(std::istream& in, Request& request) {
    for (int k = 0; k < kArgCount; ++k)
        if (!(in >> request.values[k]) || !ReadSized(in, request.names[k])) return false;
    return ReadSized(in, request.formula);
}

// The raised error as the interpreter prints it, traceback first; clears it.
std::string TakeErrorText() {
    PyObject* type = nullptr;
    PyObject* value = nullptr;
    PyObject* traceback = nullptr;
    PyErr_Fetch(&type, &value, &traceback);
    PyErr_NormalizeException(&type, &value, &traceback);
    CPyRef typeRef(type), valueRef(value), tracebackRef(traceback);
    if (value && traceback) PyException_SetTraceback(value, traceback);
    CPyRef module(PyImport_ImportModule("traceback"));
    CPyRef lines(module ? PyObject_CallMethod(module.Get(), "format_exception", "OOO", type ? type : Py_None,
                                              value ? value : Py_None, traceback ? traceback : Py_None)
                        : nullptr);
    CPyRef empty(PyUnicode_FromString(""));
    CPyRef joined(lines && empty ? PyUnicode_Join(empty.Get(), lines.Get()) : nullptr);
    const char* text = joined ? PyUnicode_AsUTF8(joined.Get()) : nullptr;
    if (text) return text;
    PyErr_Clear();
    CPyRef shown(value ? PyObject_Str(value) : nullptr);
    const char* fallback = shown ? PyUnicode_AsUTF8(shown.Get()) : nullptr;
    PyErr_Clear();
    return fallback ? fallback : "unknown error";
}

// The answer so far goes out at once: the editor times the formula from "ready" on.
void Tell(FILE* out, const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), out);
    std::fflush(out);
}

// Runs the formula in a fresh namespace holding everything of ZelAnalPy and the arguments by
// name; nothing it defines reaches __main__.
void Check(const Request& request, FILE* out) {
    CPyRef names(PyDict_New());
    if (!names || PyDict_SetItemString(names.Get(), "__builtins__", PyEval_GetBuiltins()) < 0) {
        Tell(out, "error\n" + TakeErrorText());
        return;
    }
    CPyRef imported(PyRun_String("from ZelAnalPy import *", Py_file_input, names.Get(), names.Get()));
    if (!imported) {
        Tell(out, "import\n" + TakeErrorText());
        return;
    }
    for (int k = 0; k < kArgCount; ++k) {
        CPyRef name(PyUnicode_DecodeUTF8(request.names[k].data(), static_cast<Py_ssize_t>(request.names[k].size()),
                                         "replace"));
        CPyRef value(PyLong_FromLong(request.values[k]));
        if (!name || !value || !PyUnicode_IsIdentifier(name.Get()) ||
            PyDict_SetItem(names.Get(), name.Get(), value.Get()) < 0)
            PyErr_Clear();
    }
    Tell(out, "ready\n");
    CPyRef code(Py_CompileString(request.formula.c_str(), "<formula>", Py_file_input));
    CPyRef run(code ? PyEval_EvalCode(code.Get(), names.Get(), names.Get()) : nullptr);
    Tell(out, run ? std::string("ok\n") : "error\n" + TakeErrorText());
}

} // namespace

int main() {
    Request request;
    if (!ReadRequest(std::cin, request)) {
        std::fprintf(stderr, "ZelStrategyCheck: no formula on standard input\n");
        return 2;
    }
    // The answers keep their own copy of standard output; the formula's prints go to the void.
    const int answers = ::dup(STDOUT_FILENO);
    const int nothing = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    FILE* out = answers >= 0 ? ::fdopen(answers, "w") : nullptr;
    if (!out || nothing < 0 || ::dup2(nothing, STDOUT_FILENO) < 0) {
        std::perror("ZelStrategyCheck");
        return 2;
    }
    ::close(nothing);
    if (!ZelScriptInitPython()) {
        Tell(out, "import\nThe Python interpreter did not start.");
        return 1;
    }
    {
        PyGILState_STATE gil = PyGILState_Ensure();
        Check(request, out);
        PyGILState_Release(gil);
    }
    ZelScriptFinalizePython();
    std::fclose(out);
    return 0;
}

#include "MorrChart/analysis/MainNames.h"

#include <Python.h>

#include <cstring>

namespace morr {

std::vector<std::string> MainFunctionNames() {
    std::vector<std::string> names;
    if (!Py_IsInitialized()) return names;
    const PyGILState_STATE gil = PyGILState_Ensure();
    PyObject* main = PyImport_AddModule("__main__"); // borrowed
    PyObject* dict = main ? PyModule_GetDict(main) : nullptr;
    PyObject* key = nullptr;
    PyObject* value = nullptr;
    Py_ssize_t pos = 0;
    while (dict && PyDict_Next(dict, &pos, &key, &value)) {
        const bool function = PyFunction_Check(value) ||
                              std::strcmp(Py_TYPE(value)->tp_name, "builtin_function_or_method") == 0;
        if (!function || !PyUnicode_Check(key)) continue;
        if (const char* text = PyUnicode_AsUTF8(key)) names.emplace_back(text);
    }
    PyErr_Clear();
    PyGILState_Release(gil);
    return names;
}

} // namespace morr

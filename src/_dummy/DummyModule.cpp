// An extension module with nothing in it: importing it only proves that extension modules load
// from Bin.

#include <Python.h>

namespace {
PyModuleDef kModule = {
    PyModuleDef_HEAD_INIT, "_dummy", nullptr, -1, nullptr, nullptr, nullptr, nullptr, nullptr};
}

PyMODINIT_FUNC PyInit__dummy() {
    return PyModule_Create(&kModule);
}

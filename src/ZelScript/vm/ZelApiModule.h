#pragma once
// The script module ZelApi and its three object types. VM objects and Control objects hold the
// engine's handle and FormVar objects also the form and variable they were made for; every use
// checks that these still live, so an object kept past its form raises instead of touching
// freed memory.

#include <Python.h>

#include <cstdint>
#include <string>

class CZelScript;

namespace zel::script {
struct VMObject {
    PyObject_HEAD uint32_t engine;
};

// A new module "ZelApi", or null with a Python error.
PyObject* NewZelApiModule();
// A new VM object for a live engine.
PyObject* NewVMObject(uint32_t engineHandle);
// A new Control object naming a control of the engine's form.
PyObject* NewControlObject(uint32_t engineHandle, const std::string& name);
// The three types of the running interpreter (made with the module; null before). Released
// with ReleaseTypes before the interpreter stops.
PyTypeObject* VMType();
PyTypeObject* FormVarType();
PyTypeObject* ControlType();
void ReleaseTypes();
// The type descriptions, one per file.
PyType_Spec* VMTypeSpec();
PyType_Spec* FormVarTypeSpec();
PyType_Spec* ControlTypeSpec();
// Module functions of the FormVar and Control types.
PyObject* NewFormVar(PyObject* self, PyObject* args);
PyObject* NewControl(PyObject* self, PyObject* args);
// Text of an engine for messages about objects that outlived it.
inline constexpr const char* kEngineGone = "script engine of this object is gone";
// The engine whose script is running (its module's "vmptr"), or null with a RuntimeError.
CZelScript* CallingEngine(uint32_t& handle);
// The VM methods added so far, in the designed order, ended by an empty entry. Fixed once read.
PyMethodDef* VMMethodTable();
// Raises RuntimeError with engine text.
void RaiseRuntimeError(const std::string& big5);
void RaiseIndexError(const std::string& big5);
// Elements one variable may hold through a script: far above what screens and data replies fill
// (thousands of rows), far below what takes the machine's memory (a text element is at least 32
// bytes).
inline constexpr int kMaxElements = 1'000'000;
// False, with IndexError "<name> : Size[<size>] > <cap>" raised, when the variable (named in
// engine text) would grow past kMaxElements. Checked before anything is allocated.
bool WithinCap(const std::string& big5Name, long long size);
} // namespace zel::script

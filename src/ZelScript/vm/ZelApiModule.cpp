#include "ZelApiModule.h"

#include "../PyRef.h"
#include "ScriptApi.h"
#include "../engine/ScriptText.h"
#include "../engine/ZelScript.h"
#include "../ZelScriptExports.h"

namespace {
struct Types {
    CPyRef vm;
    CPyRef formVar;
    CPyRef control;
};

Types& TypesOfInterpreter() {
    static Types types;
    return types;
}

PyTypeObject* AsType(const CPyRef& type) {
    return reinterpret_cast<PyTypeObject*>(type.Get());
}

bool MakeTypes() {
    Types& types = TypesOfInterpreter();
    if (types.vm) return true;
    types.vm.Reset(PyType_FromSpec(zel::script::VMTypeSpec()));
    types.formVar.Reset(PyType_FromSpec(zel::script::FormVarTypeSpec()));
    types.control.Reset(PyType_FromSpec(zel::script::ControlTypeSpec()));
    if (types.vm && types.formVar && types.control) return true;
    zel::script::ReleaseTypes();
    return false;
}

// ZelApi.VM(handle): the VM object of a live engine.
PyObject* NewVM(PyObject*, PyObject* args) {
    unsigned int handle = 0;
    if (!PyArg_ParseTuple(args, "I", &handle)) return nullptr;
    if (!CZelScript::FromHandle(handle)) {
        PyErr_SetString(PyExc_RuntimeError, "no script engine of that handle");
        return nullptr;
    }
    return zel::script::NewVMObject(handle);
}

PyModuleDef kModule = {
    PyModuleDef_HEAD_INIT, "ZelApi", nullptr, -1, ZelApi_methods, nullptr, nullptr, nullptr, nullptr};
} // namespace

extern "C" {
PyMethodDef ZelApi_methods[] = {
    {"FormVar", zel::script::NewFormVar, METH_VARARGS, nullptr},
    {"VM", NewVM, METH_VARARGS, nullptr},
    {"Control", zel::script::NewControl, METH_VARARGS, nullptr},
    {nullptr, nullptr, 0, nullptr},
};
}

namespace zel::script {
PyObject* NewZelApiModule() {
    return MakeTypes() ? PyModule_Create(&kModule) : nullptr;
}

PyTypeObject* VMType() {
    return AsType(TypesOfInterpreter().vm);
}
PyTypeObject* FormVarType() {
    return AsType(TypesOfInterpreter().formVar);
}
PyTypeObject* ControlType() {
    return AsType(TypesOfInterpreter().control);
}

void ReleaseTypes() {
    Types& types = TypesOfInterpreter();
    types.vm.Reset();
    types.formVar.Reset();
    types.control.Reset();
}

PyObject* NewVMObject(uint32_t engineHandle) {
    PyTypeObject* type = VMType();
    if (!type) {
        PyErr_SetString(PyExc_RuntimeError, "ZelApi is not ready");
        return nullptr;
    }
    auto* vm = reinterpret_cast<VMObject*>(PyType_GenericAlloc(type, 0));
    if (vm) vm->engine = engineHandle;
    return reinterpret_cast<PyObject*>(vm);
}

IZelScript* EngineOf(PyObject* vm) {
    PyTypeObject* type = VMType();
    if (!type || !vm || !PyObject_TypeCheck(vm, type)) {
        PyErr_BadArgument();
        return nullptr;
    }
    CZelScript* engine = CZelScript::FromHandle(reinterpret_cast<VMObject*>(vm)->engine);
    if (!engine) PyErr_SetString(PyExc_RuntimeError, kEngineGone);
    return engine;
}

bool StillOwner(PyObject* vm, IZelForm* form) {
    PyTypeObject* type = VMType();
    if (!type || !vm || !PyObject_TypeCheck(vm, type)) return false;
    CZelScript* engine = CZelScript::FromHandle(reinterpret_cast<VMObject*>(vm)->engine);
    return engine && engine->GetOwner() == form;
}

CZelScript* CallingEngine(uint32_t& handle) {
    PyObject* globals = PyEval_GetGlobals();
    PyObject* vmptr = globals ? PyDict_GetItemString(globals, "vmptr") : nullptr;
    if (!vmptr || !PyLong_Check(vmptr)) {
        PyErr_SetString(PyExc_RuntimeError, "vmptr not found: not called from a form script");
        return nullptr;
    }
    handle = static_cast<uint32_t>(PyLong_AsUnsignedLongMask(vmptr));
    CZelScript* engine = CZelScript::FromHandle(handle);
    if (!engine) PyErr_SetString(PyExc_RuntimeError, kEngineGone);
    return engine;
}

void RaiseRuntimeError(const std::string& big5) {
    CPyRef text(ToPyStr(big5));
    if (text) PyErr_SetObject(PyExc_RuntimeError, text.Get());
}

void RaiseIndexError(const std::string& big5) {
    CPyRef text(ToPyStr(big5));
    if (text) PyErr_SetObject(PyExc_IndexError, text.Get());
}

bool WithinCap(const std::string& big5Name, long long size) {
    if (size <= kMaxElements) return true;
    RaiseIndexError(big5Name + " : Size[" + std::to_string(size) + "] > " + std::to_string(kMaxElements));
    return false;
}
} // namespace zel::script

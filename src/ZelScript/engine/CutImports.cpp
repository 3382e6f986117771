#include "CutImports.h"

#include "../PyRef.h"

#include <Python.h>
#include <pythread.h>

namespace zel::script {
namespace {

// importlib's own types and its table of module locks: only a module whose spec is a ModuleSpec,
// and a lock that is a _ModuleLock, are looked into.
struct Bootstrap {
    CPyRef specType;  // ModuleSpec
    CPyRef lockType;  // _ModuleLock
    CPyRef locks;     // _module_locks: name -> weak reference to the lock
};

bool Initializing(const Bootstrap& bootstrap, PyObject* module) {
    if (!PyModule_Check(module)) return false;
    PyObject* spec = PyDict_GetItemString(PyModule_GetDict(module), "__spec__");
    if (!spec || Py_TYPE(spec) != reinterpret_cast<PyTypeObject*>(bootstrap.specType.Get())) return false;
    CPyRef flag(PyObject_GetAttrString(spec, "_initializing"));
    PyErr_Clear();
    return flag.Get() == Py_True;
}

// The module's import lock while one is alive; null without one.
CPyRef ImportLock(const Bootstrap& bootstrap, PyObject* name) {
    PyObject* reference = PyDict_GetItem(bootstrap.locks.Get(), name);
    PyObject* lock = reference && PyWeakref_CheckRef(reference) ? PyWeakref_GetObject(reference) : nullptr;
    if (!lock || Py_TYPE(lock) != reinterpret_cast<PyTypeObject*>(bootstrap.lockType.Get())) return {};
    return CPyRef::Borrowed(lock);
}

// The thread that holds the lock; 0 when none does.
unsigned long Owner(PyObject* lock) {
    CPyRef owner(PyObject_GetAttrString(lock, "owner"));
    const unsigned long thread = owner && PyLong_Check(owner.Get()) ? PyLong_AsUnsignedLong(owner.Get()) : 0;
    PyErr_Clear();
    return thread;
}

bool ReadBootstrap(Bootstrap& bootstrap) {
    CPyRef name(PyUnicode_FromString("_frozen_importlib"));
    CPyRef module(name ? PyImport_GetModule(name.Get()) : nullptr);
    if (!module) return false;
    bootstrap.specType.Reset(PyObject_GetAttrString(module.Get(), "ModuleSpec"));
    bootstrap.lockType.Reset(PyObject_GetAttrString(module.Get(), "_ModuleLock"));
    bootstrap.locks.Reset(PyObject_GetAttrString(module.Get(), "_module_locks"));
    return bootstrap.specType && PyType_Check(bootstrap.specType.Get()) && bootstrap.lockType &&
           PyType_Check(bootstrap.lockType.Get()) && bootstrap.locks && PyDict_CheckExact(bootstrap.locks.Get());
}

void Forget(const Bootstrap& bootstrap) {
    PyObject* modules = PyImport_GetModuleDict();
    CPyRef listed(PyDict_Items(modules));
    const unsigned long self = PyThread_get_thread_ident();
    for (Py_ssize_t k = 0; listed && k < PyList_GET_SIZE(listed.Get()); ++k) {
        PyObject* entry = PyList_GET_ITEM(listed.Get(), k);
        PyObject* name = PyTuple_GET_ITEM(entry, 0);
        PyObject* module = PyTuple_GET_ITEM(entry, 1);
        if (!PyUnicode_CheckExact(name) || !Initializing(bootstrap, module)) continue;
        const CPyRef lock = ImportLock(bootstrap, name);
        if (lock && Owner(lock.Get()) != 0 && Owner(lock.Get()) != self) continue;
        if (PyDict_GetItem(modules, name) == module && PyDict_DelItem(modules, name) < 0) PyErr_Clear();
        // A script's thread that imports the module would otherwise wait for the lock for good.
        while (lock && Owner(lock.Get()) == self) {
            CPyRef released(PyObject_CallMethod(lock.Get(), "release", nullptr));
            if (!released) break;
        }
        PyErr_Clear();
    }
}

} // namespace

void ForgetCutImports() {
    PyObject *type, *value, *traceback;
    PyErr_Fetch(&type, &value, &traceback);
    Bootstrap bootstrap;
    if (ReadBootstrap(bootstrap)) Forget(bootstrap);
    PyErr_Clear();
    PyErr_Restore(type, value, traceback);
}

} // namespace zel::script

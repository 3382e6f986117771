// The FormVar type: one form variable seen by a script as a sequence of texts. The object keeps
// the engine's handle, the form and the variable it was made for, and checks before every use
// that the engine lives, still belongs to that form, and that the form still holds that
// variable under the name: a FormVar kept past its form or its form's reload raises.

#include "FormVarFile.h"
#include "IZelForm.h"
#include "IZelFormVar.h"
#include "../PyRef.h"
#include "../engine/ScriptText.h"
#include "ZelApiModule.h"
#include "ZelCommon/system/Prompt.h"
#include "../engine/ZelScript.h"

#include <stdexcept>

namespace {
using namespace zel::script;

struct FormVarObject {
    PyObject_HEAD uint32_t engine;
    IZelForm* form;
    IZelFormVar* variable;
    std::string* name;
};

FormVarObject* Self(PyObject* self) {
    return reinterpret_cast<FormVarObject*>(self);
}

bool WithinCap(PyObject* self, long long size) {
    return zel::script::WithinCap(*Self(self)->name, size);
}

IZelFormVar* Live(PyObject* object) {
    FormVarObject* self = Self(object);
    CZelScript* engine = CZelScript::FromHandle(self->engine);
    if (!engine || engine->GetOwner() != self->form || !self->form) {
        RaiseRuntimeError(*self->name + " : " + kEngineGone);
        return nullptr;
    }
    if (self->form->GetFormVar(self->name->c_str()) != self->variable) {
        RaiseRuntimeError("[" + *self->name + "] Formvar not found");
        return nullptr;
    }
    return self->variable;
}

// Runs a method body on the live variable; host exceptions become Python errors.
template <class Body> PyObject* OnLive(PyObject* self, Body body) {
    IZelFormVar* variable = Live(self);
    if (!variable) return nullptr;
    try {
        return body(*variable);
    } catch (const std::invalid_argument& error) {
        PyErr_SetString(PyExc_IndexError, error.what());
    } catch (const std::exception& error) {
        PyErr_SetString(PyExc_RuntimeError, error.what());
    }
    return nullptr;
}

PyObject* OutOfIndex() {
    CPrompt::Show("Out Of Index");
    PyErr_SetString(PyExc_IndexError, "Out Of Index");
    return nullptr;
}

bool IndexOf(PyObject* key, int& index) {
    if (!PyLong_Check(key)) {
        PyErr_BadArgument();
        return false;
    }
    index = _PyLong_AsInt(key);
    return !(index == -1 && PyErr_Occurred());
}

PyObject* GetName(PyObject* self, PyObject*) {
    return OnLive(self, [](IZelFormVar& v) { return ToPyStr(v.GetFullName()); });
}

PyObject* RemoveAll(PyObject* self, PyObject*) {
    return OnLive(self, [](IZelFormVar& v) {
        v.RemoveAll();
        return PyLong_FromLong(1);
    });
}

PyObject* RemoveAt(PyObject* self, PyObject* args) {
    int index = 0;
    if (!PyArg_ParseTuple(args, "i", &index)) return nullptr;
    return OnLive(self, [index](IZelFormVar& v) -> PyObject* {
        if (index < 0 || index >= v.GetSize()) return OutOfIndex();
        v.RemoveAt(index);
        return PyLong_FromLong(1);
    });
}

PyObject* InsertAt(PyObject* self, PyObject* args) {
    int index = 0;
    PyObject* value = nullptr;
    std::string text;
    if (!PyArg_ParseTuple(args, "iU", &index, &value) || !FromPyStr(value, text)) return nullptr;
    return OnLive(self, [self, index, &text](IZelFormVar& v) -> PyObject* {
        if (index < 0 || index > v.GetSize()) return OutOfIndex();
        if (!WithinCap(self, v.GetSize() + 1LL)) return nullptr;
        v.InsertStr(text, index);
        return PyLong_FromLong(1);
    });
}

PyObject* GetSize(PyObject* self, PyObject* args) {
    if (!PyArg_ParseTuple(args, "")) return nullptr;
    return OnLive(self, [](IZelFormVar& v) { return PyLong_FromLong(v.GetSize()); });
}

PyObject* SetSize(PyObject* self, PyObject* args) {
    int size = 0;
    if (!PyArg_ParseTuple(args, "i", &size)) return nullptr;
    return OnLive(self, [self, size](IZelFormVar& v) -> PyObject* {
        if (!WithinCap(self, size)) return nullptr;
        v.SetSize(size < 0 ? 0 : size);
        return PyLong_FromLong(1);
    });
}

// One text argument as engine text.
bool TextArgument(PyObject* args, std::string& text) {
    PyObject* value = nullptr;
    return PyArg_ParseTuple(args, "U", &value) && FromPyStr(value, text);
}

PyObject* FromFile(PyObject* self, PyObject* args) {
    std::string name;
    if (!TextArgument(args, name)) return nullptr;
    return OnLive(self, [self, &name](IZelFormVar& v) -> PyObject* {
        const int read = ReadFormVarFile(v, *Self(self)->name, name);
        return read < 0 ? nullptr : PyLong_FromLong(read);
    });
}

PyObject* ToFile(PyObject* self, PyObject* args) {
    std::string name;
    if (!TextArgument(args, name)) return nullptr;
    return OnLive(self, [&name](IZelFormVar& v) { return PyLong_FromLong(WriteFormVarFile(v, name)); });
}

PyObject* Trim(PyObject* self, PyObject*) {
    return OnLive(self, [](IZelFormVar& v) {
        static const char* const kSpace = " \t\r\n\v\f";
        for (int i = 0, size = v.GetSize(); i < size; ++i) {
            std::string text = v.GetStr(i);
            text.erase(text.find_last_not_of(kSpace) + 1);
            text.erase(0, text.find_first_not_of(kSpace));
            v.SetStr(text, i);
        }
        Py_RETURN_NONE;
    });
}

PyObject* Copy(PyObject* self, PyObject* args) {
    std::string name;
    if (!TextArgument(args, name)) return nullptr;
    return OnLive(self, [self, &name](IZelFormVar& v) {
        IZelFormVar* other = Self(self)->form->GetFormVar(name.c_str());
        if (!other) return PyLong_FromLong(0);
        v.Copy(other);
        return PyLong_FromLong(1);
    });
}

PyObject* Sum(PyObject* self, PyObject*) {
    return OnLive(self, [](IZelFormVar& v) {
        double sum = 0.0;
        for (int i = 0, size = v.GetSize(); i < size; ++i)
            sum += v.GetDouble(i);
        return PyFloat_FromDouble(sum);
    });
}

PyObject* SetAll(PyObject* self, PyObject* args) {
    std::string text;
    if (!TextArgument(args, text)) return nullptr;
    return OnLive(self, [&text](IZelFormVar& v) {
        for (int i = 0, size = v.GetSize(); i < size; ++i)
            v.SetStr(text, i);
        return PyLong_FromLong(1);
    });
}

PyObject* SetChange(PyObject* self, PyObject* args) {
    int flag = 1;
    if (!PyArg_ParseTuple(args, "|i", &flag)) return nullptr;
    return OnLive(self, [flag](IZelFormVar& v) {
        if (flag)
            v.SetChange();
        else
            v.ResetChange();
        return PyLong_FromLong(1);
    });
}

PyMethodDef kMethods[] = {
    {"GetName", GetName, METH_VARARGS, nullptr},
    {"RemoveAll", RemoveAll, METH_VARARGS, nullptr},
    {"RemoveAt", RemoveAt, METH_VARARGS, nullptr},
    {"InsertAt", InsertAt, METH_VARARGS, nullptr},
    {"GetSize", GetSize, METH_VARARGS, nullptr},
    {"SetSize", SetSize, METH_VARARGS, nullptr},
    {"FromFile", FromFile, METH_VARARGS, nullptr},
    {"ToFile", ToFile, METH_VARARGS, nullptr},
    {"Trim", Trim, METH_VARARGS, nullptr},
    {"Copy", Copy, METH_VARARGS, nullptr},
    {"Sum", Sum, METH_VARARGS, nullptr},
    {"SetAll", SetAll, METH_VARARGS, nullptr},
    {"SetChange", SetChange, METH_VARARGS, nullptr},
    {nullptr, nullptr, 0, nullptr},
};

Py_ssize_t Length(PyObject* self) {
    IZelFormVar* variable = Live(self);
    return variable ? variable->GetSize() : -1;
}

PyObject* Item(PyObject* self, PyObject* key) {
    int index = 0;
    if (!IndexOf(key, index)) return nullptr;
    return OnLive(self, [self, index](IZelFormVar& v) -> PyObject* {
        const std::string& name = *Self(self)->name;
        const int size = v.GetSize();
        if (index >= size) {
            RaiseRuntimeError(name + " : Index[" + std::to_string(index) + "] > Size[" +
                              std::to_string(size) + "] Error");
            return nullptr;
        }
        if (index < 0) {
            RaiseRuntimeError(name + " : Index[" + std::to_string(index) + "] < 0 Error");
            return nullptr;
        }
        return ToPyStr(v.GetStr(index));
    });
}

int AssignItem(PyObject* self, PyObject* key, PyObject* value) {
    int index = 0;
    if (!IndexOf(key, index)) return -1;
    if (!value) {
        PyErr_SetString(PyExc_TypeError, "FormVar items cannot be deleted; use RemoveAt");
        return -1;
    }
    std::string text;
    if (!StrOf(value, text)) return -1;
    PyObject* done = OnLive(self, [self, index, &text](IZelFormVar& v) -> PyObject* {
        if (index < 0) {
            RaiseIndexError(*Self(self)->name + " : Index[" + std::to_string(index) + "] < 0 Error");
            return nullptr;
        }
        if (!WithinCap(self, index + 1LL)) return nullptr;
        v.SetStr(text, index); // grows the variable when index is at or past its size
        Py_RETURN_NONE;
    });
    if (!done) return -1;
    Py_DECREF(done);
    return 0;
}

PyObject* Repr(PyObject* self) {
    return ToPyStr(*Self(self)->name);
}

int RefuseSetAttr(PyObject*, PyObject* name, PyObject*) {
    PyErr_Format(PyExc_AttributeError, "FormVar attribute '%U' cannot be set", name);
    return -1;
}

void Dealloc(PyObject* self) {
    PyTypeObject* type = Py_TYPE(self);
    delete Self(self)->name;
    type->tp_free(self);
    Py_DECREF(type);
}
} // namespace

namespace zel::script {
PyType_Spec* FormVarTypeSpec() {
    static PyType_Slot slots[] = {
        {Py_tp_methods, kMethods},
        {Py_mp_length, reinterpret_cast<void*>(Length)},
        {Py_mp_subscript, reinterpret_cast<void*>(Item)},
        {Py_mp_ass_subscript, reinterpret_cast<void*>(AssignItem)},
        {Py_tp_repr, reinterpret_cast<void*>(Repr)},
        {Py_tp_setattro, reinterpret_cast<void*>(RefuseSetAttr)},
        {Py_tp_dealloc, reinterpret_cast<void*>(Dealloc)},
        {0, nullptr},
    };
    static PyType_Spec spec = {"ZelApi.FormVar", sizeof(FormVarObject), 0, Py_TPFLAGS_DEFAULT, slots};
    return &spec;
}

// ZelApi.FormVar(name): the named variable of the calling script's form.
PyObject* NewFormVar(PyObject*, PyObject* args) {
    PyObject* value = nullptr;
    if (!PyArg_ParseTuple(args, "O", &value)) return nullptr;
    std::string name;
    if (!FromPyStr(value, name)) return nullptr; // str only: there is no unbound FormVar
    uint32_t handle = 0;
    CZelScript* engine = CallingEngine(handle);
    if (!engine) return nullptr;
    IZelForm* form = engine->GetOwner();
    IZelFormVar* variable = form ? form->GetFormVar(name.c_str()) : nullptr;
    if (!variable) {
        RaiseRuntimeError("[" + name + "] Formvar not found");
        return nullptr;
    }
    PyTypeObject* type = FormVarType();
    auto* self = reinterpret_cast<FormVarObject*>(PyType_GenericAlloc(type, 0));
    if (!self) return nullptr;
    self->engine = handle;
    self->form = form;
    self->variable = variable;
    self->name = new (std::nothrow) std::string(std::move(name));
    if (!self->name) {
        Py_DECREF(self);
        return PyErr_NoMemory();
    }
    return reinterpret_cast<PyObject*>(self);
}
} // namespace zel::script

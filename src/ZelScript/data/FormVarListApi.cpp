// VM methods that turn a form variable into a Python list or a chart-data series and back:
// ListToVar, VarToList, FormVarToChartData and ChartDataToFormVar.

#include "IZelForm.h"
#include "IZelFormVar.h"
#include "../PyRef.h"
#include "../vm/ScriptCalls.h"
#include "ZelAnal/ZelAnalExports.h"

#include <cctype>
#include <cstdint>
#include <limits>
#include <variant>

namespace {
using namespace zel::script;

// The form of the VM's engine; null without an error when the engine has none.
bool OwnerForm(PyObject* vm, IZelForm*& form) {
    IZelScript* engine = EngineOf(vm);
    form = engine ? engine->GetOwner() : nullptr;
    return engine != nullptr;
}

using Item = std::variant<int64_t, double, std::string>;

// The item as the variable stores it; false with a Python error for an item it cannot hold.
bool Convert(PyObject* object, Storage storage, Item& item) {
    if (storage == Storage::Double) {
        const double value = PyFloat_AsDouble(object);
        if (value == -1.0 && PyErr_Occurred()) return false;
        item = value;
        return true;
    }
    if (storage == Storage::Text) {
        std::string text;
        if (!FromPyStr(object, text)) return false;
        item = std::move(text);
        return true;
    }
    const long long value = PyLong_AsLongLong(object);
    if (value == -1 && PyErr_Occurred()) return false;
    const long long low = storage == Storage::ULong ? 0 : std::numeric_limits<int32_t>::min();
    const long long high = storage == Storage::ULong ? std::numeric_limits<uint32_t>::max()
                                                     : std::numeric_limits<int32_t>::max();
    if (value < low || value > high) {
        PyErr_Format(PyExc_OverflowError, "%lld does not fit the form variable", value);
        return false;
    }
    item = static_cast<int64_t>(value);
    return true;
}

PyObject* ListToVar(PyObject* vm, PyObject* args) {
    PyObject* list = nullptr;
    const char* name = nullptr;
    const char* unused = nullptr;
    if (!PyArg_ParseTuple(args, "Os|s", &list, &name, &unused)) return BadArguments();
    IZelForm* form = nullptr;
    if (!OwnerForm(vm, form)) return nullptr;
    if (!form || !PyList_Check(list)) Py_RETURN_NONE;
    return Guarded([&]() -> PyObject* {
        const std::string varName = Big5Arg(name);
        IZelFormVar* variable = NeedVar(form, varName);
        if (!variable || !WithinCap(varName, PyList_GET_SIZE(list))) return nullptr;
        const Storage storage = StorageOf(variable->GetType());
        // Read from a copy, which holds every item: a conversion runs the item's own code, which
        // may change the list.
        CPyRef copy(PyList_GetSlice(list, 0, PyList_GET_SIZE(list)));
        if (!copy) return nullptr;
        // Every item is converted before the variable changes, so a bad item loses nothing.
        std::vector<Item> items(static_cast<size_t>(PyList_GET_SIZE(copy.Get())));
        for (size_t i = 0; i < items.size(); ++i)
            if (!Convert(PyList_GET_ITEM(copy.Get(), static_cast<Py_ssize_t>(i)), storage, items[i]))
                return nullptr;
        if (!StillOwner(vm, form)) Py_RETURN_NONE;
        variable->SetSize(static_cast<int>(items.size()));
        for (size_t i = 0; i < items.size(); ++i) {
            const int at = static_cast<int>(i);
            switch (storage) {
            case Storage::Long:
                variable->SetLong(static_cast<int32_t>(std::get<int64_t>(items[i])), at);
                break;
            case Storage::ULong:
                variable->SetULong(static_cast<uint32_t>(std::get<int64_t>(items[i])), at);
                break;
            case Storage::Double:
                variable->SetDouble(std::get<double>(items[i]), at);
                break;
            case Storage::Text:
                variable->SetStr(std::get<std::string>(items[i]), at);
                break;
            }
        }
        Py_RETURN_NONE;
    });
}

PyObject* VarToList(PyObject* vm, PyObject* args) {
    const char* name = nullptr;
    const char* letter = "s";
    if (!PyArg_ParseTuple(args, "s|s", &name, &letter)) return BadArguments();
    IZelForm* form = nullptr;
    if (!OwnerForm(vm, form)) return nullptr;
    IZelFormVar* variable = form ? form->GetFormVar(Big5Arg(name).c_str()) : nullptr;
    if (!variable) Py_RETURN_NONE;
    const char type = static_cast<char>(std::tolower(static_cast<unsigned char>(letter[0])));
    if ((type != 's' && type != 'l' && type != 'f') || letter[1]) {
        PyErr_Format(PyExc_ValueError, "type letter must be s, l or f, not '%s'", letter);
        return nullptr;
    }
    return Guarded([&]() -> PyObject* {
        CPyRef list(PyList_New(0));
        if (!list) return nullptr;
        for (int i = 0; i < variable->GetSize(); ++i) {
            CPyRef item(type == 's'   ? ToPyStr(variable->GetStr(i))
                        : type == 'l' ? PyLong_FromLong(variable->GetLong(i))
                                      : PyFloat_FromDouble(variable->GetDouble(i)));
            if (!item || PyList_Append(list.Get(), item.Get()) != 0) return nullptr;
        }
        return list.Release();
    });
}

PyObject* FormVarToChartData(PyObject* vm, PyObject* args) {
    const char* name = nullptr;
    if (!PyArg_ParseTuple(args, "s", &name)) return BadArguments();
    IZelForm* form = FormOf(vm);
    if (!form) return nullptr;
    return Guarded([&]() -> PyObject* {
        IZelFormVar* variable = NeedVar(form, Big5Arg(name));
        if (!variable) return nullptr;
        std::vector<double> values(static_cast<size_t>(variable->GetSize()));
        for (size_t i = 0; i < values.size(); ++i)
            values[i] = variable->GetDouble(static_cast<int>(i));
        return ZelAnalNewSeries(values.data(), static_cast<int>(values.size()), 0);
    });
}

PyObject* ChartDataToFormVar(PyObject* vm, PyObject* args) {
    const char* name = nullptr;
    PyObject* series = nullptr;
    if (!PyArg_ParseTuple(args, "sO", &name, &series)) return BadArguments();
    IZelForm* form = FormOf(vm);
    if (!form) return nullptr;
    const double* values = nullptr;
    int size = 0;
    int begin = 0;
    if (!ZelAnalReadSeries(series, &values, &size, &begin)) {
        PyErr_SetString(PyExc_TypeError, "ChartDataToFormVar needs a ChartData series");
        return nullptr;
    }
    return Guarded([&]() -> PyObject* {
        const std::string varName = Big5Arg(name);
        IZelFormVar* variable = NeedVar(form, varName);
        const int count = size - begin;
        if (!variable || !WithinCap(varName, count)) return nullptr;
        variable->SetSize(count);
        for (int i = 0; i < count; ++i)
            variable->SetDouble(values[begin + i], i);
        return Int(count);
    });
}

PyMethodDef kMethods[] = {
    {"FormVarToChartData", FormVarToChartData, METH_VARARGS, nullptr},
    {"ChartDataToFormVar", ChartDataToFormVar, METH_VARARGS, nullptr},
    {"ListToVar", ListToVar, METH_VARARGS, nullptr},
    {"VarToList", VarToList, METH_VARARGS, nullptr},
    {nullptr, nullptr, 0, nullptr},
};
[[maybe_unused]] const bool kAdded = AddVMMethods(kMethods);
} // namespace

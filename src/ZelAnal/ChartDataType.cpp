// The ChartData type: its record's storage, the data attribute, texts and length. The type is a
// heap type made per interpreter, so that a stopped and restarted interpreter gets a fresh one.

#include "ChartDataObj.h"
#include "SeriesSlots.h"
#include "ValueBlocks.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace zel::anal {
namespace {

PyTypeObject* g_type = nullptr;

// After Py_FinalizeEx the type is gone with the interpreter's memory; only the pointer is dropped.
void ForgetType() {
    g_type = nullptr;
}

void Dealloc(PyObject* self) {
    auto* series = reinterpret_cast<ChartDataObj*>(self);
    PyTypeObject* type = Py_TYPE(self);
    if (series->m_bOwnData) GiveValues(series->m_pData, series->m_nSize);
    type->tp_free(self);
    Py_DECREF(type);
}

PyObject* Repr(PyObject*) {
    return PyUnicode_FromString("ChartData");
}

PyObject* Str(PyObject*) {
    return PyUnicode_FromString("0");
}

Py_ssize_t Length(PyObject* self) {
    return Size(reinterpret_cast<ChartDataObj*>(self));
}

PyObject* GetData(PyObject* self, void*) {
    auto* series = reinterpret_cast<ChartDataObj*>(self);
    const int size = Size(series);
    PyObject* list = PyList_New(size);
    if (!list) return nullptr;
    for (int i = 0; i < size; ++i) {
        PyObject* value = PyFloat_FromDouble(series->m_pData[i]);
        if (!value) {
            Py_DECREF(list);
            return nullptr;
        }
        PyList_SET_ITEM(list, i, value);
    }
    return list;
}

// A list of another length gives the series storage of its own; one of the same length is
// written into the present storage, lent memory included. Every item is read before anything
// changes, so a bad item leaves the series as it was.
int SetSeriesData(PyObject* self, PyObject* value, void*) {
    auto* series = reinterpret_cast<ChartDataObj*>(self);
    if (!value || !PyList_Check(value)) {
        PyErr_SetString(PyExc_TypeError, "ChartData.data takes a list");
        return -1;
    }
    const Py_ssize_t count = PyList_GET_SIZE(value);
    if (count > std::numeric_limits<int32_t>::max()) {
        PyErr_SetString(PyExc_OverflowError, "list too long for a series");
        return -1;
    }
    // Read from a copy, which holds every item: an item's __float__ may change the list.
    PyObject* copy = PyList_GetSlice(value, 0, count);
    if (!copy) return -1;
    std::vector<double> values(static_cast<size_t>(count));
    for (Py_ssize_t i = 0; i < count; ++i) {
        values[i] = PyFloat_AsDouble(PyList_GET_ITEM(copy, i));
        if (values[i] == -1.0 && PyErr_Occurred()) {
            Py_DECREF(copy);
            return -1;
        }
    }
    Py_DECREF(copy);
    if (count != series->m_nSize) {
        if (!Reallocate(series, count)) return -1;
        series->m_nBegin = 0;
    }
    std::copy(values.begin(), values.end(), series->m_pData);
    return 0;
}

PyGetSetDef kGetSet[] = {
    {"data", GetData, SetSeriesData, nullptr, nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

PyType_Slot kSlots[] = {
    {Py_tp_dealloc, reinterpret_cast<void*>(Dealloc)},
    {Py_tp_repr, reinterpret_cast<void*>(Repr)},
    {Py_tp_str, reinterpret_cast<void*>(Str)},
    {Py_tp_getset, kGetSet},
    {Py_tp_richcompare, reinterpret_cast<void*>(Compare)},
    {Py_mp_length, reinterpret_cast<void*>(Length)},
    {Py_mp_subscript, reinterpret_cast<void*>(Subscript)},
    {Py_mp_ass_subscript, reinterpret_cast<void*>(AssignItem)},
    {Py_nb_add, reinterpret_cast<void*>(Add)},
    {Py_nb_subtract, reinterpret_cast<void*>(Subtract)},
    {Py_nb_multiply, reinterpret_cast<void*>(Multiply)},
    {Py_nb_true_divide, reinterpret_cast<void*>(Divide)},
    {Py_nb_power, reinterpret_cast<void*>(Power)},
    {Py_nb_negative, reinterpret_cast<void*>(Negative)},
    {Py_nb_absolute, reinterpret_cast<void*>(Absolute)},
    {Py_nb_invert, reinterpret_cast<void*>(Invert)},
    {Py_nb_and, reinterpret_cast<void*>(And)},
    {Py_nb_or, reinterpret_cast<void*>(Or)},
    {0, nullptr},
};

// Not a base type (the record is read by exact type) and without a constructor: scripts make
// series with array() and the functions.
PyType_Spec kSpec = {"ZelAnal.ChartData", sizeof(ChartDataObj), 0,
                     Py_TPFLAGS_DEFAULT | Py_TPFLAGS_DISALLOW_INSTANTIATION, kSlots};

} // namespace

PyTypeObject* SeriesType() {
    if (g_type) return g_type;
    PyObject* type = PyType_FromSpec(&kSpec);
    if (!type) return nullptr;
    g_type = reinterpret_cast<PyTypeObject*>(type);
    Py_AtExit(ForgetType);
    return g_type;
}

bool IsSeries(PyObject* object) {
    return g_type && Py_IS_TYPE(object, g_type);
}

ChartDataObj* NewSeries(int64_t size, int64_t begin) {
    if (size < 0) size = 0;
    if (size > std::numeric_limits<int32_t>::max()) {
        PyErr_NoMemory();
        return nullptr;
    }
    begin = std::clamp<int64_t>(begin, 0, size);
    PyTypeObject* type = SeriesType();
    if (!type) return nullptr;
    ChartDataObj* series = PyObject_New(ChartDataObj, type);
    if (!series) return nullptr;
    series->m_pData = nullptr;
    series->m_nSize = 0;
    series->m_bOwnData = 1;
    series->m_nBegin = static_cast<int32_t>(begin);
    if (!Reallocate(series, size)) {
        Py_DECREF(series);
        return nullptr;
    }
    std::fill(series->m_pData, series->m_pData + begin, kEmptyMark);
    return series;
}

bool Reallocate(ChartDataObj* series, int64_t size) {
    double* values = nullptr;
    if (size > 0) {
        values = TakeValues(size);
        if (!values) {
            PyErr_NoMemory();
            return false;
        }
    }
    if (series->m_bOwnData) GiveValues(series->m_pData, series->m_nSize);
    series->m_pData = values;
    series->m_nSize = static_cast<int32_t>(size > 0 ? size : 0);
    series->m_bOwnData = 1;
    return true;
}

void Lend(ChartDataObj* series, double* values, int size) {
    if (series->m_bOwnData) GiveValues(series->m_pData, series->m_nSize);
    series->m_pData = values;
    series->m_nSize = values && size > 0 ? size : 0;
    series->m_bOwnData = 0;
}

bool ReadNumber(PyObject* object, double& value) {
    if (PyFloat_CheckExact(object)) {
        value = PyFloat_AS_DOUBLE(object);
        return true;
    }
    if (PyLong_CheckExact(object)) {
        value = PyLong_AsDouble(object);
        return !(value == -1.0 && PyErr_Occurred());
    }
    value = 0.0;
    return true;
}

bool IsTrue(double value) {
    return std::trunc(value + 1e-10) != 0.0;
}

} // namespace zel::anal

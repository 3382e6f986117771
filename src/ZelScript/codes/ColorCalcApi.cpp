// VM methods that colour prices row by row into long form variables: by their move against the
// reference and the day's limits, by the quote's up/down state, or against a compare value. A
// negative colour is a palette id negated; the Ex forms colour only the rows new at the front of
// lists that grow newest-first.

#include "IZelForm.h"
#include "IZelFormVar.h"
#include "../vm/ScriptCalls.h"

#include <cstdlib>
#include <utility>

namespace {
using namespace zel::script;

constexpr int32_t kNoValue = -2;
constexpr int32_t kUp = -3;
constexpr int32_t kDown = -4;
constexpr int32_t kUnchanged = -5;
constexpr int32_t kMarked = 0x00AC0056;

using Colours = std::pair<int32_t, int32_t>; // first (the move), second (the limits)

// The variables of the names, in order; false with the not-found error of the first missing.
bool Find(IZelForm* form, std::initializer_list<std::pair<const char*, IZelFormVar**>> names) {
    for (const auto& [name, variable] : names)
        if (!(*variable = NeedVar(form, Big5Arg(name)))) return false;
    return true;
}

int Size(IZelFormVar* variable) {
    return variable->GetSize();
}

// Writes the colours of the value's rows into first and second. When incremental and the lists
// grew at the front since the last call, only the new rows are computed and inserted there; the
// outputs end with as many rows as the value either way.
template <class Colour>
void Store(IZelFormVar* value, IZelFormVar* first, IZelFormVar* second, bool incremental, bool backwards,
           Colour colour) {
    const int rows = Size(value);
    if (incremental && Size(first) == Size(second) && rows > Size(first)) {
        const int added = rows - Size(first);
        OpenFront(*first, added);
        OpenFront(*second, added);
        for (int row = 0; row < added; ++row) {
            const Colours colours = colour(row);
            first->SetLong(colours.first, row);
            second->SetLong(colours.second, row);
        }
        return;
    }
    first->SetSize(rows);
    second->SetSize(rows);
    for (int step = 0; step < rows; ++step) {
        const int row = backwards ? rows - 1 - step : step;
        const Colours colours = colour(row);
        first->SetLong(colours.first, row);
        second->SetLong(colours.second, row);
    }
}

// The shared body of CalcUpDownColor (marked, not incremental) and CalcUpDownColorEx.
PyObject* UpDown(PyObject* vm, PyObject* args, bool ex) {
    const char *valueName = nullptr, *refName = nullptr, *upperName = nullptr, *lowerName = nullptr;
    const char *firstName = nullptr, *secondName = nullptr, *markName = nullptr;
    int base = 8;
    const bool parsed = ex ? PyArg_ParseTuple(args, "ssssss|i", &valueName, &refName, &upperName, &lowerName,
                                              &firstName, &secondName, &base)
                           : PyArg_ParseTuple(args, "ssssss|is", &valueName, &refName, &upperName, &lowerName,
                                              &firstName, &secondName, &base, &markName);
    if (!parsed) return BadArguments();
    return Guarded([&]() -> PyObject* {
        IZelForm* form = FormOf(vm);
        IZelFormVar *value = nullptr, *ref = nullptr;
        if (!form || !Find(form, {{valueName, &value}, {refName, &ref}})) return nullptr;
        if (!value->GetChange() && !ref->GetChange()) Py_RETURN_NONE;
        IZelFormVar *upper = nullptr, *lower = nullptr, *first = nullptr, *second = nullptr, *mark = nullptr;
        if (!Find(form,
                  {{upperName, &upper}, {lowerName, &lower}, {firstName, &first}, {secondName, &second}}))
            return nullptr;
        if (markName && *markName && !(mark = NeedVar(form, Big5Arg(markName)))) return nullptr;

        const bool perRow = Size(value) == Size(ref);
        const int32_t baseColour = -base;
        auto colour = [&](int row) -> Colours {
            const int at = perRow ? row : 0;
            const int32_t v = value->GetLong(row), r = ref->GetLong(at);
            const int32_t u = upper->GetLong(at), l = lower->GetLong(at);
            if (ex && v == 0 && r == 0) {
                if (u == 0) return l != 0 ? Colours{baseColour, kUp} : Colours{kNoValue, baseColour};
                if (l == 0) return {baseColour, kDown};
                return {kUnchanged, baseColour};
            }
            if (!ex && (v == 0 || (r == 0 && u == 0 && l == 0))) return {kNoValue, baseColour};
            Colours colours;
            if (v == u)
                colours = {baseColour, kUp};
            else if (v == l)
                colours = {baseColour, kDown};
            else
                colours = {v == r ? kUnchanged : v > r ? kUp : kDown, baseColour};
            if (mark && v == mark->GetLong(at)) colours.second = kMarked;
            return colours;
        };
        Store(value, first, second, ex, ex, colour);
        Py_RETURN_NONE;
    });
}

PyObject* CalcUpDownColor(PyObject* vm, PyObject* args) {
    return UpDown(vm, args, false);
}
PyObject* CalcUpDownColorEx(PyObject* vm, PyObject* args) {
    return UpDown(vm, args, true);
}

// The colours of a quote's up/down state: 1 limit up, 2 up, 3 (or 0) unchanged, 4 down, 5 limit down.
Colours StateColours(int32_t state, int32_t baseColour) {
    switch (state) {
    case 0:
    case 3:
        return {kUnchanged, baseColour};
    case 1:
        return {baseColour, kUp};
    case 2:
        return {kUp, baseColour};
    case 4:
        return {kDown, baseColour};
    case 5:
        return {baseColour, kDown};
    default:
        return {kNoValue, baseColour};
    }
}

PyObject* UpDownCur(PyObject* vm, PyObject* args, bool ex) {
    const char *valueName = nullptr, *stateName = nullptr, *firstName = nullptr, *secondName = nullptr;
    int base = 8;
    if (!PyArg_ParseTuple(args, "ssss|i", &valueName, &stateName, &firstName, &secondName, &base))
        return BadArguments();
    return Guarded([&]() -> PyObject* {
        IZelForm* form = FormOf(vm);
        IZelFormVar *value = nullptr, *state = nullptr;
        if (!form || !Find(form, {{valueName, &value}, {stateName, &state}})) return nullptr;
        if (!state->GetChange()) Py_RETURN_NONE;
        IZelFormVar *first = nullptr, *second = nullptr;
        if (!Find(form, {{firstName, &first}, {secondName, &second}})) return nullptr;
        if (Size(value) == 0 || Size(state) == 0) {
            first->SetSize(Size(value));
            second->SetSize(Size(value));
            Py_RETURN_NONE;
        }
        Store(value, first, second, ex, ex,
              [&](int row) { return StateColours(state->GetLong(row), -base); });
        Py_RETURN_NONE;
    });
}

PyObject* CalcUpDownColorCur(PyObject* vm, PyObject* args) {
    return UpDownCur(vm, args, false);
}
PyObject* CalcUpDownColorCurEx(PyObject* vm, PyObject* args) {
    return UpDownCur(vm, args, true);
}

PyObject* Compare(PyObject* vm, PyObject* args, bool ex) {
    const char *valueName = nullptr, *compareText = nullptr, *outName = nullptr;
    if (!PyArg_ParseTuple(args, "sss", &valueName, &compareText, &outName)) return BadArguments();
    return Guarded([&]() -> PyObject* {
        IZelForm* form = FormOf(vm);
        IZelFormVar *value = nullptr, *out = nullptr;
        if (!form || !Find(form, {{valueName, &value}, {outName, &out}})) return nullptr;
        // The compare text names a variable when one exists, else it is a constant number.
        const std::string compareName = Big5Arg(compareText);
        IZelFormVar* compare = form->GetFormVar(compareName.c_str());
        const int32_t constant = static_cast<int32_t>(std::atol(compareName.c_str()));
        auto colour = [&](int row) -> int32_t {
            if (!compare && compareName.empty()) return kUnchanged;
            const int32_t b = value->GetLong(row), c = compare ? compare->GetLong(row) : constant;
            return b == c ? kUnchanged : b > c ? kUp : kDown;
        };
        const int rows = Size(value);
        if (ex && rows > Size(out)) {
            const int added = rows - Size(out);
            OpenFront(*out, added);
            for (int row = 0; row < added; ++row)
                out->SetLong(colour(row), row);
            Py_RETURN_NONE;
        }
        if (!ex) out->RemoveAll();
        out->SetSize(rows);
        for (int step = 0; step < rows; ++step) {
            const int row = ex ? rows - 1 - step : step;
            out->SetLong(colour(row), row);
        }
        Py_RETURN_NONE;
    });
}

PyObject* CalcCompareColor(PyObject* vm, PyObject* args) {
    return Compare(vm, args, false);
}
PyObject* CalcCompareColorEx(PyObject* vm, PyObject* args) {
    return Compare(vm, args, true);
}

PyMethodDef kMethods[] = {
    {"CalcUpDownColor", CalcUpDownColor, METH_VARARGS, nullptr},
    {"CalcUpDownColorEx", CalcUpDownColorEx, METH_VARARGS, nullptr},
    {"CalcUpDownColorCur", CalcUpDownColorCur, METH_VARARGS, nullptr},
    {"CalcUpDownColorCurEx", CalcUpDownColorCurEx, METH_VARARGS, nullptr},
    {"CalcCompareColor", CalcCompareColor, METH_VARARGS, nullptr},
    {"CalcCompareColorEx", CalcCompareColorEx, METH_VARARGS, nullptr},
    {nullptr, nullptr, 0, nullptr},
};
[[maybe_unused]] const bool kAdded = AddVMMethods(kMethods);
} // namespace

// The VM method that asks an order button to check its order and fill its values: the button
// runs its check when its CHECKANDSETVAL property is set and leaves the outcome in
// RESULT_CHECKANDSETVAL.

#include "FormApi.h"
#include "IZelForm.h"
#include "ScriptText.h"

#include <cstdlib>
#include <string>

namespace {
using namespace zel::script;

PyObject* OrderCheckAndSetVal(PyObject* vm, PyObject* args) {
    const char* name = nullptr;
    IZelForm* form = nullptr;
    if (!PyArg_ParseTuple(args, "s", &name) || !OwnerOf(vm, form)) return nullptr;
    if (!form) return PyLong_FromLong(0);
    const std::string control = Utf8ToBig5(name);
    form->SetProperty(control + ".CHECKANDSETVAL", "");
    std::string result = "0";
    form->GetProperty(control + ".RESULT_CHECKANDSETVAL", result);
    return PyLong_FromLong(std::strtol(result.c_str(), nullptr, 10));
}

PyMethodDef kMethods[] = {
    {"OrderCheckAndSetVal", OrderCheckAndSetVal, METH_VARARGS, nullptr},
    {nullptr, nullptr, 0, nullptr},
};
[[maybe_unused]] const bool kAdded = AddVMMethods(kMethods);
} // namespace

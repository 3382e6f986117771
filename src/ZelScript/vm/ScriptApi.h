#pragma once
// What the VM methods of the script API share: each is a METH_VARARGS function of the VM object
// that reaches its engine, form and services through these calls.

#include "IZelScript.h"
#include "../engine/ScriptText.h"
#include "ZelApiModule.h"
#include "../ZelScriptExports.h"

class IZelForm;

namespace zel::script {
// The engine of a VM object, or null with a RuntimeError when the engine is gone.
ZEL_SCRIPT_API IZelScript* EngineOf(PyObject* vm);
// Whether the form is still the owner of the VM's engine after the call ran the script's own
// code (an item's conversion, a nested loop): a form closed meanwhile is not, and the call
// returns without touching it. Sets no Python error.
bool StillOwner(PyObject* vm, IZelForm* form);
} // namespace zel::script

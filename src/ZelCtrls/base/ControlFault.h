#pragma once
// A fault met while a control is read from its CONTROL element or created, or while a colour
// rule of the form is read.

#include "ZelCtrls/ZelCtrlsApi.h"

#include <string>

class IZelForm;

// Told to the form, which shows all of its build's faults in one box; without a form it is a box
// of its own.
ZEL_CTRLS_API void NoteControlFault(IZelForm* form, const std::string& message);

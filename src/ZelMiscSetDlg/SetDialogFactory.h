#pragma once
// The designer dialogs library's factory pair, found by name by the designer's form main frame.

#include "IZelDialog.h"
#include "ZelExport.h"

extern "C" {
// The new dialog of that name (no parent window), or null for a name the library does not make.
ZEL_EXPORT IZelDialog* CreateZelSetDialog(const char* name);
// Deletes the dialog when the name is one of the factory's and the dialog is not null.
ZEL_EXPORT void DestroyZelSetDialog(const char* name, IZelDialog* dialog);
}

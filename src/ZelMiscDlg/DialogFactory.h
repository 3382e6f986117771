#pragma once
// The dialogs library's factory pair (the form main frame finds them by name; programs that link
// the library call them directly).

#include "IZelDialog.h"
#include "ZelMiscDlg/ZelMiscDlgApi.h"

extern "C" {
// The new dialog of that name, or null for a name the library does not make.
ZEL_MISCDLG_API IZelDialog* CreateZelDialog(const char* name);
// Deletes the dialog when the name is one of the factory's; otherwise does nothing.
ZEL_MISCDLG_API void DestroyZelDialog(const char* name, IZelDialog* dialog);
}

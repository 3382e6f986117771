#pragma once
// The login window's controls as its dialog template lays them out: kind, text and place (in
// dialog units of the template's font) of each control, created in template order, which is
// also the tab order. The skin moves and sizes them afterwards.

class CBitmapDialog;

namespace login {

// Sets the template's font and size on the dialog and creates every control as a direct child
// that CBitmapDialog::GetDlgItem finds by its id.
void CreateLoginControls(CBitmapDialog& dialog);

} // namespace login

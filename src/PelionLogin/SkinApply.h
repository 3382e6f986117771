#pragma once
// Applies a read skin to a dialog: title, background and shape, then every control the skin
// names that the dialog has (found by id): place, size, visibility, button images, logo image
// and the status line's background colour.

class CBitmapDialog;
struct CLoginSkin;

void ApplyLoginSkin(CBitmapDialog& dialog, const CLoginSkin& skin);

#pragma once
// The base of the main program's frame services (IZelMainProc of the main window, IZelChildProc
// of the screen frames).

#include "IZelBase.h"
#include "ZelMsg.h"

// What every frame-like object of the main program offers: its window.
class IZelBaseProc : public IZelBase {
public:
    virtual zel::HWND GetHwnd() = 0;
};

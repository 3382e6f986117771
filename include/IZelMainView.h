#pragma once
// The icon desk behind the screens (UI shell). The form main frame keeps it and opens it with
// SetZelMenu, Open and SetMainFrame, in this order. Designed relative order.

#include "IZelBase.h"

#include <string>

class IZelMainProc;
class IZelMenu;

class IZelMainView : public IZelBase {
public:
    virtual void SetZelMenu(IZelMenu* menu) = 0;
    virtual void Open(const std::string& file) = 0;
    virtual void SetMainFrame(IZelMainProc* mainProc) = 0;
};

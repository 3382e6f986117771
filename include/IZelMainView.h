#pragma once
// The icon desk behind the screens (UI shell). The form main frame keeps it and opens it with
// SetZelMenu, Open and SetMainFrame, in this order. Designed relative order.

#include "IZelBase.h"

#include <string>

class IZelMainProc;
class IZelMenu;
struct ZelMenu;

class IZelMainView : public IZelBase {
public:
    virtual void SetZelMenu(IZelMenu* menu) = 0;
    virtual void Open(const std::string& file) = 0;
    virtual void SetMainFrame(IZelMainProc* mainProc) = 0;
    // Puts an icon for the screen of the menu node, with that text, on the desk.
    virtual void AddIcon(ZelMenu* node, const std::string& text) = 0;
};

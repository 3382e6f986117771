#pragma once
// The form main frame: the one object of the screen runtime that every open screen shares.
// This header holds the operations that forms and controls call of it, in their designed
// relative order; the frame's other operations take their slots between these when the frame
// itself is built.

#include "IZelBase.h"

#include <string>

class IZelCmpr;
class IZelDialog;
class IZelMainProc;
class IZelMainView;
class IZelMenu;
class IZelTabGrp;
class IZelToolBar;
struct ZelUserInfo;

class IZelMainFrame : public IZelBase {
public:
    // The main application's interface, null before SetMainWindow.
    virtual IZelMainProc* GetMainProc() = 0;
    virtual IZelMenu* GetMainMenu() = 0;
    // Tool bar 0 to 4 (the main application opens five).
    virtual IZelToolBar* GetToolBar(int index) = 0;
    // Calls SetZelMenu (menu), Open (file) and SetMainFrame (main application) on the view.
    virtual void OpenMainView(IZelMainView* view, IZelMenu* menu, const std::string& file) = 0;
    virtual IZelMainView* GetMainView() = 0;
    virtual ZelUserInfo* GetZelUserInfo() = 0;
    // Setting dialogs: null at run time (the designer's frame returns them).
    virtual IZelDialog* CreateSetDialog(const std::string& name) = 0;
    virtual void DestroySetDialog(const std::string& name, IZelDialog* dialog) = 0;
    // Dialogs of the dialogs library by name; every create is followed by a destroy.
    virtual IZelDialog* CreateRunDialog(const std::string& name) = 0;
    virtual void DestroyRunDialog(const std::string& name, IZelDialog* dialog) = 0;
    virtual IZelTabGrp* GetUserTabGrp() = 0;
    // The codec, loaded from Bin on first use; null when it is missing.
    virtual IZelCmpr* GetZelCmpr() = 0;
};

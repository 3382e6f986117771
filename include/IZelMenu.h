#pragma once
// The module interfaces of the menu library: the main menu, tool bars, hot keys, tab groups and
// the active-tab strip. The form main frame makes them by module name ("ZelMainMenu",
// "ZelToolBar", "ZelHotKey", "ZelTabGrp", "UserTabGrp", "ZelActTab") and owns them. Each holds
// the operations that the screen runtime calls, in their designed relative order; the others
// take their slots between these when the library is built.

#include "IZelBase.h"

#include <cstdint>
#include <string>
#include <vector>

class CFormColor;
class IZelMainProc;
class QMenuBar;
class QToolBar;
class QWidget;
class ZelUIActTabBar;

// One node of a menu file, owned by the menu module.
struct ZelMenu {
    std::string m_strTRCode; // the screen code (TRCODE)
    std::string m_strName;   // NAME
    std::string m_strDisp;   // the text of its menu element
    int m_nID = 0;           // the command id that opening it sends
};

class IZelMenu : public IZelBase {
public:
    // A file of the Data folder.
    virtual void SetFileName(const std::string& name) = 0;
    virtual void Open() = 0;
    virtual ZelMenu* GetMenuItemByCode(const std::string& code) = 0;
    // The window menu that Open builds into.
    virtual void SetMenu(QMenuBar* menu) = 0;
    // The user's four right words (copied); allowFutures 0 hides the futures screens.
    virtual void SetUserRight(const uint32_t* rights, int allowFutures) = 0;
    virtual int IsItemAllowed(ZelMenu* node) = 0;
};

class IZelToolBar : public IZelBase {
public:
    virtual void SetFileName(const std::string& name) = 0;
    virtual void SetToolBarWnd(QToolBar* window) = 0;
    virtual void SetZelMenu(IZelMenu* menu) = 0;
    virtual void Create() = 0;
    // Focuses the screen-number box; the window that had the focus, or null without the box.
    virtual QWidget* FocusTRCombo() = 0;
    virtual void Save() = 0;
    virtual void SetToolBarIndex(int index) = 0;
    virtual void SetMainProc(IZelMainProc* mainProc) = 0;
    virtual void SetUserKind(int userType) = 0;
    virtual void SelectAccount(const std::string& account) = 0;
    // Six texts: an account and its five new detail texts.
    virtual void ReloadAccounts(const std::vector<std::string>& fields) = 0;
};

class IZelHotKey : public IZelBase {
public:
    virtual void Open(const std::string& name) = 0;
    virtual void Save(const std::string& path) = 0;
    virtual void SetMainProc(IZelMainProc* mainProc) = 0;
    virtual void SetZelMenu(IZelMenu* menu) = 0;
    // 1 when the virtual key was a hot key and ran, else 0.
    virtual int ProcessKey(int virtualKey) = 0;
};

// The system tab groups ("ZelTabGrp") and the user's own ("UserTabGrp").
class IZelTabGrp : public IZelBase {
public:
    virtual void SetZelMenu(IZelMenu* menu) = 0;
    // 1 on success.
    virtual int Open(const std::string& name) = 0;
};

class IZelActTab : public IZelBase {
public:
    virtual void SetZelMenu(IZelMenu* menu) = 0;
    // barMode 0: no bar; 1: the main window's bar; 2: a screen frame's own bar.
    virtual int Open(const std::string& name, int barMode) = 0;
    virtual void SetActTabBar(ZelUIActTabBar* bar) = 0;
    virtual void SetMainProc(IZelMainProc* mainProc) = 0;
    virtual void SetNorForeColor(const CFormColor& colour) = 0;
    virtual void SetNorBackColor(const CFormColor& colour) = 0;
    virtual void SetSelForeColor(const CFormColor& colour) = 0;
    virtual void SetSelBackColor(const CFormColor& colour) = 0;
};

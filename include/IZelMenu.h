#pragma once
// The module interfaces of the menu library: the main menu and the active-tab strip (hot keys,
// tab groups and tool bars have headers of their own). The form main frame makes them by module name ("ZelMainMenu",
// "ZelToolBar", "ZelHotKey", "ZelTabGrp", "UserTabGrp", "ZelActTab") and owns them. Each holds
// the operations that the screen runtime calls, in their designed relative order; the others
// take their slots between these when the library is built.

#include "IZelBase.h"
#include "IZelToolBar.h"
#include "ZelMsg.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class CFormColor;
class IZelBaseProc;
class IZelMainProc;
class QMenuBar;
class QToolBar;
class QWidget;
class ZelUIActTabBar;
struct ZelActTabItem;

// One node of a menu file, owned by the menu module; the root node stands for the file.
struct ZelMenu {
    int m_bShow = 0;            // DISP="Y"
    int m_bMulti = 1;           // MULTI: more than one window of the screen
    uint32_t m_dwGrade = 0;     // GRADE (hexadecimal), the groups of the user's right word
    int m_nSpare1 = 0;
    int m_nSpare2 = 0;
    int m_nSpare3 = 0;
    int m_nType = 0;            // TYPE, one of ZelMenuType
    int m_nID = 0;              // the command id that opening it sends
    int m_nTabGrp = 0;          // TABGROUP: the system tab group it opens
    std::string m_strFile;      // FILE; absolute in the form folder for FORM and FORMDLG
    std::string m_strTRCode;    // the screen code (TRCODE)
    std::string m_strName;      // the display name (element text, or NAME)
    std::string m_strIcon;      // ICON
    std::vector<ZelMenu*> m_arChild; // owned
    int m_nUserTabGrp = 0;      // the user tab group holding the screen, 0 none
    int m_bHitCount = 1;        // HITCOUNT="FALSE" clears it
    int m_nOpenCnt = 0;         // OPENCNT, or the screen set's count: open windows allowed
};

enum ZelMenuType { ZM_FORM = 1, ZM_DLL, ZM_SEP, ZM_FUNC, ZM_EXEC, ZM_SHELL, ZM_WFORM, ZM_FORMDLG };

class IZelMenu : public IZelBase {
public:
    // A file of the Data folder.
    virtual void SetFileName(const std::string& name) = 0;
    // Reads the menu file, builds the window menu, then reads the screen sets.
    virtual void Open() = 0;
    virtual ZelMenu* GetMenuItemByID(int id) = 0;
    virtual ZelMenu* GetMenuItemByCode(const std::string& code) = 0;
    // The window menu that Open builds into.
    virtual void SetMenu(QMenuBar* menu) = 0;
    // The user's four right words (copied); allowFutures 0 hides the futures screens.
    virtual void SetUserRight(const uint32_t* rights, int allowFutures) = 0;
    // On: the check screen "8000" may be opened.
    virtual void SetCheckMode(int on) = 0;
    // Null before a successful load.
    virtual ZelMenu* GetRootMenu() = 0;
    // Whether the user may see and open the node. Rights shape the menus only; the servers
    // check every request themselves.
    virtual int IsItemAllowed(ZelMenu* node) = 0;
    // 9100..9200: a user tab group's number.
    virtual int IsUserScreenCode(const std::string& code) = 0;
    // A user who started without a server connection.
    virtual int IsSpecialUser() = 0;
    // 9501..9899.
    virtual int IsLocalScreenCode(const std::string& code) = 0;
    virtual void LoadScreenSet() = 0;
};

// The main window's strip of open screens, and a screen frame's tab-group bar: reads the
// strip's settings file and passes the tab operations on to the UI shell's bar.
class IZelActTab : public IZelBase {
public:
    virtual void SetZelMenu(IZelMenu* menu) = 0;
    // barMode 0: no bar, the answer is whether the file's USE is "Y"; 1: the main window's
    // bar; 2: a screen frame's own bar. With a bar the answer is 1 once it is styled.
    virtual int Open(const std::string& name, int barMode) = 0;
    virtual void SetActTabBar(ZelUIActTabBar* bar) = 0;
    // list: a virtual screen 0..3, -1 the bar's current one.
    virtual void InsertTabItem(ZelActTabItem* item, int list) = 0;
    virtual void DeleteTabItem(ZelActTabItem* item, int list) = 0;
    // The bar's current list is meant; list is not passed on.
    virtual void ChangeTabItem(ZelActTabItem* item, int list) = 0;
    virtual void SelectTabItem(ZelActTabItem* item, int list) = 0;
    // The bar's owner: the main window (bar mode 1) or a screen frame (bar mode 2).
    virtual void SetMainProc(IZelBaseProc* owner) = 0;
    virtual IZelBaseProc* GetMainProc() = 0;
    virtual int MoveTabItem(zel::HWND window, int list) = 0;
    virtual void RedrawActTab() = 0;
    virtual void DeleteTabItems() = 0;
    // The bar's current virtual screen.
    virtual void SetBarOption(int screen) = 0;
    virtual int GetBarOption() = 0;
    virtual void SetNorForeColor(const CFormColor& colour) = 0;
    virtual void SetNorBackColor(const CFormColor& colour) = 0;
    virtual void SetSelForeColor(const CFormColor& colour) = 0;
    virtual void SetSelBackColor(const CFormColor& colour) = 0;
};

#pragma once
// A tool bar of the main window: one tool-bar file read into a tree of items, one group of it
// shown as buttons in a UI-shell tool-bar window. Made by module name ("ZelToolBar").

#include "IZelBase.h"

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

class IZelMainProc;
class IZelMenu;
class QMenu;
class QToolBar;
class QWidget;
struct ZelMenu;

// To the main window: open a user screen number; the message bytes hold the code text.
constexpr uint32_t UM_OPEN_SCREEN = 2034;

// The kinds of a tool-bar item (TYPE).
enum ZelToolBarKind {
    ZTB_NONE = 0,
    ZTB_NORMAL = 1,
    ZTB_SEP = 2,
    ZTB_TREDIT = 3,
    ZTB_GROUP = 4,
    ZTB_BUTTON = 5,
    ZTB_GROUPBTN = 6,
    ZTB_FOLDER = 7,
    ZTB_URLEDIT = 10,
    ZTB_CODECOMBO = 11,
    ZTB_USERINFO = 12,
    ZTB_CTIWINDOW = 13,
};

// One NODE of a tool-bar file; the root item stands for the file.
struct ZelToolBar {
    std::string m_strTRCode;
    std::string m_strName;
    std::string m_strIcon;           // absolute: image folder, separator, ICON
    int m_nID = 0;                   // command id, 9900 and up
    ZelMenu* m_pMenu = nullptr;      // the screen code's menu node, not owned
    int m_nType = 0;                 // ZelToolBarKind
    int m_nStyle = 0;                // 0 BUTTON, 1 SEP, 2 CHECK, 4 GROUP, 6 CHECKGROUP
    ZelToolBar* m_pParent = nullptr; // not owned
    std::string m_strProp;
    std::string m_strValue;
    std::string m_strToolTip;
    std::vector<ZelToolBar*> m_arChild; // owned
    int m_bLastAct = 0;
};

class IZelToolBar : public IZelBase {
public:
    // A file of the Data folder.
    virtual void SetFileName(const std::string& name) = 0;
    virtual void SetToolBarWnd(QToolBar* window) = 0;
    // Must be set before Create: reading looks menu nodes up.
    virtual void SetZelMenu(IZelMenu* menu) = 0;
    virtual void BuildItemMenu(QMenu* menu, ZelToolBar* item) = 0;
    virtual void BuildGroupMenu(QMenu* menu, ZelToolBar* item) = 0;
    virtual void Create() = 0;
    virtual ZelToolBar* GetButtonInfo(int id) = 0;
    virtual void ShowGroup(ZelToolBar* group) = 0;
    virtual int GetMinSize() = 0;
    virtual int GetBreak() = 0;
    // Adds a screen to the screen-number box's history.
    virtual void SetTRCode(ZelMenu* node) = 0;
    // Focuses the screen-number box; the window that had the focus, or null without the box.
    virtual QWidget* FocusTRCombo() = 0;
    virtual ZelToolBar* GetButtonArray() = 0;
    virtual void WriteXML(std::ostream& file) = 0;
    virtual void WriteNode(std::ostream& file, ZelToolBar* item, int depth) = 0;
    // Writes the bar back to its file; a failure keeps the old file and says so in a box.
    virtual void Save() = 0;
    // The bar's next-id mark: the number after its last entry read, or the id of the entry
    // SetLastAct was last given (the settings page numbers its new entries from the marks).
    virtual int GetLastAct() = 0;
    // Registers an entry under its id; a null entry unregisters the id.
    virtual void SetButtonInfo(int id, ZelToolBar* item) = 0;
    virtual void SetLastAct(ZelToolBar* item) = 0;
    virtual ZelToolBar* SelectButton(int id) = 0;
    virtual ZelToolBar* GetSelectedButton() = 0;
    virtual std::string GetName() = 0;
    virtual QToolBar* GetToolBarWnd() = 0;
    virtual void UpdateToolTips() = 0;
    virtual void FreeItems(ZelToolBar* item) = 0;
    virtual void SetToolBarIndex(int index) = 0;
    virtual int IsContextMenu() = 0;
    virtual void SetMainProc(IZelMainProc* mainProc) = 0;
    virtual void SetUserKind(int userType) = 0;
    virtual void SelectAccount(const std::string& account) = 0;
    // Six texts: an account and its five new detail texts.
    virtual void ReloadAccounts(const std::vector<std::string>& fields) = 0;
    // Makes the buttons again for the group of the entry, as ShowGroup does; a null entry shows
    // no group's buttons.
    virtual void RebuildButtons(ZelToolBar* entry) = 0;
};

#pragma once
// One tool bar of the main window: a tool-bar file read into a tree of items, one group of it
// shown as buttons (and boxes) in a UI-shell tool-bar window, and the user's bar written back.

#include "MenuIds.h"
#include "IZelMenu.h"
#include "ToolBarCombos.h"

#include <QPixmap>
#include <QPointer>
#include <QToolBar>

#include <map>

class CXMLNode;
class QAction;
class QFont;
class QImage;

class CZelToolBarImpl : public IZelToolBar {
public:
    CZelToolBarImpl() = default;
    ~CZelToolBarImpl() override;

    void SetFileName(const std::string& name) override;
    void SetToolBarWnd(QToolBar* window) override;
    void SetZelMenu(IZelMenu* menu) override;
    void BuildItemMenu(QMenu* menu, ZelToolBar* item) override;
    void BuildGroupMenu(QMenu* menu, ZelToolBar* item) override;
    void Create() override;
    ZelToolBar* GetButtonInfo(int id) override;
    void ShowGroup(ZelToolBar* group) override;
    int GetMinSize() override { return m_nMinSize; }
    int GetBreak() override { return m_nBreak; }
    void SetTRCode(ZelMenu* node) override;
    QWidget* FocusTRCombo() override;
    ZelToolBar* GetButtonArray() override { return m_pRoot; }
    void WriteXML(std::ostream& file) override;
    void WriteNode(std::ostream& file, ZelToolBar* item, int depth) override;
    void Save() override;
    int GetLastAct() override { return m_nLastAct; }
    void SetButtonInfo(int id, ZelToolBar* item) override;
    void SetLastAct(ZelToolBar* item) override;
    ZelToolBar* SelectButton(int id) override;
    ZelToolBar* GetSelectedButton() override;
    std::string GetName() override { return m_strPath; }
    QToolBar* GetToolBarWnd() override { return m_pWnd; }
    void UpdateToolTips() override;
    void FreeItems(ZelToolBar* item) override;
    void SetToolBarIndex(int index) override;
    int IsContextMenu() override { return m_bContextMenu; }
    void SetMainProc(IZelMainProc* mainProc) override;
    void SetUserKind(int userType) override { m_nUserKind = userType; }
    void SelectAccount(const std::string& account) override;
    void ReloadAccounts(const std::vector<std::string>& fields) override;
    void RebuildButtons(ZelToolBar* entry) override { ShowGroup(entry); }

    void ReadToolBarXML(const CXMLNode& element, ZelToolBar* parent);
    void LoadToolBarFile();
    void CreateButtons(QToolBar* window, ZelToolBar* root, int group);
    QPixmap MakeButtonImage(const QFont& font, const QImage& picture, ZelToolBar* item);

private:
    zelmenu::CIdHolder m_idHolder;
    bool IsUserBar() const;
    bool Leaves(const ZelToolBar* item) const;
    void ClearButtons();
    void PlaceBox(QToolBar* window, QAction* button, ZelToolBar* child, ZelToolBar* group, const QFont& font);
    // The icon file, when it lies inside the image folder; empty otherwise.
    static std::string SafeIcon(const std::string& icon);

    std::string m_strPath;
    QPointer<QToolBar> m_pWnd;
    ZelToolBar* m_pRoot = nullptr;
    IZelMenu* m_pMenu = nullptr;
    int m_nMinSize = 0;
    int m_nBreak = 0;
    QPointer<CComboBoxTR> m_pTRCombo;
    QPointer<CComboBoxURL> m_pURLCombo;
    QPointer<CComboBoxCode> m_pCodeCombo;
    QPointer<CComboBoxAccount> m_pAccountCombo;
    int m_nLastAct = 9900;
    int m_nSelected = 0;
    int m_bContextMenu = 0;
    std::map<uint16_t, ZelToolBar*> m_mapButton;
    int m_nUserKind = 1;
    std::vector<QPointer<QAction>> m_actions; // the buttons made for the window
};

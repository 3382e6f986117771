#pragma once
// A neutral stand-in for a main-window tool bar: every operation does nothing or gives nothing,
// except that the accounts it is told to select are recorded.

#include "IZelToolBar.h"

#include <string>
#include <vector>

class CToolBarDouble : public IZelToolBar {
public:
    void SetFileName(const std::string&) override {}
    void SetToolBarWnd(QToolBar*) override {}
    void SetZelMenu(IZelMenu*) override {}
    void BuildItemMenu(QMenu*, ZelToolBar*) override {}
    void BuildGroupMenu(QMenu*, ZelToolBar*) override {}
    void Create() override {}
    ZelToolBar* GetButtonInfo(int) override { return nullptr; }
    void ShowGroup(ZelToolBar*) override {}
    int GetMinSize() override { return 0; }
    int GetBreak() override { return 0; }
    void SetTRCode(ZelMenu*) override {}
    QWidget* FocusTRCombo() override { return nullptr; }
    ZelToolBar* GetButtonArray() override { return nullptr; }
    void WriteXML(std::ostream&) override {}
    void WriteNode(std::ostream&, ZelToolBar*, int) override {}
    void Save() override {}
    int GetLastAct() override { return 0; }
    void SetButtonInfo(int, ZelToolBar*) override {}
    void SetLastAct(ZelToolBar*) override {}
    ZelToolBar* SelectButton(int) override { return nullptr; }
    ZelToolBar* GetSelectedButton() override { return nullptr; }
    std::string GetName() override { return {}; }
    QToolBar* GetToolBarWnd() override { return nullptr; }
    void UpdateToolTips() override {}
    void FreeItems(ZelToolBar*) override {}
    void SetToolBarIndex(int) override {}
    int IsContextMenu() override { return 0; }
    void SetMainProc(IZelMainProc*) override {}
    void SetUserKind(int) override {}
    void SelectAccount(const std::string& account) override { selected.push_back(account); }
    void ReloadAccounts(const std::vector<std::string>&) override {}
    void RebuildButtons(ZelToolBar*) override {}

    std::vector<std::string> selected;
};

// Tool bars as the form main frame makes them by module name; each knows its place in the
// frame's list, so the test sees which bar the script reached.
#include "TestToolBar.h"

#include "IZelToolBar.h"
#include "ZelExport.h"

namespace {
CTestToolBars g_toolBars;
int g_made = 0;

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
    void SelectAccount(const std::string& account) override {
        g_toolBars.log.push_back(m_strName + " select " + account);
    }
    void ReloadAccounts(const std::vector<std::string>& fields) override {
        std::string text = m_strName + " reload ";
        for (size_t i = 0; i < fields.size(); ++i)
            text += (i ? "|" : "") + fields[i];
        g_toolBars.log.push_back(text);
    }
    void RebuildButtons(ZelToolBar*) override {}

private:
    // The frame makes its bars in order, so the count names the bar.
    std::string m_strName = "bar" + std::to_string(g_made++ % 5);
};
} // namespace

extern "C" ZEL_EXPORT IZelToolBar* CreateZelToolBar() {
    return new CToolBarDouble;
}

extern "C" ZEL_EXPORT void DestroyZelToolBar(IZelToolBar* toolBar) {
    delete toolBar;
}

extern "C" ZEL_EXPORT CTestToolBars* ZelTestToolBars() {
    return &g_toolBars;
}

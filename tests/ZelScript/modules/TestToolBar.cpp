// Tool bars as the form main frame makes them by module name; each knows its place in the
// frame's list, so the test sees which bar the script reached.
#include "TestToolBar.h"

#include "ToolBarDouble.h"
#include "ZelExport.h"

namespace {
CTestToolBars g_toolBars;
int g_made = 0;

// The neutral bar of the tests, logging what the script asks of it.
class CLoggingToolBar : public CToolBarDouble {
public:
    void SelectAccount(const std::string& account) override {
        g_toolBars.log.push_back(m_strName + " select " + account);
    }
    void ReloadAccounts(const std::vector<std::string>& fields) override {
        std::string text = m_strName + " reload ";
        for (size_t i = 0; i < fields.size(); ++i)
            text += (i ? "|" : "") + fields[i];
        g_toolBars.log.push_back(text);
    }

private:
    // The frame makes its bars in order, so the count names the bar.
    std::string m_strName = "bar" + std::to_string(g_made++ % 5);
};
} // namespace

extern "C" ZEL_EXPORT IZelToolBar* CreateZelToolBar() {
    return new CLoggingToolBar;
}

extern "C" ZEL_EXPORT void DestroyZelToolBar(IZelToolBar* toolBar) {
    delete toolBar;
}

extern "C" ZEL_EXPORT CTestToolBars* ZelTestToolBars() {
    return &g_toolBars;
}

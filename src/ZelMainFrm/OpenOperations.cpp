// The open operations: they wire the frame's singletons to the main program's windows, files
// and user. A singleton that could not be made leaves its operation with nothing to do.
#include "ZelMainFrame.h"

#include "IZelFormDlg.h"
#include "IZelMainView.h"
#include "IZelMainProc.h"
#include "IZelHotKey.h"
#include "IZelMenu.h"
#include "IZelTabGrp.h"
#include "ZelUserInfo.h"

#include <algorithm>

int CZelMainFrame::OpenZelActTab(ZelUIActTabBar* bar, IZelMainProc* mainProc, IZelMenu* menu,
                                 const std::string& file) {
    if (!m_pActTab) return 0;
    int barMode = 0;
    if (bar) {
        m_pActTab->SetMainProc(mainProc);
        m_pActTab->SetZelMenu(menu);
        m_pActTab->SetActTabBar(bar);
        barMode = 1;
    }
    return m_pActTab->Open(file, barMode);
}

int CZelMainFrame::OpenZelFormDlgBar(ZelUIFormDlgBar* bar, const std::string& name, int index) {
    if (index == 0 && m_pFormDlgBar) m_pFormDlgBar->Create(this, bar, name);
    return 0;
}

int CZelMainFrame::OpenZelTabGrp(const std::string& file) {
    if (m_pTabGrp) {
        m_pTabGrp->SetZelMenu(m_pMainMenu);
        m_pTabGrp->Open(file);
    }
    return 1;
}

int CZelMainFrame::OpenUserTabGrp(const std::string& file) {
    if (m_pUserTabGrp) {
        m_pUserTabGrp->SetZelMenu(m_pMainMenu);
        m_pUserTabGrp->Open(file);
    }
    return 1;
}

void CZelMainFrame::OpenHotKey(IZelMenu* menu, const std::string& file) {
    if (!m_pHotKey) return;
    m_pHotKey->SetZelMenu(menu);
    m_pHotKey->Open(file);
    m_pHotKey->SetMainProc(m_pMainProc);
}

void CZelMainFrame::SaveHotKey(IZelMenu* menu, const std::string& file) {
    if (!m_pHotKey) return;
    m_pHotKey->SetZelMenu(menu);
    m_pHotKey->Save(file);
    m_pHotKey->SetMainProc(m_pMainProc);
}

void CZelMainFrame::OpenMainMenu(QMenuBar* menu, const std::string& file) {
    if (!m_pMainMenu) return;
    m_pMainMenu->SetMenu(menu);
    m_pMainMenu->SetFileName(file);
    if (m_pUserInfo) {
        // Code "220" users see futures screens only when they hold a futures account.
        const auto& accounts = m_pUserInfo->m_arrAccInfo;
        bool futuresAccount = std::any_of(accounts.begin(), accounts.end(),
                                          [](const ZelAccInfo& a) { return a[ZelAccInfo::Market] == "F"; });
        int allowFutures = m_pUserInfo->m_strUserCode == "220" && !futuresAccount ? 0 : 1;
        m_pMainMenu->SetUserRight(m_pUserInfo->m_dwRight.data(), allowFutures);
    }
    m_pMainMenu->Open();
}

IZelToolBar* CZelMainFrame::GetToolBar(int index) {
    return index >= 0 && index < kToolBars ? m_pToolBar[static_cast<size_t>(index)] : nullptr;
}

void CZelMainFrame::OpenToolBar(QToolBar* window, IZelMenu* menu, const std::string& file, int index) {
    IZelToolBar* toolBar = GetToolBar(index);
    if (!toolBar) return;
    if (m_pUserInfo) toolBar->SetUserKind(m_pUserInfo->m_nUserType);
    toolBar->SetToolBarWnd(window);
    toolBar->SetFileName(file);
    toolBar->SetZelMenu(menu);
    toolBar->Create();
    toolBar->SetMainProc(m_pMainProc);
    toolBar->SetToolBarIndex(index);
}

void CZelMainFrame::SaveToolBar(int index) {
    if (IZelToolBar* toolBar = GetToolBar(index)) toolBar->Save();
}

void CZelMainFrame::OpenMainView(IZelMainView* view, IZelMenu* menu, const std::string& file) {
    m_pMainView = view;
    if (!view) return;
    view->SetZelMenu(menu);
    view->Open(file);
    view->SetMainFrame(m_pMainProc);
}

#include "BrelIntrImpl.h"

#include "BrelIntrDlg.h"
#include "IZelMainFrame.h"
#include "ZelCommon/files/EnvMgr.h"
#include "ZelCommon/text/LiteralText.h"
#include "ZelUI/screens/ZelWindowPlacement.h"

#include <QWidget>

namespace {
// The tip of the tray icon, and the title of the window that stands in for it without a tray.
const char* const kTrayTip = "Orvexa Tray Icon";

std::vector<CSystemTray::MenuItem> TrayMenu() {
    return {{CBrelIntrImpl::ID_TRAY_RESTORE, Big5("還原視窗")},    // UTF-8
            {CBrelIntrImpl::ID_TRAY_MINIQUOTE, Big5("迷你報價")},  // UTF-8
            {0, {}},
            {CBrelIntrImpl::ID_TRAY_CLOSE, Big5("關閉")}};         // UTF-8
}
} // namespace

CBrelIntrImpl::CBrelIntrImpl() {
    setObjectName("BrelIntrImplWnd");
}

CBrelIntrImpl::~CBrelIntrImpl() {
    CloseAllIntrDlgs();
}

void CBrelIntrImpl::Init(IZelMainFrame* frame, zel::HWND mainWnd, int icon, QWidget* mainWindow) {
    m_pMainFrame = frame;
    m_hMainWnd = mainWnd;
    m_pMainWnd = mainWindow;
    m_hTrayIcon = icon;
    if (!m_bTrayMade && icon != 0) {
        // The icon is the main window's own.
        const QIcon trayIcon = mainWindow ? mainWindow->windowIcon() : QIcon();
        m_tray.Create(kTrayTip, trayIcon, kTrayId, false, TrayMenu(), {});
        m_tray.SetNotifyTarget([this](int command) { OnTrayCommand(command); });
        m_bTrayMade = true;
    }
    m_tray.ShowTrayIcon();
    UpdateIntrForms();
    OnTrayMiniQuote();
}

void CBrelIntrImpl::UpdateIntrForms() {
    if (!m_pMainFrame) return;
    std::string path = CEnvMgr::GetFormDir() + "/" + kMiniQuoteForm;
    if (path.ends_with(".xml")) path.replace(path.size() - 4, 4, ".fgx");
    m_pMainFrame->ProcessVersion(path);
}

int CBrelIntrImpl::OpenIntrDlg(const std::string& formFile, const std::string& caption) {
    if (!m_pMainFrame) return 0;
    if (m_mapIntrDlg.contains(formFile)) return 1;
    auto* dialog = new CBrelIntrDlg(nullptr, m_hMainWnd);
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    dialog->PrepareForm(CEnvMgr::GetFormDir() + "/" + formFile, caption, m_pMainFrame);
    dialog->OnInitDialog();
    m_mapIntrDlg[formFile] = dialog;
    return 1;
}

void CBrelIntrImpl::CloseIntrDlg(const std::string& formFile) {
    auto found = m_mapIntrDlg.find(formFile);
    if (found == m_mapIntrDlg.end()) return;
    // The form and its script engine go with the window, at once.
    delete found->second.data();
    m_mapIntrDlg.erase(found);
}

void CBrelIntrImpl::ShowIntrDlg(const std::string& formFile, int showCommand) {
    CBrelIntrDlg* dialog = IntrDlg(formFile);
    if (!dialog) return;
    switch (showCommand) {
    case zel::SW_HIDE:
        dialog->hide();
        break;
    case zel::SW_SHOWMINIMIZED:
    case zel::SW_MINIMIZE:
        dialog->showMinimized();
        break;
    default:
        // Shown on top: the window keeps its place and size.
        dialog->show();
        dialog->raise();
        break;
    }
}

CBrelIntrDlg* CBrelIntrImpl::IntrDlg(const std::string& formFile) const {
    auto found = m_mapIntrDlg.find(formFile);
    return found == m_mapIntrDlg.end() ? nullptr : found->second.data();
}

void CBrelIntrImpl::CloseAllIntrDlgs() {
    for (auto& [name, dialog] : m_mapIntrDlg)
        delete dialog.data();
    m_mapIntrDlg.clear();
}

void CBrelIntrImpl::OnTrayCommand(int command) {
    switch (command) {
    case ID_TRAY_RESTORE:
        OnTrayRestore();
        break;
    case ID_TRAY_CLOSE:
        OnTrayClose();
        break;
    case ID_TRAY_MINIQUOTE:
        OnTrayMiniQuote();
        break;
    default:
        break;
    }
}

void CBrelIntrImpl::OnTrayRestore() {
    if (!m_pMainWnd) return;
    // The main window comes back as it was, hidden or minimised: a window maximised before it
    // went stays maximised.
    m_pMainWnd->setWindowState(m_pMainWnd->windowState() & ~Qt::WindowMinimized);
    m_pMainWnd->show();
    m_pMainWnd->activateWindow();
    m_tray.HideTrayIcon();
    CloseAllIntrDlgs();
}

void CBrelIntrImpl::OnTrayClose() {
    m_tray.HideTrayIcon();
    CloseAllIntrDlgs();
    if (m_hMainWnd) CWinMsg::PostMessage(m_hMainWnd, UM_CLOSE_APP, 0, 0);
}

void CBrelIntrImpl::OnTrayMiniQuote() {
    if (!m_mapIntrDlg.contains(kMiniQuoteForm)) OpenIntrDlg(kMiniQuoteForm, Big5("自選"));  // UTF-8
    ShowIntrDlg(kMiniQuoteForm, zel::SW_SHOW);
}

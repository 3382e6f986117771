// The main window's life: creation, the close by exit reason, the saves and the release.
#include "Main/window/MainFrame.h"

#include "IZelFormVersionKeeper.h"
#include "IZelMainFrame.h"
#include "IZelMenu.h"
#include "IZelReplaceMgr.h"
#include "Main/screens/ChildFrame.h"
#include "Main/realtime/CodeReload.h"
#include "Main/screens/CloseAllScreens.h"
#include "Main/screens/DeskTopChild.h"
#include "Main/user/EditionCode.h"
#include "Main/realtime/PlugInLoader.h"
#include "PelionMessages.h"
#include "RequestResult.h"
#include "ZelActTabItem.h"
#include "ZelCommon/files/EnvMgr.h"
#include "ZelCommon/text/LiteralText.h"
#include "ZelCommon/system/ModuleLoader.h"
#include "ZelCommon/system/Prompt.h"
#include "ZelCommon/xml/XMLNode.h"
#include "ZelCommon/xml/XMLParser.h"
#include "ZelUI/status/StatusBarXP.h"
#include "ZelUI/bars/ZelFormBar.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QEvent>
#include <QIcon>
#include <QMdiArea>
#include <QVBoxLayout>

#include <cstdlib>
#include <filesystem>

extern "C" IZelMainFrame* CreateZelMainFrame();
extern "C" void DestroyZelMainFrame(IZelMainFrame* frame);
extern "C" IZelReplaceMgr* CreateZelReplaceMgr();
extern "C" void DestroyZelReplaceMgr(IZelReplaceMgr* manager);

namespace {

// The recovery-screen file of the edition.
std::string RecoveryFileName(int edition) {
    switch (edition) {
    case 11:
        return "ZelRecoveryScreenFuture.xml";
    case 12:
        return "ZelRecoveryScreenStock.xml";
    case 13:
        return "ZelRecoveryScreenLite.xml";
    case 14:
        return "ZelRecoveryScreenNet.xml";
    default:
        return "ZelRecoveryScreen.xml";
    }
}
} // namespace

CMainFrame::CMainFrame()
    : m_reader(CEnvMgr::GetDataDir()), m_requests(m_userInfo, m_types, *this),
      m_plugInLoader(std::make_unique<CPlugInLoader>()) {
    setWindowTitle(QStringLiteral("Orvexa"));
    m_strTitle = "Orvexa";
    // The program's icon: the main window's, and through the application every screen frame's
    // and box's (without one they showed the toolkit's own logo).
    QApplication::setWindowIcon(QIcon(QString::fromStdString(CEnvMgr::GetImageDir() + "/MainIcon.png")));
    // Sees the presses that activate the window (focus keeping).
    qApp->installEventFilter(this);
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_pMdiArea = new QMdiArea(central);
    // Screens moved or sized beyond the desk stay reachable.
    m_pMdiArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_pMdiArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    layout->addWidget(m_pMdiArea);
    setCentralWidget(central);
    m_pReplaceMgr = CreateZelReplaceMgr();
    m_realtime =
        std::make_unique<CRealtimeQueue>(m_types, RealtimeTargets{nullptr, nullptr, this, &m_plugIns});
    m_realtime->SetRealtimeFile(m_packetLog.GetRealtimeFile());
    m_registerTimer.setInterval(1000);
    connect(&m_registerTimer, &QTimer::timeout, this, [this] { OnRegisterTick(); });
    m_watchdogTimer.setInterval(1000);
    connect(&m_watchdogTimer, &QTimer::timeout, this, [this] { OnWatchdogTick(); });
    m_serverTimeTimer.setInterval(600000);
    connect(&m_serverTimeTimer, &QTimer::timeout, this, [this] { SendRequest("650601", {}); });
    m_formTimeOutTimer.setInterval(1000);
    connect(&m_formTimeOutTimer, &QTimer::timeout, this, [this] {
        if (m_pZelMainFrame) m_pZelMainFrame->OnTimer(400);
    });
    // The edition code is known before the window exists.
    m_nEditionCode = ReadEditionCode(CEnvMgr::GetDataUserDir() + "/PelionConf.xml");
    LoadUserSetting();
}

// The whole release, in this order: each step before what it stands on. Everything a form main
// frame made (screens, dialogs, plug-ins' windows) goes before that frame, which frees the
// libraries, the forms and the interpreter behind them.
CMainFrame::~CMainFrame() {
    // 1. Timers, subscriptions, the communications process and the DDE plug-in.
    DestroyWindowSteps();
    // 2. Dialogs and notices still open over the main window.
    DeleteOwnedDialogs();
    // 3. The screens.
    delete m_pMdiArea;
    m_pMdiArea = nullptr;
    // 4. The helpers that open dialogs through the frame, the tray and the replace manager.
    m_codeReload.reset();
    m_versionKeeper.reset();
    m_plugInLoader->ReleaseTray();
    if (m_pReplaceMgr) DestroyZelReplaceMgr(m_pReplaceMgr);
    if (m_pStatusBar) m_pStatusBar->SetZelMainFrame(nullptr);
    // 5. The form main frame. Forms that close with it (a screen outside the desk, as the mini
    // quote) give back their real-time keys through the link, which holds the queue: the queue
    // stays until they are gone, and hands nothing more to the frame.
    m_realtime->SetTargets(RealtimeTargets{});
    if (m_pZelMainFrame) DestroyZelMainFrame(m_pZelMainFrame);
    // 6. What the frame used to the end.
    m_realtime.reset();
    CXMLParser::ClearZelCmpr();
    m_userInfo.m_mapCAInfo.clear();
}

void CMainFrame::DeleteOwnedDialogs() {
    std::vector<QPointer<QDialog>> dialogs;
    for (QDialog* dialog : findChildren<QDialog*>(Qt::FindDirectChildrenOnly))
        if (dialog->isWindow()) dialogs.emplace_back(dialog);
    // One dialog's end may take another along.
    for (const QPointer<QDialog>& dialog : dialogs)
        delete dialog.data();
}

bool CMainFrame::Create() {
    m_window = std::make_unique<CMsgWindow>([this](const CMsg& msg) { return WindowProc(msg); });
    // Another main window of this installation holds the name: the class cannot be registered.
    if (!m_window->SetName(CEnvMgr::GetZelClassName("Zelta_MAIN"))) return false;
    if (m_pReplaceMgr) m_pReplaceMgr->SetMainWindow(GetHwnd());
    m_layoutMgr.Open(RecoveryFileName(m_nEditionCode), CLayoutMgr::RECOVERY);
    // The desk takes over the background of the screens' area; without it there is no window.
    if (!m_mainView.SubclassWindow(m_pMdiArea)) return false;
    FindCommWnd();
    if (!AskCertificate()) {
        m_nExitReason = kLogout;
        DestroyWindowSteps();
        return false;
    }
    StartRegistration();
    if (m_hCommWnd) CWinMsg::PostMessage(m_hCommWnd, UM_CONN_STATE, 0, 0);
    // The DDE plug-in starts before any form main frame exists; a missing one is only logged.
    m_pDDE = m_plugInLoader->LoadPlugIn("ZelDDE", this, nullptr, false);
    return true;
}

void CMainFrame::CloseApp(int reason) {
    m_nExitReason = reason;
    if (m_window) CWinMsg::PostMessage(GetHwnd(), zel::WM_CLOSE);
}

void CMainFrame::changeEvent(QEvent* event) {
    // The caption may only become a "Zelta..." text (the designer's window lookups use it).
    if (event->type() == QEvent::WindowTitleChange && !m_bRestoringTitle) {
        const std::string title = windowTitle().toStdString();
        if (title.size() >= 5 && title.starts_with("Zelta")) {
            m_strTitle = title;
        } else if (title != m_strTitle) {
            m_bRestoringTitle = true;
            setWindowTitle(QString::fromStdString(m_strTitle));
            m_bRestoringTitle = false;
        }
    }
    QMainWindow::changeEvent(event);
}

bool CMainFrame::ConfirmClose() {
    const int reason = m_nExitReason;
    bool logout = false;
    bool notice = false;
    switch (reason) {
    case kUserClose:
    case kLogout: {
        m_bClosing = 1;
        if (reason == kUserClose) m_nExitReason = kConfirmed;
        const bool close = reason == kUserClose;
        const int answer = CPrompt::Show(Big5(close ? "確定要關閉程式嗎?" : "確定要登出嗎?"),
                                         Big5(close ? "關閉" : "登出"), zel::MB_YESNO | zel::MB_ICONQUESTION);
        if (answer != zel::IDYES) {
            m_nExitReason = kUserClose;
            m_bClosing = 0;
            return false;
        }
        logout = notice = true;
        break;
    }
    case kReconnect:
        m_nExitReason = kLogout;
        break;
    case kPasswordChanged:
        m_bClosing = 1;
        CPrompt::Show(Big5("密碼設定完成,請重新登入"), Big5("登出"), zel::MB_OK | zel::MB_ICONINFORMATION);
        m_nExitReason = kLogout;
        logout = notice = true;
        break;
    case kResumed:
        m_bClosing = 1;
        CPrompt::Show(Big5("因稍早您的電腦曾進入休眠狀態，為使系統正常運作，請重新登入。"), Big5("登出"),
                      zel::MB_OK | zel::MB_ICONQUESTION);
        notice = true;
        break;
    default:
        break;
    }
    if (logout) SendRequest("20001", {});
    if (notice && m_userInfo.m_strLogoutNotice == "1") m_requests.SendLogoutNotice();
    return true;
}

void CMainFrame::closeEvent(QCloseEvent* event) {
    // A modal dialog runs its loop inside the code that opened it (a chart's pane, a screen's
    // script): nothing under it may go while that loop runs. It is cancelled (ended, should its
    // form refuse), and the close comes back once the loops have unwound.
    if (auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
        event->ignore();
        modal->reject();
        if (modal->isVisible()) modal->done(QDialog::Rejected);
        CWinMsg::PostMessage(GetHwnd(), zel::WM_CLOSE);
        return;
    }
    if (!ConfirmClose()) {
        event->ignore();
        return;
    }
    if (m_nEditionCode != 14) WriteToolBarStatus();
    m_layoutMgr.Save(CLayoutMgr::RECOVERY);
    if (m_pZelMainFrame) {
        for (int i = 0; i < ToolBarStatus::kToolBars; ++i)
            m_pZelMainFrame->SaveToolBar(i);
        m_layoutMgr.Save(CLayoutMgr::GROUPS);
    }
    CloseAllScreens(*m_pMdiArea, &m_vscreens, m_pReplaceMgr);
    DestroyWindowSteps();
    event->accept();
    if (m_onClosed) m_onClosed();
}

void CMainFrame::DestroyWindowSteps() {
    if (m_bReleased) return;
    m_bReleased = true;
    m_registerTimer.stop();
    m_watchdogTimer.stop();
    m_serverTimeTimer.stop();
    m_formTimeOutTimer.stop();
    if (m_userInfo.m_bLoaded) {
        UpdateRealtimeSubscriptions(UserKeys(), 0);
        SendFormHits();
    }
    m_bAccepting = 0;
    // The link goes down with the communications process now: its notice is no news.
    m_bClosing = 1;
    // Closing the communications process ends the login; the update launcher brings it back.
    if (const zel::HWND comm = CWinMsg::FindWindow(CEnvMgr::GetZelWndName("Zelta_PELION")))
        CWinMsg::SendMessage(comm, zel::WM_CLOSE);
    if (m_pDDE) m_plugInLoader->UnloadPlugIn(m_pDDE, "ZelDDE");
    m_pDDE = nullptr;
}

// The screen statistics go out once for every positive TYPE of the data folder's hit flags,
// unless an editable copy of the flags is present.
void CMainFrame::SendFormHits() {
    if (!m_pZelMainFrame) return;
    const std::string data = CEnvMgr::GetDataDir();
    if (std::filesystem::exists(data + "/ZelFormhit.xml")) return;
    CXMLParser parser;
    if (!parser.OpenFGX(data + "/ZelFormhit.fgx") || !parser.GetRoot() ||
        parser.GetRoot().GetName() != "Flag")
        return;
    std::map<std::string, std::string> forms;
    m_pZelMainFrame->GetOpenFormList(forms);
    for (const CXMLNode& type : parser.GetRoot().ChildElements())
        if (type.GetName() == "TYPE" && std::atoi(type.GetText().c_str()) > 0)
            m_requests.SendScreenStatistics(forms);
}

int CMainFrame::GetUserInfo(ZelUserInfo*& info) {
    info = &m_userInfo;
    return m_userInfo.m_bLoaded ? 1 : 0;
}

void CMainFrame::SendRealtimeKeys(const std::vector<std::string>& keys, int on) {
    m_requests.SendRealtimeKeys(keys, on != 0);
}

void CMainFrame::RegisterRealtime(IZelPlugIn* plugIn, const std::vector<std::string>& keys, int on) {
    m_requests.RegisterRealtime(m_plugIns, plugIn, keys, on != 0);
}

void CMainFrame::UpdateRealtimeSubscriptions(const std::vector<std::string>& keys, int on) {
    m_requests.UpdateRealtimeSubscriptions(keys, on != 0);
}

void CMainFrame::AddAccount(int market, const std::string& brokerId, const std::string& account) {
    m_requests.AddAccount(market, brokerId, account);
}

bool CMainFrame::CountRealtime(const std::string& subscriptionKey, bool on) {
    if (!m_pZelMainFrame) return true;
    return on ? m_pZelMainFrame->IncRealTime(subscriptionKey) : m_pZelMainFrame->DecRealTime(subscriptionKey);
}

void CMainFrame::RealTimeUpdate(int32_t id, const CRequestResult& record) {
    if (!m_pStatusBar) return;
    CRequestResult copy = record;
    m_pStatusBar->RealTimeUpdate(static_cast<unsigned long>(id), copy);
}

std::string CMainFrame::GetServerDate() {
    return m_pStatusBar ? m_pStatusBar->GetServerDate() : std::string();
}
std::string CMainFrame::GetServerTime() {
    return m_pStatusBar ? m_pStatusBar->GetServerTime() : std::string();
}

void CMainFrame::ReloadSetting() {
    if (m_pStatusBar) m_pStatusBar->ReloadSetting();
    if (IZelMenu* menu = MainMenu()) menu->LoadScreenSet();
}

IZelMenu* CMainFrame::MainMenu() const {
    return m_pZelMainFrame ? m_pZelMainFrame->GetMainMenu() : nullptr;
}

// Active tabs: each call names the frame's tab by its window and menu node.
namespace {
ZelActTabItem TabItem(zel::HWND frame, ZelMenu* node) {
    ZelActTabItem item;
    item.m_hWnd = frame;
    item.m_pMenu = node;
    return item;
}
ZelMenu* NodeOf(zel::HWND frame) {
    CZelScreenFrame* screen = CZelScreenFrame::FromHwnd(frame);
    return screen ? screen->m_pMenuNode : nullptr;
}
} // namespace

void CMainFrame::AddActTab(zel::HWND frame, int vscreen) {
    IZelActTab* tabs = m_bActTabEnabled && m_pZelMainFrame ? m_pZelMainFrame->GetZelActTab() : nullptr;
    if (!tabs) return;
    ZelActTabItem item = TabItem(frame, NodeOf(frame));
    tabs->InsertTabItem(&item, vscreen);
}

void CMainFrame::DeleteActTab(zel::HWND frame, int vscreen) {
    IZelActTab* tabs = m_bActTabEnabled && m_pZelMainFrame ? m_pZelMainFrame->GetZelActTab() : nullptr;
    if (!tabs) return;
    ZelActTabItem item = TabItem(frame, NodeOf(frame));
    tabs->DeleteTabItem(&item, vscreen);
}

void CMainFrame::SelectActTab(zel::HWND frame) {
    IZelActTab* tabs = m_bActTabEnabled && m_pZelMainFrame ? m_pZelMainFrame->GetZelActTab() : nullptr;
    if (!tabs) return;
    ZelActTabItem item = TabItem(frame, NodeOf(frame));
    tabs->SelectTabItem(&item, -1);
}

void CMainFrame::ChangeActTab(zel::HWND frame, ZelMenu* node) {
    IZelActTab* tabs = m_bActTabEnabled && m_pZelMainFrame ? m_pZelMainFrame->GetZelActTab() : nullptr;
    if (!tabs) return;
    ZelActTabItem item = TabItem(frame, node);
    tabs->ChangeTabItem(&item, -1);
}

QToolBar* CMainFrame::GetToolBarWnd(int index) const {
    return index >= 0 && index < ToolBarStatus::kToolBars ? m_pToolBar[static_cast<size_t>(index)] : nullptr;
}

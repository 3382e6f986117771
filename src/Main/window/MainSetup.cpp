// The main window's user-interface set-up for the user type, once the login block is read: the
// menus, tool bars, tab groups, hot keys, rebar, status bar, active tabs, the form version
// keeper and the dialog bar; and the bar visibility file.
#include "Main/window/MainFrame.h"

#include "IZelFormVersionKeeper.h"
#include "IZelMainFrame.h"
#include "IZelHotKey.h"
#include "IZelMenu.h"
#include "Main/realtime/CodeReload.h"
#include "Main/user/UserTypeFiles.h"
#include "ZelCommon/files/EnvMgr.h"
#include "ZelCommon/system/ModuleLoader.h"
#include "ZelCommon/files/Profile.h"
#include "ZelCommon/files/ZelPath.h"
#include "ZelCommon/system/Prompt.h"
#include "ZelCommon/UtilLib.h"
#include "ZelUI/status/StatusBarXP.h"
#include "ZelUI/bars/ZelFormBar.h"

#include <QAction>
#include <QMenuBar>
#include <QToolBar>
#include <QVBoxLayout>


namespace {
// The position in this table is shared: the same index picks the widget in m_pToolBar, the module
// from GetToolBar and the flag in ToolBarStatus::toolBars. Moving an entry breaks that match;
// ApplyToolBarStatus, for one, addresses the CTI bar as entry 4.
constexpr const char* kToolBarFiles[ToolBarStatus::kToolBars] = {
    "ZelTrBar.xml", "UserDef/ZelToolBar.xml", "ZelToolBarVS.xml", "ZelURLBar.xml", "ZelToolBarCTI.xml"};
constexpr int kToolBarId = 59392;
constexpr int kDlgBarId = 59397;
constexpr int kActTabBarId = 48;
constexpr unsigned kBreakGripper = 0x81;
constexpr unsigned kGripperChevron = 0x280;
} // namespace

int CMainFrame::SetupUI() {
    return BuildBars();
}

// Returns 0 when everything is built and -1 at the first failing step, leaving what was built
// before it in place. The order matters, since later steps use the menu, the version keeper and
// the window limit set up by earlier ones.
int CMainFrame::BuildBars() {
    // Tool bars first: the menu module fills them.
    for (int i = 0; i < ToolBarStatus::kToolBars; ++i) {
        auto* bar = new ZelUIToolBar;
        bar->setParent(this);
        bar->setObjectName(QString::number(kToolBarId));
        bar->SetMainFrame(this);
        bar->SetTBIndex(i);
        m_pToolBar[static_cast<size_t>(i)] = bar;
    }
    IZelMainFrame* frame = m_pZelMainFrame;
    if (m_userInfo.m_nLoginKind == 2) {
        CreateCallPanels();
        // The menu may not exist yet, as OpenMainMenu runs further down, so null is accepted here.
        if (IZelMenu* menu = frame->GetMainMenu()) menu->SetCheckMode(m_bDksStart);
    }
    frame->SetMainWindow(this);
    frame->SetZelUserInfo(&m_userInfo);
    frame->GetZelCA();
    m_formTimeOutTimer.start();

    const UserTypeFiles files =
        SelectUserTypeFiles(m_userInfo.m_nUserType, m_userInfo.m_nLoginKind, m_userInfo.m_strUserID);
    m_strMenuFile = files.menu;
    m_strTabGroupFile = files.tabGroup;
    frame->OpenMainMenu(menuBar(), files.menu);
    BuildFixedMenu();
    CMenuXP::Attach(menuBar(), this);
    m_mainCaption.Install(this, "", 1, GetHwnd());
    // An action without a number in its data converts to 0 and is ignored, so only entries
    // carrying a command id reach OnCommand.
    connect(menuBar(), &QMenuBar::triggered, this, [this](QAction* action) {
        if (const int id = action->data().toInt()) OnCommand(id);
    });
    IZelMenu* menu = frame->GetMainMenu();
    for (int i = 0; i < ToolBarStatus::kToolBars; ++i) {
        frame->OpenToolBar(m_pToolBar[static_cast<size_t>(i)], menu, kToolBarFiles[i], i);
        m_pToolBar[static_cast<size_t>(i)]->hide();
    }
    frame->OpenMainView(&m_mainView, menu, "ZelMainView.xml");
    frame->OpenZelTabGrp(files.tabGroup);
    frame->OpenUserTabGrp("ZelUserTabGrp.xml");
    frame->OpenHotKey(menu, "ZelHotKey.xml");

    m_pReBar = new ZelUIReBar;
    static_cast<QVBoxLayout*>(centralWidget()->layout())->insertWidget(0, m_pReBar);
    m_pReBar->hide();
    // WriteToolBarStatus reads a non-null m_pStatusBar as proof that m_pToolBar is filled and then
    // uses its entries unchecked, so the tool bars must be created before this.
    m_pStatusBar = new CStatusBarXP(this);
    setStatusBar(m_pStatusBar);
    m_pStatusBar->SetZelMainFrame(frame);
    SetCommImage(m_strCommImage.find("Alive") != std::string::npos);
    for (int i = 0; i < ToolBarStatus::kToolBars; ++i) {
        IZelToolBar* module = frame->GetToolBar(i);
        const int minWidth = module ? module->GetMinSize() : 0;
        const unsigned style = module && module->GetBreak() ? kBreakGripper : kGripperChevron;
        if (!m_pReBar->AddBar(m_pToolBar[static_cast<size_t>(i)], i, minWidth, "", style)) return -1;
    }
    // Called twice: without widgets the result only decides whether an active-tab bar is wanted,
    // and the second call hands over the bar once it sits in the rebar. When it is not wanted,
    // m_pActTabBar is not created here and later code tests it for null.
    m_bActTabEnabled = frame->OpenZelActTab(nullptr, nullptr, nullptr, "ZelActTabBar.xml");
    if (m_bActTabEnabled) {
        m_pActTabBar = new ZelUIActTabBar;
        if (!m_pActTabBar->Create(m_pReBar)) return -1;
        m_pActTabBar->setObjectName(QString::number(kActTabBarId));
        if (!m_pReBar->AddBar(m_pActTabBar, -1, 0, "", kBreakGripper)) return -1;
        frame->OpenZelActTab(m_pActTabBar, this, menu, "ZelActTabBar.xml");
    }
    // Must come before the dialog bar form and the first screens, which may go through
    // ProcessVersion, and before CCodeReload, which is given the keeper's pointer.
    if (LoadVersionKeeper() != 0) return -1;
    m_codeReload = std::make_unique<CCodeReload>(m_versionKeeper->Get());
    m_codeReload->SetBroadcast(
        [this](const std::string& name, const std::string& value) { BroadcastGlobalMessage(name, value); });

    m_pDlgBar = new ZelUIFormDlgBar;
    if (!m_pDlgBar->Create(this, kDlgBarId)) return -1;
    if (!IsOffline()) OpenDlgBarForm();
    m_vscreens.SetActTab(frame->GetZelActTab());
    m_vscreens.Open("ZelUIInit.fgx");
    // WindowLimit compares against this, so it is read before any screen opens. With a limit of 10
    // and 10 screens open, the next one first closes the oldest, or is refused for login kind 2.
    m_nWindowLimit = m_vscreens.GetMaxScreenNum();
    m_layoutMgr.SetZelMainFrame(frame);
    m_layoutMgr.Open("ZelLayoutGrp.xml", CLayoutMgr::GROUPS);
    m_userCodeMgr.SetLayoutMgr(&m_layoutMgr);
    m_userCodeMgr.SetZelMainFrame(frame);
    m_userCodeMgr.SetUserDefineCodeMap();
    ApplyToolBarStatus();
    m_pReBar->show();
    UpdateBarChecks();

    // The prefix test is case-sensitive: \"HK01\" matches, \"hk01\" does not. A type 10 user with
    // the prefix gets the recovery screens instead of the start screens.
    const bool hk = m_userInfo.m_strUserID.starts_with("HK");
    int opened = 0;
    if (m_userInfo.m_nUserType == 10 && !hk) {
        CheckStartScreenSetting();
        opened = OpenStartScreens();
    } else {
        opened = OpenRecoveryScreens();
    }
    // The whole && expression is the condition, so virtual screen 0 needs both the flag and login
    // kind 2. It is evaluated before the notice step below can clear m_bDksStart.
    const int vscreen = m_bDksStart && m_userInfo.m_nLoginKind == 2 ? 0 : m_layoutMgr.GetLastActScreenNum();
    if (opened) SwitchVScreen(vscreen);
    // Without screens to show the desk stays on the current virtual screen, and its button shows it.
    ShowVScreenButton(m_nCurrentVScreen);
    if (!IsOffline()) {
        if (!hk && m_nEditionCode != 14 && m_userInfo.m_nUserType != 60) OpenLayoutScreenFlag();
        const std::string notice =
            CProfile::GetString(CEnvMgr::GetDataDir() + "/DefForm.ini", "DefNotice", "Notice", "")
                .substr(0, 9);
        if (!notice.empty()) {
            m_bDksStart = 0;
            if (!(m_userInfo.m_nLoginKind == 2 && notice == "8000")) OpenScreen(notice, nullptr, 0);
        }
    }
    // A count check of 0 makes OpenScreen look for an open frame on the current virtual screen
    // first, even for a multi-instance node, so a screen already restored there is brought forward
    // rather than doubled.
    if (!files.startScreen.empty()) OpenScreen(files.startScreen, nullptr, 0);
    frame->LoadTrendOrderGrade("TrandOrderGrade.xml");
    return 0;
}

void CMainFrame::OpenDlgBarForm() {
    // The ticker form docked at the bottom; without it (not installed, not served) the bar would
    // be an empty strip as thin as a border, so it stays hidden and its menu item off.
    const std::string form = CEnvMgr::GetFormDir() + "/T001";
    // The keeper is asked only when the file is missing; a form already on disk is used without an
    // update here.
    if (!CZelPath::Exists(form + ".fgx") && ProcessVersion(form + ".fgx") <= 0) return;
    m_pZelMainFrame->OpenZelFormDlgBar(m_pDlgBar, form + ".xml", 0);
    m_bDlgBarForm = m_pZelMainFrame->GetDlgBarForm(0) != nullptr;
}

// Calling it again after success does nothing. Every failure resets the pointer, so ProcessVersion
// never meets a half-initialised keeper.
int CMainFrame::LoadVersionKeeper() {
    if (m_versionKeeper && *m_versionKeeper) return 0;
    m_versionKeeper = std::make_unique<CModuleObject<IZelFormVersionKeeper>>();
    if (!m_versionKeeper->Create("ZelFormVersionKeeper", CEnvMgr::GetBinDir())) {
        // The loader status has to be read before the reset below destroys the loader.
        if (m_versionKeeper->Loader().GetStatus() == CModuleLoader::LibraryMissing)
            CPrompt::Show(CModuleLoader::LibraryPath("ZelFormVersionKeeper.dll") + " not found.");
        m_versionKeeper.reset();
        return -1;
    }
    if (!(*m_versionKeeper)->Init(this, m_pZelMainFrame)) {
        m_versionKeeper.reset();
        return -1;
    }
    return 0;
}

// Callers that test the result take only a value above 0 as success, so the -5 for an absent
// keeper counts as a form that cannot be had.
int CMainFrame::ProcessVersion(const std::string& formPath) {
    if (!m_versionKeeper || !*m_versionKeeper) {
        CPrompt::Show("ZelFormDll loading fail.", "Error", zel::MB_OK | zel::MB_ICONERROR);
        return -5;
    }
    return (*m_versionKeeper)->UpdateForms(formPath);
}

void CMainFrame::ApplyToolBarStatus() {
    ToolBarStatus status;
    status.Read(CEnvMgr::GetDataUserDir() + "/ToolBarStatus.xml");
    if (m_nEditionCode == 14) {
        status.toolBars.fill(0);
        status.dlgBar = 0;
        status.statusBar = 1;
        status.actTabBar = 1;
    }
    // The incoming-call bar is for the staff whose menu allows it.
    IZelMenu* menu = MainMenu();
    ZelMenu* cti = menu ? menu->GetMenuItemByCode("CTI1") : nullptr;
    // A non-null cti implies a non-null menu, which is why menu is used here without its own test.
    if (!(m_userInfo.m_nLoginKind == 2 && cti && menu->IsItemAllowed(cti))) status.toolBars[4] = 0;
    for (int i = 0; i < ToolBarStatus::kToolBars; ++i)
        m_pToolBar[static_cast<size_t>(i)]->setVisible(status.toolBars[static_cast<size_t>(i)] != 0);
    // A saved flag of 1 is not enough: without a loaded form the bar stays hidden, so
    // OpenDlgBarForm has to run before this method.
    m_pDlgBar->setVisible(status.dlgBar != 0 && m_bDlgBarForm);
    m_pStatusBar->setVisible(status.statusBar != 0);
    if (m_pActTabBar) m_pActTabBar->setVisible(status.actTabBar != 0);
}

// isVisibleTo(this) tells whether a bar would show with the main window, so the flags stay right
// while the window itself is hidden.
void CMainFrame::WriteToolBarStatus() {
    if (!m_pStatusBar) return; // the bars were never built
    ToolBarStatus status;
    for (int i = 0; i < ToolBarStatus::kToolBars; ++i)
        status.toolBars[static_cast<size_t>(i)] =
            m_pToolBar[static_cast<size_t>(i)]->isVisibleTo(this) ? 1 : 0;
    status.dlgBar = m_pDlgBar && m_pDlgBar->isVisibleTo(this) ? 1 : 0;
    status.statusBar = m_pStatusBar->isVisibleTo(this) ? 1 : 0;
    status.actTabBar = m_pActTabBar && m_pActTabBar->isVisibleTo(this) ? 1 : 0;
    status.Write(CEnvMgr::GetDataUserDir() + "/ToolBarStatus.xml");
}

// Needs the keeper loaded by BuildBars. Form 4401 is fetched before the offline branch opens it,
// and the results are not checked.
void CMainFrame::OnAfterLogin() {
    const std::string form = CEnvMgr::GetFormDir();
    ProcessVersion(form + "/4401.fgx");
    ProcessVersion(form + "/about.fgx");
    if (IsOffline()) OpenScreen("4401", nullptr, 0);
}

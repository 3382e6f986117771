// Commands of the main window's menus and tool bars: the fixed menu, the menu item kinds, the
// named commands, the tool-bar button kinds, the bar toggles and the menu's full screen.
#include "Main/window/MainFrame.h"

#include "IZelDialog.h"
#include "IZelFormDlg.h"
#include "IZelFormVersionKeeper.h"
#include "IZelMainFrame.h"
#include "IZelMenu.h"
#include "IZelPlugIn.h"
#include "IZelReplaceMgr.h"
#include "IZelToolBar.h"
#include "Main/screens/ChildFrame.h"
#include "Main/screens/CloseAllScreens.h"
#include "Main/screens/DeskTopChild.h"
#include "Main/window/MenuItemRun.h"
#include "Main/realtime/PlugInLoader.h"
#include "PelionMessages.h"
#include "ZelCode/CodeTable.h"
#include "ZelCode/ZelCodeHistory.h"
#include "ZelCommon/files/EnvMgr.h"
#include "ZelCommon/text/LiteralText.h"
#include "ZelCommon/system/Prompt.h"
#include "ZelCommon/text/QtText.h"
#include "ZelScript/ZelScriptExports.h"
#include "ZelUI/status/StatusBarXP.h"
#include "ZelUI/bars/ZelFormBar.h"

#include <cstring>
#include <QAction>
#include <QCoreApplication>
#include <QCursor>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QThread>
#include <QToolBar>

#include <atomic>
#include <cstdio>
#include <thread>

namespace {

constexpr int kFirstMenuCommand = 7800;
constexpr int kLastMenuCommand = 9000;
constexpr int kFirstToolBarCommand = 9900;
constexpr int kLastToolBarCommand = 10900;

// The address box an item opens: the box itself, or the box beside a button that opens what the
// box holds (a button of property "URL" with neither a menu node nor a code of its own).
ZelToolBar* AddressOf(ZelToolBar* item) {
    if (item->m_nType == ZTB_URLEDIT) return item;
    if (item->m_strProp != "URL" || item->m_pMenu || !item->m_strTRCode.empty() || !item->m_pParent) return nullptr;
    for (ZelToolBar* sibling : item->m_pParent->m_arChild)
        if (sibling->m_nType == ZTB_URLEDIT) return sibling;
    return nullptr;
}

std::string WideToEngine(const wchar_t* text) {
    if (!text) return {};
    return zel::FromQString(QString::fromWCharArray(text));
}
} // namespace

void CMainFrame::BuildFixedMenu() {
    struct Item {
        int id;
        const char* text;
        bool checkable;
    };
    const Item window[] = {{ID_VIEW_FULLSCREEN, "全螢幕", true},  // UTF-8
                           {ID_VIEW_TOOLBAR, "主工具列", true},  // UTF-8
                           {ID_VIEW_VSCREENBAR, "虛擬桌面工具列", true},  // UTF-8
                           {ID_VIEW_QUICKBAR, "快捷列", true},  // UTF-8
                           {ID_VIEW_URLBAR, "網址列", true},  // UTF-8
                           {ID_VIEW_STATUS_BAR, "狀態列", true},  // UTF-8
                           {ID_VIEW_ACTTABBAR, "使用中視窗頁籤列", true},  // UTF-8
                           {ID_VIEW_DLGBAR, "快速下單列", true}};  // UTF-8
    const Item help[] = {{ID_APP_ABOUT, "關於...", false},  // UTF-8
                         {ID_DISCLAIMER, "免責聲明", false},  // UTF-8
                         {ID_MANUAL, "Orvexa操作手冊", false}};  // UTF-8
    auto add = [this](QMenu* menu, const Item& item) {
        QAction* action = menu->addAction(QString::fromUtf8(item.text));
        action->setData(item.id);
        action->setCheckable(item.checkable);
        m_fixedActions[item.id] = action;
    };
    QMenu* windowMenu = menuBar()->addMenu(QString::fromUtf8("視窗"));
    for (const Item& item : window)
        add(windowMenu, item);
    connect(windowMenu, &QMenu::aboutToShow, this, [this] { UpdateBarChecks(); });
    QMenu* helpMenu = menuBar()->addMenu(QString::fromUtf8("說明"));
    for (const Item& item : help)
        add(helpMenu, item);
    // The incoming-call bar has no item of its own; its toggle still reaches the window.
    auto* cti = new QAction(this);
    cti->setData(ID_VIEW_CTIBAR);
    cti->setCheckable(true);
    m_fixedActions[ID_VIEW_CTIBAR] = cti;
    if (m_userInfo.m_strUserID.starts_with("HK")) helpMenu->removeAction(m_fixedActions[ID_MANUAL]);
    UpdateBarChecks();
}

QAction* CMainFrame::GetCommandAction(int id) const {
    const auto found = m_fixedActions.find(id);
    return found == m_fixedActions.end() ? nullptr : found->second;
}

QWidget* CMainFrame::GetDlgBar() const {
    return m_pDlgBar;
}
QWidget* CMainFrame::GetActTabBar() const {
    return m_pActTabBar;
}

namespace {
struct BarCommand {
    int id;
    int toolBar; // -1: another bar
};
constexpr BarCommand kBarCommands[] = {
    {ID_VIEW_TOOLBAR, 0}, {ID_VIEW_QUICKBAR, 1},    {ID_VIEW_VSCREENBAR, 2}, {ID_VIEW_URLBAR, 3},
    {ID_VIEW_CTIBAR, 4},  {ID_VIEW_STATUS_BAR, -1}, {ID_VIEW_ACTTABBAR, -1}, {ID_VIEW_DLGBAR, -1}};
} // namespace

void CMainFrame::UpdateBarChecks() {
    for (const BarCommand& command : kBarCommands) {
        QAction* action = GetCommandAction(command.id);
        if (!action) continue;
        QWidget* bar = command.toolBar >= 0               ? GetToolBarWnd(command.toolBar)
                       : command.id == ID_VIEW_STATUS_BAR ? static_cast<QWidget*>(m_pStatusBar)
                       : command.id == ID_VIEW_ACTTABBAR  ? GetActTabBar()
                                                          : GetDlgBar();
        action->setChecked(bar && bar->isVisibleTo(this));
    }
    if (QAction* full = GetCommandAction(ID_VIEW_FULLSCREEN)) full->setChecked(m_bFullScreen);
    if (QAction* dlg = GetCommandAction(ID_VIEW_DLGBAR)) dlg->setEnabled(m_bDlgBarForm);
}

void CMainFrame::ToggleBar(QWidget* bar) {
    if (!bar) return;
    // The desk grows or shrinks; the screens stay where the user put them.
    bar->setVisible(!bar->isVisibleTo(this));
    UpdateBarChecks();
}

void CMainFrame::OnCommand(int id) {
    switch (id) {
    case ID_VIEW_FULLSCREEN:
        OnFullScreenCommand();
        return;
    case ID_VIEW_TOOLBAR:
        ToggleBar(GetToolBarWnd(0));
        return;
    case ID_VIEW_QUICKBAR:
        ToggleBar(GetToolBarWnd(1));
        return;
    case ID_VIEW_VSCREENBAR:
        ToggleBar(GetToolBarWnd(2));
        return;
    case ID_VIEW_URLBAR:
        ToggleBar(GetToolBarWnd(3));
        return;
    case ID_VIEW_CTIBAR:
        ToggleBar(GetToolBarWnd(4));
        return;
    case ID_VIEW_STATUS_BAR:
        ToggleBar(m_pStatusBar);
        return;
    case ID_VIEW_ACTTABBAR:
        ToggleBar(m_pActTabBar);
        return;
    case ID_VIEW_DLGBAR:
        if (m_bDlgBarForm) ToggleBar(m_pDlgBar);
        return;
    case ID_APP_ABOUT:
        ShowFormDialog("about_2019.xml", Big5("關於"), nullptr, false);
        return;
    case ID_DISCLAIMER:
        OpenClientScreen("1398");
        return;
    case ID_MANUAL:
        if (IsOffline())
            MenuItemRun::OpenShell(CEnvMgr::GetDataDir() + "/Manual.pdf");
        else
            OpenClientScreen("1395");
        return;
    case ID_SCREEN_1404:
        OpenClientScreen("1404");
        return;
    default:
        break;
    }
    if (id >= kFirstMenuCommand && id <= kLastMenuCommand)
        RunMenuCommand(id);
    else if (id >= kFirstToolBarCommand && id <= kLastToolBarCommand)
        RunToolBarCommand(id);
}

void CMainFrame::RunMenuCommand(int id) {
    IZelMenu* menu = MainMenu();
    if (!menu) return;
    ZelMenu* item = menu->GetMenuItemByID(id);
    ZelMenu* node = item ? menu->GetMenuItemByCode(item->m_strTRCode) : nullptr;
    if (node && m_userInfo.m_nLoginKind == 2 && node->m_strTRCode == "8000" && m_nCurrentVScreen != 0)
        SwitchVScreen(0);
    if (!node) {
        CPrompt::Show(Big5("找不到所輸入的代碼"));
        return;
    }
    // The screen-number box offers again only what can be typed there: hidden items (the
    // virtual-screen buttons' commands) stay out of its history.
    if (IZelToolBar* bar = m_pZelMainFrame->GetToolBar(0); bar && node->m_bShow) bar->SetTRCode(node);
    switch (node->m_nType) {
    case ZM_FORM:
        OpenMenuNode(node);
        break;
    case ZM_DLL:
        if (CPlugInLoader::IsValidName(node->m_strFile))
            m_plugInLoader->LoadPlugIn(node->m_strFile, this, m_pZelMainFrame);
        break;
    case ZM_FUNC:
        RunNamedCommand(node->m_strFile);
        break;
    case ZM_EXEC:
        MenuItemRun::RunExec(node->m_strFile);
        break;
    case ZM_SHELL:
        MenuItemRun::OpenShell(node->m_strFile);
        break;
    case ZM_FORMDLG: {
        IZelFormDlg* dialog = m_pZelMainFrame->CreateZelFormDlg();
        if (!dialog) break;
        if (dialog->Create(node->m_strFile, node->m_strName, m_pZelMainFrame, nullptr, nullptr))
            RunModalFormDialog(dialog);
        m_pZelMainFrame->DestroyZelFormDlg(dialog);
        break;
    }
    default: // SEP, WFORM
        break;
    }
}

void CMainFrame::RunToolBarCommand(int id) {
    if (!m_pZelMainFrame) return;
    ZelToolBar* item = nullptr;
    int index = 0;
    for (; index < ToolBarStatus::kToolBars && !item; ++index)
        if (IZelToolBar* bar = m_pZelMainFrame->GetToolBar(index)) item = bar->GetButtonInfo(id);
    if (!item) {
        CPrompt::Show(Big5("找不到所輸入的代碼"));
        return;
    }
    IZelToolBar* module = m_pZelMainFrame->GetToolBar(index - 1);
    QToolBar* window = module->GetToolBarWnd();
    QAction* button = nullptr;
    if (window)
        for (QAction* action : window->actions())
            if (action->data().toInt() == id) button = action;
    QWidget* buttonWidget = window && button ? window->widgetForAction(button) : nullptr;
    if (item->m_nType == ZTB_GROUPBTN) {
        QMenu menu(this);
        module->BuildGroupMenu(&menu, item->m_pParent);
        CMenuXP::Attach(&menu, this);
        const QPoint at =
            buttonWidget ? buttonWidget->mapToGlobal(QPoint(2, buttonWidget->height() - 2)) : QCursor::pos();
        if (QAction* chosen = menu.exec(at)) OnCommand(chosen->data().toInt());
        return;
    }
    if (item->m_nType == ZTB_GROUP) {
        module->ShowGroup(item);
        module->SelectButton(id);
        module->UpdateToolTips();
        return;
    }
    if (!item->m_arChild.empty()) {
        QMenu menu(this);
        module->BuildItemMenu(&menu, item);
        CMenuXP::Attach(&menu, this);
        QPoint at = QCursor::pos();
        if (buttonWidget && buttonWidget->rect().contains(buttonWidget->mapFromGlobal(at)))
            at = buttonWidget->mapToGlobal(QPoint(0, buttonWidget->height()));
        if (QAction* chosen = menu.exec(at)) OnCommand(chosen->data().toInt());
        return;
    }
    switch (item->m_nType) {
    case ZTB_NORMAL:
    case ZTB_CTIWINDOW:
        if (item->m_nType == ZTB_CTIWINDOW && !item->m_pMenu) {
            ShowCallPanel(0, 0);
        } else if (item->m_pMenu) {
            RunMenuCommand(item->m_pMenu->m_nID);
        } else if (!item->m_strTRCode.empty()) {
            OnOpenScreenCode(item->m_strTRCode);
        }
        if (m_pReBar) m_pReBar->update();
        break;
    case ZTB_BUTTON:
    case ZTB_URLEDIT:
        if (ZelToolBar* address = AddressOf(item)) {
            if (address->m_strTRCode.find_first_not_of(' ') == std::string::npos) {
                CPrompt::Show(Big5("請輸入網址"));
                break;
            }
            item = address;
        }
        OpenToolBarItem(item);
        break;
    default:
        break;
    }
}

void CMainFrame::RunNamedCommand(const std::string& name) {
    if (const auto command = NamedCommand(name)) command();
}

std::function<void()> CMainFrame::NamedCommand(const std::string& name) {
    if (name == "Connect" || name == "Pelion") return [this] { StartRegistration(); };
    if (name == "Close") return [this] { CWinMsg::PostMessage(GetHwnd(), zel::WM_CLOSE); };
    if (name == "Minimize" || name == "Restore")
        return [this, minimize = name == "Minimize"] {
            CChildFrame* active = ActiveFrame();
            m_vscreens.SaveVFormInfos(active ? active->GetHwnd() : 0, "-1");
            for (CChildFrame* frame : FramesOfCurrentVScreen())
                minimize ? frame->showMinimized() : frame->showNormal();
        };
    if (name == "CloseAll") return [this] { CloseAllScreens(*m_pMdiArea, &m_vscreens, m_pReplaceMgr); };
    if (name == "Print")
        return [this] {
            CChildFrame* active = ActiveFrame();
            if (!active) {
                CPrompt::Show(Big5("請選擇欲列印的畫面"));
                return;
            }
            if (IZelDialog* dialog = m_pZelMainFrame->CreateRunDialog("PrintDlg")) {
                dialog->SetValuePtr("PRINT", static_cast<IZelChildProc*>(active));
                dialog->DoModalDlg();
                m_pZelMainFrame->DestroyRunDialog("PrintDlg", dialog);
            }
        };
    if (name == "UserState")
        return [this] {
            if (IZelDialog* dialog = m_pZelMainFrame->CreateRunDialog("UserStateDlg")) {
                dialog->SetValuePtr("LOGININFO", m_pZelMainFrame);
                dialog->DoModalDlg();
                m_pZelMainFrame->DestroyRunDialog("UserStateDlg", dialog);
            }
        };
    static const std::map<std::string, std::string> kSettingsPages = {
        {"MainView", "MAINVIEW"},   {"MainProperty", "MAINVIEW"},    {"ToolBar", "USERTOOLBAR"},
        {"HotKey", "HOTKEY"},       {"LayOutGrp", "LAYOUT GROUP"}, {"UserTabGrp", "USERTABGRP"}};
    if (const auto page = kSettingsPages.find(name); page != kSettingsPages.end())
        return [this, page = page->second] { RunSettingsDialog(page); };
    if (name == "ScreenLock") return [this] { RunScreenLock(); };
    const auto numbered = [&name](const char* prefix) {
        const size_t size = std::strlen(prefix);
        return name.size() == size + 1 && name.starts_with(prefix) && name[size] >= '1' && name[size] <= '4'
                   ? name[size] - '1'
                   : -1;
    };
    if (numbered("COLOR") >= 0) return [this, name] { ReloadActiveColors(name); };
    if (const int screen = numbered("VSCREEN"); screen >= 0) return [this, screen] { SwitchVScreen(screen); };
    if (const int button = numbered("CTIBTN0"); button >= 0) return [this, button] { ShowCallPanel(button, 0); };
    if (name == "Reconnect") return [this] { CloseApp(kLogout); };
    if (name == "SaveImage") return [this] { SaveActiveScreenImage(); };
    if (name == "UpdateCode") return [this] { RunCodeUpdate(Big5("重新下載商品檔，請按 '確定' 鍵")); };
    if (name == "PyRunDiagnostic")
        return [] {
            const std::string path = WideToEngine(ZelScriptEnablePyRunDiagnostic());
            char text[1024];
            std::snprintf(text, sizeof text, Big5("已開啟效能監測\r\n紀錄檔會存放在：\r\n%s\r\n").c_str(),
                          path.c_str());
            CPrompt::Show(text, Big5("效能監測"), zel::MB_OK | zel::MB_ICONINFORMATION);
        };
    if (name == "BossCome")
        return [this] {
            SendRequest("20001", {});
            if (m_userInfo.m_strLogoutNotice == "1") m_requests.SendLogoutNotice();
            m_nExitReason = kTrayClose;
            CWinMsg::PostMessage(GetHwnd(), zel::WM_CLOSE);
        };
    if (name == "TaryIcon") return [this] { CWinMsg::PostMessage(GetHwnd(), UM_MINI_TRAY); };
    return {};
}

void CMainFrame::RunSettingsDialog(const std::string& page) {
    IZelDialog* dialog = m_pZelMainFrame ? m_pZelMainFrame->CreateRunDialog("ZelPropertyDlg") : nullptr;
    if (!dialog) return;
    dialog->SetValuePtr("ZELMAINFRAME", m_pZelMainFrame);
    dialog->SetValueString("FIRSTLOAD", page);
    dialog->DoModalDlg();
    m_pZelMainFrame->DestroyRunDialog("ZelPropertyDlg", dialog);
}

void CMainFrame::RunScreenLock() {
    if (CPrompt::Show(Big5("確定要鎖定螢幕?"), "", zel::MB_YESNO | zel::MB_ICONQUESTION) != zel::IDYES)
        return;
    IZelDialog* dialog = m_pZelMainFrame ? m_pZelMainFrame->CreateRunDialog("ScreenLockDlg") : nullptr;
    if (!dialog) return;
    QRect placement = normalGeometry();
    dialog->SetValuePtr("ZELMAINFRAME", m_pZelMainFrame);
    dialog->SetValuePtr("MAINFRAMEWND", static_cast<QWidget*>(this));
    dialog->SetValuePtr("PLACEMENT", &placement);
    dialog->DoModalDlg();
    m_pZelMainFrame->DestroyRunDialog("ScreenLockDlg", dialog);
}

void CMainFrame::RunCodeUpdate(const std::string& question) {
    const std::string caption = Big5("商品代碼下載");
    if (CPrompt::Show(question, caption, zel::MB_OKCANCEL | zel::MB_ICONINFORMATION) != zel::IDOK) return;
    m_layoutMgr.Save(CLayoutMgr::RECOVERY);
    if (!m_versionKeeper || !*m_versionKeeper) {
        CPrompt::Show("ZelFormVersionKeeper.dll loading fail.", "Error", zel::MB_OK | zel::MB_ICONERROR);
        return;
    }
    // The download runs on a worker while screens keep running; the tables reload here.
    IZelFormVersionKeeper* keeper = m_versionKeeper->Get();
    std::atomic<int> files{-1};
    std::atomic<bool> done{false};
    std::thread worker([&] {
        files = keeper->DownloadMasterFiles();
        done = true;
    });
    while (!done) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(5);
    }
    worker.join();
    if (files <= 0) return;
    CCodeTable::UnLoadCodeTable();
    CZelCodeHistory::WriteHistory();
    CCodeTable::LoadCodeTable("ZelCode.xml", {});
    CZelCodeHistory::ReadHistory();
    CCodeTable::MakeFuCmbFile();
    CCodeTable::MakeOptCmbFile();
    CCodeTable::LoadCodeTable("ZelCodeData.xml", {});
    BroadcastGlobalMessage("ZelCodeComboCtrl.RELOADCODE", "DMQQ_RWBR");
    BroadcastGlobalMessage("ZelFuOptComboCtrl.RELOADCODE", "DMQQ_RWBR");
    CPrompt::Show(Big5("商品代碼更新，已完成!\n\n為確保畫面商品有同步更新，\n建議您重開原本畫面。"), caption);
}

void CMainFrame::OnFullScreenCommand() {
    if (m_pReplaceMgr && m_pReplaceMgr->IsRunReplace()) {
        CPrompt::Show(Big5("請在全螢幕狀態下，勾選或取消獨立顯示界面功能"));
        return;
    }
    m_bFullScreen = !m_bFullScreen;
    if (m_bFullScreen) {
        m_rcFullScreenSaved = geometry();
        m_fullScreenBars.clear();
        std::vector<QWidget*> bars;
        for (int i = 0; i < ToolBarStatus::kToolBars; ++i)
            bars.push_back(GetToolBarWnd(i));
        bars.push_back(m_pDlgBar);
        bars.push_back(m_pStatusBar);
        for (QWidget* bar : bars)
            if (bar) {
                m_fullScreenBars.emplace_back(bar, bar->isVisibleTo(this));
                bar->hide();
            }
        m_fullScreenFlags = windowFlags();
        setWindowFlags(m_fullScreenFlags | Qt::FramelessWindowHint);
        showMaximized();
    } else {
        setWindowFlags(m_fullScreenFlags);
        for (const auto& [bar, visible] : m_fullScreenBars)
            bar->setVisible(visible);
        m_fullScreenBars.clear();
        showNormal();
        setGeometry(m_rcFullScreenSaved);
    }
    activateWindow();
    raise();
    update();
    UpdateBarChecks();
}

#pragma once
// The main window of the main client: an MDI frame over a QMdiArea that hosts the screens, talks
// to the communications window (registration, requests out, results and real-time records in),
// builds its menus and bars for the user type once the login block arrives, opens screens under
// the window limits and closes by its exit reason.

#include "IZelMainProc.h"
#include "IZelReplaceMgr.h"
#include "IZelToolBar.h"
#include "Main/window/MainTabServices.h"
#include "Main/diag/PacketLog.h"
#include "Main/realtime/RealtimeQueue.h"
#include "Main/realtime/RealtimeTypeMap.h"
#include "Main/screens/ScreenMessages.h"
#include "Main/window/ToolBarStatus.h"
#include "Main/user/UserInfoReader.h"
#include "ZelGlobalMessage.h"
#include "Main/user/UserRequests.h"
#include "Main/user/UserSetting.h"
#include "Main/realtime/ZelPlugInMng.h"
#include "ZelCommon/system/ModuleLoader.h"
#include "ZelUI/ZelUIWrappers.h"
#include "ZelUserInfo.h"
#include "winmsg/WinMsg.h"

#include <QMainWindow>
#include <QPointer>
#include <QRect>
#include <QTimer>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class CChildFrame;
class CCodeReload;
class QAction;
class CPlugInLoader;
class CStatusBarXP;
class CZelFormBar;
class IZelFormDlg;
class IZelFormVersionKeeper;
class IZelMenu;
class IZelReplaceMgr;
class QMdiArea;
struct ZelMenu;

// Main window messages.
// (UM_OPEN_SCREEN, 2034, comes with the tool bars.)
// UM_GLOBAL_MESSAGE (2040) and its bytes: ZelGlobalMessage.h; it returns 1.
// (UM_CLOSE_APP, 2048, is in IZelPlugIn.h: the tray plug-in posts it.)
enum : uint32_t {
    UM_AFTER_LOGIN = 2049,
    UM_MINI_TRAY = 2051,
};

// Fixed commands of the main window's own menu.
enum : int {
    ID_VIEW_FULLSCREEN = 32795,
    ID_VIEW_TOOLBAR = 59392,
    ID_VIEW_VSCREENBAR = 32796,
    ID_VIEW_QUICKBAR = 32790,
    ID_VIEW_URLBAR = 32791,
    ID_VIEW_STATUS_BAR = 59393,
    ID_VIEW_ACTTABBAR = 32792,
    ID_VIEW_DLGBAR = 32794,
    ID_VIEW_CTIBAR = 32801,
    ID_APP_ABOUT = 32789,
    ID_DISCLAIMER = 32802,
    ID_MANUAL = 32798,
    ID_SCREEN_1404 = 32799,
};

class CMainFrame : public QMainWindow,
                   public IZelMainProc,
                   public IMainTabServices,
                   public IUserRequestLink,
                   public IRealtimeStatus,
                   public IRealtimeRecordHandler {
    Q_OBJECT
public:
    // Why the window closes; the exit reason decides the question, the logout request and the
    // update launcher.
    enum ExitReason {
        kUserClose = 0,
        kConfirmed = 1,
        kLogout = 2,
        kReconnect = 3,
        kLinkLost = 4,
        kTrayClose = 5,
        kPasswordChanged = 6,
        kResumed = 7,
    };
    static constexpr int kDefaultWindowLimit = 40;

    CMainFrame();
    ~CMainFrame() override;

    // The creation of the window: its name, the certificate question, the registration. False
    // when the name is held by another main window or the certificate confirmation failed (the
    // exit reason is then 2).
    bool Create();
    int GetExitReason() const { return m_nExitReason; }
    // Stores the exit reason and posts a close to the window.
    void CloseApp(int reason);

    // IZelMainProc
    zel::HWND GetHwnd() override { return m_window ? m_window->GetHwnd() : 0; }
    void ActivateChildFrame(zel::HWND frame) override;
    int GetUserInfo(ZelUserInfo*& info) override;
    void SendRealtimeKeys(const std::vector<std::string>& keys, int on) override;
    void RegisterRealtime(IZelPlugIn* plugIn, const std::vector<std::string>& keys, int on) override;
    void SendRequest(CRequestInfo* request, const unsigned char* body, int length) override;
    void ReceivePacket(const unsigned char* data, int length, CRequestResult* result) override;
    IZelMainFrame* GetMainFrame() override { return m_pZelMainFrame; }
    IZelForm* OpenScreen(const std::string& code, const std::vector<std::string>* args, int countCheck) override;
    int MoveActiveToVScreen(int group) override;
    CVScreenMgr* GetVScreenMgr() override { return &m_vscreens; }
    int ProcessVersion(const std::string& formPath) override;
    void FindOpenForms(const std::string& code, std::vector<IZelForm*>& forms) override;
    std::string GetServerDate() override;
    std::string GetServerTime() override;
    void ReloadSetting() override;
    void ToggleFullScreen() override { OnCommand(ID_VIEW_FULLSCREEN); }
    void SetCTIData(const std::string& text) override;
    void CloseApp() override { CloseApp(kPasswordChanged); }
    std::string GetStockAlert() override { return m_setting.m_strStockAlert; }
    std::string GetSpeed() override { return m_setting.m_strSpeed; }
    std::string GetGroup() override { return m_setting.m_strGroup; }
    std::string GetAccFlag() override { return m_setting.m_strAccFlag; }
    std::string GetAccountS() override { return m_setting.m_strAccountS; }
    std::string GetAccountF() override { return m_setting.m_strAccountF; }
    std::string GetAccountG() override { return m_setting.m_strAccountG; }
    std::string GetColor() override { return m_setting.m_strColor; }
    std::string GetDksCTIStockForm() override { return m_setting.m_strDksCTIStockForm; }
    std::string GetDksCTIFutureForm() override { return m_setting.m_strDksCTIFutureForm; }
    std::string GetDksCTISubBrokerForm() override { return m_setting.m_strDksCTISubBrokerForm; }
    void LoadUserSetting() override;
    void AddAccount(int market, const std::string& brokerId, const std::string& account) override;
    CLayoutMgr* GetLayoutMgr() override { return &m_layoutMgr; }
    CUserCodeMgr* GetUserCodeMgr() override { return &m_userCodeMgr; }

    // IMainTabServices: the screen frames' tabs in the active-tab bar.
    void AddActTab(zel::HWND frame, int vscreen) override;
    void DeleteActTab(zel::HWND frame, int vscreen) override;
    void SelectActTab(zel::HWND frame) override;
    void ChangeActTab(zel::HWND frame, ZelMenu* node) override;

    // IUserRequestLink: the main window's own requests and services.
    void SendRequest(const std::string& code, const std::string& body) override;
    void SendService(const std::string& code, const std::string& body) override;
    bool CountRealtime(const std::string& subscriptionKey, bool on) override;

    // IRealtimeStatus: the status bar's tickers.
    void RealTimeUpdate(int32_t id, const CRequestResult& record) override;
    // IRealtimeRecordHandler: broker messages 77, notices 99, code updates 91.
    void OnFrameRecord(int32_t id, const CRequestResult& record) override;

    // Commands of the menus and tool bars (menu items 7800-9000, tool-bar items 9900-10900 and
    // the fixed ids above).
    void OnCommand(int id);
    void RunMenuCommand(int id);
    void RunToolBarCommand(int id);
    void RunNamedCommand(const std::string& name);
    // What a menu item of kind FUNC runs by its name; empty for a name that is no command.
    std::function<void()> NamedCommand(const std::string& name);
    // Forms shown as dialogs; a modal one in a headless run is pictured and closed.
    // After login: the certificate validity check, then a notice per certificate that ends
    // soon ("CaDelay.xml") or has ended ("CaOver.xml").
    void ShowCertificateNotices();
    void ShowFormDialog(const std::string& file, const std::string& caption,
                        const std::vector<std::string>* inArgs, bool modal);
    // Runs a created form dialog modally; headless runs picture it and close it.
    void RunModalFormDialog(IZelFormDlg* dialog);
    // Window states and services.
    void OnFullSize();
    // The bar of the replace mode: the full-screen width and 78 pixels above 1024, else 94; in
    // the full-size state the virtual desktop's width and 94.
    static QSize BarSize(const QRect& virtualDesktop, int fullScreenWidth, bool fullSize);
    void OnReplaceMode(int64_t lParam);
    void BroadcastGlobalMessage(const std::string& target, const std::string& value);
    void ShowCallPanel(int index, int command);
    int ReloadActiveColors(const std::string& palette);
    void SaveActiveScreenImage();
    // Start screens, recovery and the layout-screen flag; each reports whether screens opened.
    void CheckStartScreenSetting();
    int OpenStartScreens();
    int OpenRecoveryScreens();
    void OpenLayoutScreenFlag();

    void UpdateRealtimeSubscriptions(const std::vector<std::string>& keys, int on);

    // Opening screens. The window limit applies to the menu paths, never to OpenScreen.
    // Without checkOnly it opens the node; with it, it answers whether the opening may go on.
    bool OpenMenuNode(ZelMenu* node, bool checkOnly = false);
    CChildFrame* CreateScreenFrame(ZelMenu* node, int vscreen, int openType, const std::string& key);
    // A new screen opens inside the visible desk, a step right of and below the last one.
    void PlaceOnDesk(CChildFrame* frame);
    CChildFrame* FindOpenFrame(ZelMenu* node);
    // A screen number typed or sent: a user tab group, a layout group, then a menu screen.
    void OnOpenScreenCode(const std::string& code);
    // A screen the client's own commands open; one this installation does not ship is named so.
    void OpenClientScreen(const std::string& code);
    // A tool-bar item of kind BUTTON or URLEDIT: its screen, with the item's property set.
    void OpenToolBarItem(ZelToolBar* item);

    // Read by tests and the program.
    ZelUserInfo& UserInfo() { return m_userInfo; }
    QMdiArea* MdiArea() const { return m_pMdiArea; }
    CStatusBarXP* StatusBar() const { return m_pStatusBar; }
    int GetEditionCode() const { return m_nEditionCode; }
    int GetWindowLimit() const { return m_nWindowLimit; }
    void SetWindowLimit(int limit) { m_nWindowLimit = limit; }
    int GetCurrentVScreen() const { return m_nCurrentVScreen; }
    void SetCurrentVScreen(int screen) { m_nCurrentVScreen = screen; }
    zel::HWND GetCommWnd() const { return m_hCommWnd; }
    const std::string& GetCommImage() const { return m_strCommImage; }
    // The link state the screens were last told.
    bool LinkUp() const { return m_bLinkUp; }
    const std::string& GetTabGroupFile() const { return m_strTabGroupFile; }
    const std::string& GetMenuFile() const { return m_strMenuFile; }
    QToolBar* GetToolBarWnd(int index) const;
    QWidget* GetDlgBar() const;
    QWidget* GetActTabBar() const;
    QAction* GetCommandAction(int id) const;
    ZelUILayoutMgr& LayoutMgr() { return m_layoutMgr; }
    ZelUIMainView& MainView() { return m_mainView; }
    const CUserSetting& UserSetting() const { return m_setting; }
    ZelUICTIWindow* GetCallPanel(int index) const;
    bool IsFullScreen() const { return m_bFullScreen; }
    bool IsFullSize() const { return m_bFullSize; }
    IZelReplaceMgr* GetReplaceMgr() const { return m_pReplaceMgr; }
    bool IsRegistering() const { return m_registerTimer.isActive(); }
    bool IsWatching() const { return m_watchdogTimer.isActive(); }
    // True while the window waits in a synchronous send to the communications window.
    bool IsSending() const { return m_nSendDepth > 0; }
    int GetSetupResult() const { return m_nSetupResult; }
    // Runs once the start screen has been opened (the program's offscreen picture).
    void SetAfterStartScreen(std::function<void()> callback) { m_afterStartScreen = std::move(callback); }
    // Called once the window has accepted its close: the program ends with its main window,
    // whatever else is still shown.
    void SetOnClosed(std::function<void()> callback) { m_onClosed = std::move(callback); }
    // Shows the window at its start size inside the screen's work area, frame included, and
    // keeps it there once the window manager's frame is known.
    void ShowAtStart();

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct HeldResult;

    int64_t WindowProc(const CMsg& msg);
    // Deletes the dialogs the main window owns (urgent notices, modeless form dialogs): their code
    // and their forms belong to the form main frame's libraries.
    void DeleteOwnedDialogs();
    // Link with the communications window.
    zel::HWND FindCommWnd();
    // Whether a peer's message came from the process holding the communications window.
    bool FromCommProcess(const CMsg& msg);
    void StartRegistration();
    void OnRegisterTick();
    void OnWatchdogTick();
    void OnConnState(uint64_t wParam, int64_t lParam);
    void OnCopyData(const CMsg& msg);
    void ForwardRequest(std::string_view payload);
    void OnResult(std::string_view payload);
    void OnLoginBlock(std::string_view payload);
    void Resubscribe();
    // The link to the broker as the open screens hear of it: their ONLINKSTATE event with "0"
    // when it is lost, "1" when the re-login is done; a screen opened while it is down hears
    // "0" once loaded. The message bus counts too: while its quotes do not flow (the
    // communications program reconnects it) the link is down as well.
    void SetLinkState(bool up);
    void SetBusLinkState(bool up);
    void ShowLinkState();
    void TellLinkState(CChildFrame& frame) const;
    // The screen area's rectangle on the desktop, packed as UM_SCREEN_AREA answers it.
    int64_t PackedScreenArea() const;
    void RegisterUserKeys(bool on);
    std::vector<std::string> UserKeys() const;
    void SendOwnRequest(uint32_t copyId, const std::string& code, const std::string& body);
    // A synchronous copy-data send to the communications window; results and records that arrive
    // meanwhile are held and delivered after the outermost send returns.
    CSendResult SendToComm(uint32_t copyId, std::string_view data, zel::HWND wParam);
    void Deliver(std::shared_ptr<HeldResult> held);
    void ReadHaltedStocks(const uint8_t* data, int length);
    void SetCommImage(bool alive);
    bool AskCertificate();
    bool IsOffline() const { return (m_userInfo.m_dwRight[0] & ZelUserInfo::kOfflineStart) != 0; }

    // User-interface set-up for the user type; 0, or -1 when a step failed.
    int SetupUI();
    int BuildBars();
    int LoadVersionKeeper();
    // Docks the ticker form in the dialog bar; the bar shows only with a form in it.
    void OpenDlgBarForm();
    void ApplyToolBarStatus();
    void WriteToolBarStatus();
    void OnAfterLogin();
    // To the notification area: the tray plug-in takes the window, which then hides (where no
    // tray host runs, minimises: the plug-in's status window stands in for the icon). Without the
    // plug-in the window stays as it is.
    void OnMiniTray();
    void BuildFixedMenu();
    void UpdateBarChecks();
    void ToggleBar(QWidget* bar);
    void OnFullScreenCommand();
    void RunSettingsDialog(const std::string& page);
    void RunScreenLock();
    void RunCodeUpdate(const std::string& question);
    void ShowNotice(const CRequestResult& record);
    CChildFrame* ActiveFrame() const;
    std::vector<CChildFrame*> FramesOfCurrentVScreen();
    void SwitchVScreen(int screen);
    // The virtual-screen bar's button n stands for virtual screen n: only that one is pressed.
    void ShowVScreenButton(int screen);
    void CreateCallPanels();

    // The open order at the limit: kind-2 users are told and refused, for others the oldest closes.
    bool WindowLimit();
    bool CountAllows(ZelMenu* node);
    // Brings an open frame of the node forward or makes one; beforeLoad runs on its form before
    // the load event.
    CChildFrame* OpenNodeFrame(ZelMenu* node, bool newFrame, int openType,
                               const std::function<void(IZelForm&)>& beforeLoad = {});
    // Every screen of the group that the menu knows, in a new frame at its saved place.
    void OpenLayoutGroup(const CUserLayoutItem& group);
    IZelMenu* MainMenu() const;

    // Close handling by exit reason; false when the user refused.
    bool ConfirmClose();
    // Withdraws the user's subscriptions, stops taking copy-data and closes the communications
    // process; once.
    void DestroyWindowSteps();
    void SendFormHits();

    std::unique_ptr<CMsgWindow> m_window;
    zel::HWND m_hCommWnd = 0;
    // The process of the communications window m_hCommPidWnd, looked up once per window.
    zel::HWND m_hCommPidWnd = 0;
    int m_nCommPid = 0;
    IZelMainFrame* m_pZelMainFrame = nullptr;
    IZelReplaceMgr* m_pReplaceMgr = nullptr;
    QMdiArea* m_pMdiArea = nullptr;
    CStatusBarXP* m_pStatusBar = nullptr;
    ZelUIReBar* m_pReBar = nullptr;
    ZelUIMainCaption m_mainCaption;
    ZelUIMainView m_mainView;
    std::array<ZelUIToolBar*, ToolBarStatus::kToolBars> m_pToolBar{};
    ZelUIFormDlgBar* m_pDlgBar = nullptr;
    bool m_bDlgBarForm = false; // the dialog bar holds its form
    ZelUIActTabBar* m_pActTabBar = nullptr;
    int m_bActTabEnabled = 1;
    ZelUIVScreenMgr m_vscreens;
    int m_nCurrentVScreen = 0;
    int m_nWindowLimit = kDefaultWindowLimit;
    std::string m_strMenuFile;
    std::string m_strTabGroupFile;

    ZelUserInfo m_userInfo;
    CUserInfoReader m_reader;
    CRealtimeTypeMap m_types;
    CUserRequests m_requests;
    CZelPlugInMng m_plugIns;
    std::unique_ptr<CPlugInLoader> m_plugInLoader;
    IZelPlugIn* m_pDDE = nullptr;
    CPacketLog m_packetLog;
    std::unique_ptr<CRealtimeQueue> m_realtime;
    std::unique_ptr<CModuleObject<IZelFormVersionKeeper>> m_versionKeeper;

    int m_nExitReason = kUserClose;
    int m_bClosing = 0;
    int m_bAccepting = 1;
    int m_nBusState = 0;
    int m_bReconnectPending = 0;
    bool m_bLinkUp = true;
    bool m_bCommLinkUp = true;
    bool m_bBusLinkUp = true;
    int m_bAccountsLoaded = 0;
    int m_nEditionCode = 0;
    int m_bDksStart = 0;
    int m_nSetupResult = 0;
    std::string m_strCommImage;

    CUserSetting m_setting;
    ZelUILayoutMgr m_layoutMgr;
    ZelUIUserCodeMgr m_userCodeMgr;
    ZelUIFormImgSave m_imgSave;
    std::unique_ptr<CCodeReload> m_codeReload;
    std::array<ZelUICTIWindow*, 4> m_pCallPanel{};
    std::map<int, QAction*> m_fixedActions;
    // The menu's full screen: the window and bar states it replaced.
    bool m_bFullScreen = false;
    QRect m_rcFullScreenSaved;
    std::vector<std::pair<QWidget*, bool>> m_fullScreenBars;
    Qt::WindowFlags m_fullScreenFlags;
    // The full-size state over the virtual desktop and the bar state of the replace mode.
    bool m_bFullSize = false;
    bool m_bBarState = false;
    QRect m_rcSaved;
    QRect m_rcReplaceSaved;
    QRect m_rcBar;
    QPointer<QWidget> m_pFocusWnd;
    // A press in this window while it was not active: its activation follows that press.
    bool m_bPressActivates = false;
    // From the start until the window manager has framed the window: the frame then goes inside
    // the work area too (KeepInWorkArea).
    bool m_bFramePending = false;
    void KeepInWorkArea();

    QTimer m_registerTimer;
    QTimer m_watchdogTimer;
    QTimer m_serverTimeTimer;
    QTimer m_formTimeOutTimer;

    int m_nSendDepth = 0;
    std::vector<std::shared_ptr<HeldResult>> m_held;
    std::function<void()> m_afterStartScreen;
    std::function<void()> m_onClosed;
    bool m_bReleased = false;
    std::string m_strTitle;
    bool m_bRestoringTitle = false;
};

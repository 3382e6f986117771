#pragma once
// The communications dialog: the process's mailbox window (found by its name from the other
// programs of the installation) and the owner of everything the process holds - settings,
// modules, the TR table, the log and, later, the connections. It is never shown; its diagnostic
// window appears only when the user's settings ask for it.

#include "../bus/BusSettings.h"
#include "ClientRelay.h"
#include "../conn/ConnBase.h"
#include "../frames/ConnMsgTTbl.h"
#include "ConnSettings.h"
#include "../conn/ConnSettingsFile.h"
#include "PelionModules.h"
#include "../bus/SolDispatch.h"
#include "../conn/TrafficStats.h"
#include "winmsg/WinMsg.h"

#include <cstdio>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class CPelionApp;
struct ClientResultHeader;
class CPelionDiagWnd;
class CSleepWatch;
class CSystemTray;
class CSolClient;
class CTaskbarNotifier;
struct BusForwardRecord;
class IZelCrypto;
class QEventLoop;
class QTimer;

class CPelionDlg {
public:
    // Timer ids of the dialog, for the log lines that name them.
    static constexpr int ID_TIMER_WATCHMAIN = 1236;
    static constexpr int ID_TIMER_LOGIN = 1237;
    static constexpr int ID_TIMER_STATISTICS = 1238;
    static constexpr int ID_TIMER_SENDMSG = 1239;
    static constexpr int ID_TIMER_CLIENTPOLL = 1240;
    static constexpr int ID_TIMER_RECONNECT = 33041;
    static constexpr int kWatchMainMs = 5000;
    static constexpr int kClientPollMs = 10000;
    static constexpr int kReconnectTickMs = 1000;
    static constexpr int kSendTimeoutMs = 30000;
    // The error code of a result made here for a request that cannot go to the servers.
    static constexpr uint32_t kLocalRequestError = 1;
    // The certificate manager, started for TR 100043.
    static constexpr const char* kCertManager = "Vantor";
    // Starts (again) or stops a dialog timer; tests put their own in place of QTimer.
    using TimerControl = std::function<void(int id, int milliseconds)>;
    static constexpr int kStartLoginDelayMs = 100;
    static constexpr int kStatisticsTickMs = 1000;
    // The tray icon's id and menu commands, and the statistics buttons.
    static constexpr unsigned kTrayIconId = 131;
    static constexpr int ID_USER_INFO = 32774;
    static constexpr int ID_TRAY_CLOSE = 32773;
    static constexpr int IDC_STAT_START = 1013;
    static constexpr int IDC_STAT_MINFILE = 1015;
    // Seconds since 1970; tests put their own clock in place.
    using Clock = std::function<int64_t()>;

    explicit CPelionDlg(CPelionApp& app);
    ~CPelionDlg();
    CPelionDlg(const CPelionDlg&) = delete;
    CPelionDlg& operator=(const CPelionDlg&) = delete;

    // Makes the window and takes the process's window name; false, with nothing else done, when
    // another communications process of this installation holds it.
    bool Create();
    // Create, OnInitDialog, the message loop until EndDialog, then DestroyWindow. Returns the
    // result given to EndDialog, or -1 when the window name is taken.
    int DoModal();
    void OnInitDialog();
    void EndDialog(int result);
    // Gives everything back in order; the dialog is then done.
    void DestroyWindow();

    // One log line: the time, then the printf-formatted message.
    void WriteLog(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // The status line; while the login window exists also the log and the login window.
    void ShowStatus(const std::string& text);
    std::string StatusText(int number) const;
    IZelCmpr* GetCodec() { return m_modules.GetCodec(); }
    // Loads and shows the login window; false when it cannot (the failure is shown).
    bool LoadLoginModule();
    void UnloadLoginModule() { m_modules.ReleaseLogin(); }
    void ShowConnectionFields();

    // A server connection taken into use (0 file server, 1 main server); its frames count from now.
    void SetConnection(uint32_t connId, std::unique_ptr<CConnBase> connection);
    // What seals the connections' frames: the body under the session key, bound to the header.
    CConnBase::Sealer FrameSealer();
    // One frame of a connection: dropped while the connection is down or gone; a server error on a
    // login-phase reply restarts the login; the body is made plain and dispatched as copy-data.
    void OnServerPacket(uint32_t connId, uint32_t type, std::string_view block);
    // Dispatches a copy-data id: relays to the client windows, keeps the login-phase blocks.
    // A send's reply bytes go to reply when the sender waits for them.
    void OnCopyData(zel::HWND from, uint32_t copyId, std::string_view data, std::string* reply = nullptr);
    // Hands a frame (header and body) to a server (1 main, other the file server), the body
    // to be sealed by the connection when asked (always on a keyed main-server session but for the
    // keep-alive and the key exchange); a login-phase TR starts the 30 s wait for its reply.
    bool SendToServer(int server, std::string packet, bool encrypt);
    // A client request (request header and body) to the main server; false when it cannot go.
    bool RouteClientRequest(std::string_view data);
    // The requests answered or completed here; 1 when the request goes on to the servers.
    int HandleLocalRequest(zel::HWND from, std::string& data, std::string* reply = nullptr);
    // A result header alone, to the window that asked.
    void SendResult(zel::HWND to, const ClientResultHeader& result);
    // A dialog timer ran out.
    void OnTimer(int id);
    // Replaces how timers are started (milliseconds > 0) and stopped (0).
    void SetTimerControl(TimerControl control) { m_timerControl = std::move(control); }
    const std::string& LoginRequestInFlight() const { return m_strLoginTr; }
    // The crypto module and the session key of the key exchange.
    void SetSession(IZelCrypto* crypto, std::string sessionKey) {
        m_pCrypto = crypto;
        m_sessionKey = std::move(sessionKey);
    }

    // The login sequence: one step (0 to 10) and what the step leaves as the login state.
    // request is a client request (header and body) for step 10, else empty.
    void OnLoginStep(int step, std::string_view request = {});
    // The login window's answer: 1 Login pressed, 2 given up, 3 settings changed.
    void OnLoginResult(int result);
    // The version manager's end: wParam 1 when a restart must install files; lParam 1 done,
    // 2 done with new code files, else failed.
    void OnVersionDone(int restart, int outcome);
    int OnFileServerStatus();
    // The reply of a login request: 7 when accepted, 0 when refused.
    int ParseLoginReply(std::string_view body);
    // The 50-byte body of a login request.
    std::string LoginBody() const;
    // Writes Pelion.tmp for the restart after an update; false when it cannot.
    bool SaveRerunCredentials();
    const std::string& LoginBlock() const { return m_loginBlock; }
    int GetLoginKind() const { return m_nLoginKind; }
    int ReconnectCountdown() const { return m_nReconnectCountdown; }
    int ReconnectMode() const { return m_nReconnectMode; }
    int ReconnectAttempts() const { return m_nReconnectAttempts; }

    // A connection's own notice: event 1 connected, 2 ended; id 0 file server, 1 main server.
    // A lost main connection while the main client runs starts the reconnection.
    int OnConnNotice(int event, int id);
    // Answers the main client's question whether the main connection is up: (0, 1) or (0, 0).
    int OnConnState();
    // The button "手動斷線/連線" and the bus switches: drops the main connection, whose notice then
    // starts the countdown; in reconnect mode shows the notifier and starts the countdown.
    void OnManualReconnect();
    // The pop-up of the reconnection, made on first need; null before.
    CTaskbarNotifier* Notifier() const { return m_pNotifier.get(); }

    // Registers a client window and answers it the login block; -1 for no window.
    int64_t OnRegisterClient(zel::HWND client);
    // The text of a server error code from the "error" code table and the TR, or empty.
    static std::string ServerErrorText(uint32_t code, const std::string& tr);

    zel::HWND GetHwnd() const { return m_window ? m_window->GetHwnd() : 0; }
    CPelionDiagWnd& DiagWnd() const { return *m_diag; }
    CPelionModules& Modules() { return m_modules; }
    ConnSettings& Settings() { return m_settings; }
    const PelionWindowOptions& Options() const { return m_options; }
    int GetLoginState() const { return m_nLoginState; }
    // The commands of the tray menu and of the statistics buttons.
    void OnCommand(int id);
    void SetClock(Clock clock) { m_clock = std::move(clock); }
    CSystemTray* Tray() const { return m_tray.get(); }
    const CTrafficStats& Statistics() const { return m_stats; }
    CClientRelay& Relay() { return *m_relay; }
    // Ends the dialog (result 0) when the machine resumes from a suspend.
    CSleepWatch& SleepWatch() { return *m_sleepWatch; }
    const std::string& AccountBlock() const { return m_accountBlock; }
    const std::string& CaBlock() const { return m_caBlock; }
    const std::string& ServerPublicKey() const { return m_serverPublicKey; }
    const std::string& MainVersion() const { return m_strMainVersion; }
    BusSettings& Bus() { return m_bus; }
    bool IsClosing() const { return m_bClosing; }

    // The message-bus client of this login, made from the login reply's settings while the bus
    // flag is 1; a client of an earlier login is destroyed first. When it cannot connect, the bus
    // stays off (flag 0) until it is switched on again.
    void StartBus();
    // Destroys the bus client, if there is one; its records stop at once.
    void StopBus();
    CSolClient* BusClient() const { return m_pSolClient.get(); }
    // The bus client lost its connection and has not got it back: the main client was told.
    bool BusDown() const { return m_bBusDown; }
    // The bus client name after its first "/": the session's own topics end with it.
    const std::string& TopicSuffix() const { return m_strTopicSuffix; }
    // The converters each new bus client is given.
    SolConverterTable& BusConverters() { return m_busConverters; }
    // A real-time registration (the TR 50000 body after its request header) on the bus client:
    // how many topics it subscribed and unsubscribed. 0 sends the request to the main server too.
    int OnRealtimeRegistration(std::string_view body);
    // Sends the whole server-side code list again (bus start, reconnection): 1 when the bus
    // answered "OK", 0 otherwise or for an empty list.
    int ResendCodeList();
    // A client request of a TR the bus serves, as one JSON request on "REQ/HTS"; false when it
    // must go to the main server instead (no bus client, no functions for the TR, or texts that
    // do not fit their buffers). descriptor is the server packet header built for the request.
    bool SendJsonRequest(const std::string& tr, std::string_view body, const char (&descriptor)[44]);

private:
    int64_t WindowProc(const CMsg& msg);
    void PostLoginStep(int step);
    void SendLoginStep(int step) { OnLoginStep(step); }
    // The steps of the login sequence; each answers the login state it reaches, 0 on failure.
    int Restart();
    int ConnectFileServer();
    int StartVersionCheck();
    int ConnectMainServer();
    int SendSessionKey();
    int SendLoginRequest();
    int SendListRequest(int step);
    int FinishOrForward(std::string_view request);
    // A new connection of the kind (0 file, 1 main) with its log, initialised and connected.
    bool OpenConnection(int kind);
    bool ConnectServer(int kind);
    void CloseConnection(int kind);
    bool SendPhaseRequest(int server, int type, bool encrypt);
    void BuildRequestBody(int type, std::string_view data, std::string& packet);
    // The account-list body (user id, second identifier, "Y") or the CA-information body (user id).
    void AppendListRequestBody(int type, std::string& packet) const;
    bool MakeSessionKey(const std::string& seed);
    bool EncryptSessionKey(std::string& encrypted);
    void ReleaseCrypto();
    void StartMainClient();
    // The login timers: the login window's delay, the poll, the watchdog and the reconnect countdown.
    void OnLoginTimer(int id);
    // Takes the demo user of the credentials file named by the environment, when it is private.
    bool TakeDemoLogin();
    // Keeps a login-phase reply body; false (logged, login restarted) when it does not fit.
    bool KeepLoginReply(uint32_t type, std::string_view body);
    void OnStartLogin();
    // One second of the reconnect countdown; when it has run out, the next attempt.
    void OnReconnectTick();
    // A text on the notifier (UTF-8), which is made on first need.
    void ShowNotice(const char* text, unsigned showMs, unsigned stayMs, unsigned hideMs);
    // The tray icon: made at start, the logged-in icon once the main client runs.
    void CreateTrayIcon();
    void SetTrayLoggedIn();
    void ShowUserInfo();
    void OnStatisticsButton();
    void SaveMinuteFile();
    void UpdateStatistics();
    void OnClose();
    void OpenLog();
    void CloseLog();
    // Records of the bus client, in their order, to every registered client window.
    void OnBusForward(const BusForwardRecord* records, size_t count);
    // A message a bus worker sends and waits for: a record to forward, the code list to resend
    // or the session's state; also the new session the reopener posts.
    int OnBusWorkerSend(const CMsg& msg);
    // Tells the main client whether quotes flow on the bus, once for each change; notice shows
    // it on the notifier too.
    void SetBusLink(bool up, bool notice);
    // Ends the bus clients stopped while a worker's message was being handled.
    void RetireBusClients();
    // The list-kind step of a registration entry; true when the entry needs nothing more.
    bool RegisterListCode(std::string& listText, bool isRegister, std::string_view rawCode, int32_t kind);
    // Work off the queues, the subscriptions confirmed as a burst; each answers how many it handled.
    int SubscribeAll(std::deque<std::string>& queue);
    int UnsubscribeAll(std::deque<std::string>& queue);
    // The code-list request on "SUB/<group>/<suffix>"; true when the bus answered "OK".
    bool SendSubList(const std::string& listText);

    CPelionApp& m_app;
    std::unique_ptr<CMsgWindow> m_window;
    std::unique_ptr<CPelionDiagWnd> m_diag;
    QEventLoop* m_loop = nullptr;
    int m_nResult = 0;

    CPelionModules m_modules;
    std::unique_ptr<CConnMsgTTbl> m_pTRTable;
    ConnSettings m_settings;
    StatusTexts m_statusTexts;
    PelionWindowOptions m_options;
    // PelionDlg.log, which rolls over as the connections' logs do.
    FILE* m_pLogFile = nullptr;
    std::string m_logPath;

    std::unique_ptr<CClientRelay> m_relay;
    std::unique_ptr<CSleepWatch> m_sleepWatch;
    std::unique_ptr<CConnBase> m_pConn[2]; // file server, main server
    bool m_bDown[2] = {true, true};
    std::string m_loginBlock = std::string(CClientRelay::kLoginBlockSize, '\0');
    std::string m_accountBlock;
    std::string m_caBlock;
    std::string m_serverPublicKey;
    std::string m_strMainVersion;
    BusSettings m_bus; // filled by each login reply
    std::string m_strLoginTr; // the login-phase request in flight
    bool m_bCertManagerRunning = false;
    // Ends with the dialog: work queued for later checks it first.
    std::shared_ptr<int> m_lifetime = std::make_shared<int>(0);
    TimerControl m_timerControl;
    std::map<int, QTimer*> m_timers;
    IZelCrypto* m_pCrypto = nullptr;
    std::string m_sessionKey;
    std::string m_companion;
    bool m_bSealFailed = false; // the last frame to be sealed was not

    int m_nLoginState = 0;
    int m_nLoginKind = 1;
    int m_nReconnectMode = 0;
    int m_nReconnectAttempts = 0;
    int m_nReconnectCountdown = 5;
    std::unique_ptr<CTaskbarNotifier> m_pNotifier;
    bool m_bClosing = false;
    bool m_bDestroyed = false;

    std::unique_ptr<CSolClient> m_pSolClient;
    // Stopped while one of their workers waited for its message to be handled: ended later.
    std::vector<std::unique_ptr<CSolClient>> m_retiredBus;
    int m_nBusSendDepth = 0;
    bool m_bBusDown = false;
    std::string m_strTopicSuffix;
    SolConverterTable m_busConverters;

    std::unique_ptr<CSystemTray> m_tray;
    CTrafficStats m_stats;
    bool m_bCounting = false; // button 1013 shows "Stop"
    Clock m_clock;
};

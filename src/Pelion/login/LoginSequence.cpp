// The login sequence of the communications dialog: the steps from the login window to a running
// main client, the connections they open, the version check and the timers of a logged-in
// session. Everything here runs on the dialog's thread; replies reach it as posted steps.
#include "../dialog/PelionDlg.h"

#include "../conn/ConnTCPFileServer.h"
#include "../conn/ConnTCPMainServer.h"
#include "DemoLogin.h"
#include "../PelionApp.h"
#include "../dialog/PelionDiagWnd.h"
#include "RerunCredentials.h"
#include "../frames/ServerPacket.h"
#include "ServerPacketHeader.h"
#include "../conn/ServerTryOrder.h"

#include "ZelCode/CodeTable.h"
#include "ZelCommon/files/EnvMgr.h"
#include "ZelCommon/packet/PacketData.h"
#include "ZelCommon/system/Prompt.h"
#include "versign/AccountProof.h"
#include "versign/SessionTag.h"
#include "winmsg/ProgramRunner.h"

#include <cstring>
#include <functional>

namespace {

constexpr const char* kOfflineRightsMask = "40000000";

} // namespace

void CPelionDlg::OnLoginStep(int step, std::string_view request) {
    m_diag->SetStep(step);
    int result = 0;
    switch (step) {
    case 0:
        m_nLoginState = Restart();
        return;
    case 2:
        result = ConnectFileServer();
        break;
    case 3:
        result = StartVersionCheck();
        break;
    case 4:
        result = ConnectMainServer();
        break;
    case 5:
        result = SendSessionKey();
        break;
    case 6:
        result = SendLoginRequest();
        break;
    case 7:
    case 8:
        result = SendListRequest(step);
        break;
    case 10:
        result = FinishOrForward(request);
        break;
    default:
        m_nLoginState = 99;
        return;
    }
    m_nLoginState = result;
    if (result == 0) Restart();
}

int CPelionDlg::Restart() {
    StopBus();
    WriteLog("kill ID_TIMER_SENDMSG00");
    m_timerControl(ID_TIMER_SENDMSG, 0);
    m_timerControl(ID_TIMER_CLIENTPOLL, 0);
    CloseConnection(CONN_FILE_SERVER);
    CloseConnection(CONN_MAIN_SERVER);
    ReleaseCrypto();
    if (IZelLogin* login = m_modules.Login()) login->EnableControls(1);
    if (m_nReconnectMode) {
        if (m_nReconnectAttempts > 5) {
            // Given up: no further attempt, so a second main client never starts beside the running one.
            m_nReconnectMode = 0;
            m_timerControl(ID_TIMER_RECONNECT, 0);
            if (zel::HWND main = CWinMsg::FindWindow(CEnvMgr::GetZelClassName("Zelta_MAIN")))
                CWinMsg::PostMessage(main, UM_CONN_STATE, 0, 0);
        } else {
            m_timerControl(ID_TIMER_RECONNECT, kReconnectTickMs);
        }
    }
    return 0;
}

void CPelionDlg::CloseConnection(int kind) {
    const int id = kind == CONN_MAIN_SERVER ? 1 : 0;
    m_bDown[id] = true;
    // Taken out first: the wait runs the event loop, and a notice handled there may close again.
    std::unique_ptr<CConnBase> connection = std::move(m_pConn[id]);
    if (!connection) return;
    connection->SetTerminate(CONN_TERM_INTR);
    connection->WaitThreadsEnd();
}

bool CPelionDlg::OpenConnection(int kind) {
    std::unique_ptr<CConnBase> connection;
    if (kind == CONN_MAIN_SERVER)
        connection = std::make_unique<CConnTCPMainServer>();
    else
        connection = std::make_unique<CConnTCPFileServer>();
    // Appended to: what ended the connection before must outlive the re-login.
    if (m_options.m_bLog)
        connection->OpenLog(CEnvMgr::GetLogDir() + (kind == CONN_MAIN_SERVER ? "/PelionMainServer.log"
                                                                             : "/PelionFileServer.log"),
                            "a");
    connection->SetOwner(GetHwnd());
    connection->SetSealer(FrameSealer());
    m_pConn[kind] = std::move(connection);
    if (kind == CONN_MAIN_SERVER) WriteLog("mainconnection initiated");
    return m_pConn[kind]->Init();
}

bool CPelionDlg::ConnectServer(int kind) {
    if (kind != CONN_FILE_SERVER && kind != CONN_MAIN_SERVER) return false;
    CConnBase* connection = m_pConn[kind].get();
    if (!connection) return false;
    const std::string proxy = ProxyText(m_settings);
    connection->SetModes(m_settings.m_bUseProxy != 0, kind, m_settings.m_bUseHttp != 0);
    for (const ServerAttempt& attempt : ServerTryOrder(m_settings, kind)) {
        const std::string address = attempt.Address();
        ShowStatus(StatusText(kind == CONN_FILE_SERVER ? 12 : 13));
        if (connection->Connect(address, proxy)) {
            m_bDown[kind] = false;
            ConnServerGroup& group =
                kind == CONN_FILE_SERVER ? m_settings.m_FileServer : m_settings.m_MainServer;
            group.m_strConnServer = attempt.m_strHost;
            group.m_strConnPort = attempt.m_strPort;
            return true;
        }
        WriteLog("Can not connect [%s]", address.c_str());
        ShowStatus(StatusText(2));
    }
    return false;
}

int CPelionDlg::ConnectFileServer() {
    CloseConnection(CONN_FILE_SERVER);
    CloseConnection(CONN_MAIN_SERVER);
    if (!OpenConnection(CONN_FILE_SERVER) || !ConnectServer(CONN_FILE_SERVER)) return 0;
    m_pConn[CONN_FILE_SERVER]->SetTRTable(m_pTRTable.get());
    return StartVersionCheck();
}

int CPelionDlg::OnFileServerStatus() {
    if (m_pConn[CONN_FILE_SERVER]) return 1;
    if (OpenConnection(CONN_FILE_SERVER) && ConnectServer(CONN_FILE_SERVER)) {
        m_pConn[CONN_FILE_SERVER]->SetTRTable(m_pTRTable.get());
        return 1;
    }
    CloseConnection(CONN_FILE_SERVER);
    return -1;
}

int CPelionDlg::StartVersionCheck() {
    IVersionKeeper* keeper = m_modules.LoadVersionKeeper();
    if (!keeper) return 0;
    GetCodec();
    keeper->Init(m_settings.m_strUserID, m_modules.Codec(), int(ServerPacketHeader::kSize));
    // The account file is fetched before the main server checks the password: its requests
    // prove the password just typed instead.
    std::string accountKey = CAccountProof::DeriveKey(m_settings.m_strUserID, m_settings.m_strPassword);
    keeper->SetAccountKey(accountKey);
    CAccountProof::Wipe(accountKey);
    // The first reconnect waits a second longer than the last digit of the user id says.
    const std::string& id = m_settings.m_strUserID;
    m_nReconnectCountdown = (!id.empty() && id.back() >= '0' && id.back() <= '9' ? id.back() - '0' : 0) + 1;
    const int check = keeper->CheckVersion(m_strMainVersion);
    if (check == 0)
        WriteLog("Version is up to date. Check removed files.");
    else if (check == 1)
        WriteLog("Processing version control...");
    if (IZelLogin* login = m_modules.Login()) login->ShowWindow(0);
    return 3;
}

void CPelionDlg::OnVersionDone(int restart, int outcome) {
    if (IZelLogin* login = m_modules.Login()) login->ShowWindow(5);
    m_modules.ReleaseVersionKeeper();
    if (outcome == 2) {
        CCodeTable::UnLoadCodeTable();
        CCodeTable::LoadCodeTable("ZelCode_Pelion.xml", {});
        CCodeTable::MakeFuCmbFile();
        if (!CCodeTable::MakeOptCmbFile()) {
            ShowStatus("ERROR: Can't make option.txt or future.txt file.");
            PostLoginStep(0);
            return;
        }
    }
    if (outcome != 1 && outcome != 2) {
        WriteLog("Version control failed.");
        PostLoginStep(0);
        return;
    }
    WriteLog("Version control is done.");
    WriteLog("VersionKeeper closed normally");
    if (restart == 1) {
        m_app.m_bUpdatePending = 1;
        SaveRerunCredentials();
        EndDialog(1);
        return;
    }
    PostLoginStep(4);
}

bool CPelionDlg::SaveRerunCredentials() {
    return CRerunCredentials::Save(CEnvMgr::GetMainDir() + "/Pelion.tmp", m_settings.m_strUserID,
                                   m_settings.m_strPassword);
}

int CPelionDlg::ConnectMainServer() {
    if (m_nLoginState != 3) return 0;
    CloseConnection(CONN_FILE_SERVER);
    CloseConnection(CONN_MAIN_SERVER);
    if (!OpenConnection(CONN_MAIN_SERVER)) {
        WriteLog("Initializing fail for mainserver");
        return 0;
    }
    if (!ConnectServer(CONN_MAIN_SERVER)) return 0;
    WriteLog("connection succeed!");
    ShowStatus(StatusText(16));
    m_pConn[CONN_MAIN_SERVER]->SetTRTable(m_pTRTable.get());
    WriteLog("public key ask");
    if (!SendPhaseRequest(CONN_MAIN_SERVER, PT_PUBLIC_KEY, false)) {
        WriteLog("failed to ask public key");
        return 0;
    }
    WriteLog("succeed to send message to ask public key");
    return 4;
}

int CPelionDlg::SendLoginRequest() {
    if (!m_pConn[CONN_MAIN_SERVER]) return 0;
    const int type = m_nLoginKind == 2 ? PT_LOGIN_ALT : m_nReconnectMode ? PT_LOGIN_RERUN : PT_LOGIN;
    return SendPhaseRequest(CONN_MAIN_SERVER, type, true) ? 6 : 0;
}

int CPelionDlg::SendListRequest(int step) {
    if (m_nLoginState != step - 1 || !m_pConn[CONN_MAIN_SERVER]) return 0;
    const int type = step == 8 ? PT_CA_INFO : m_nLoginKind == 2 ? PT_ACCOUNT_LIST_ALT : PT_ACCOUNT_LIST;
    return SendPhaseRequest(CONN_MAIN_SERVER, type, false) ? step : 0;
}

bool CPelionDlg::SendPhaseRequest(int server, int type, bool encrypt) {
    const std::string tr = m_pTRTable ? m_pTRTable->FindByType(type).tr : std::string();
    if (tr.empty()) return false;
    CPacketData header;
    CServerPacket::WriteHeader(header, tr, GetHwnd(), encrypt, 0, m_nLoginKind, m_settings.m_strUserID);
    std::string packet(reinterpret_cast<const char*>(header.GetData()), size_t(header.GetLength()));
    BuildRequestBody(type, {}, packet);
    return SendToServer(server, std::move(packet), encrypt);
}

void CPelionDlg::BuildRequestBody(int type, std::string_view data, std::string& packet) {
    switch (type) {
    case PT_REQUEST:
    case PT_SERVICE:
        packet += data;
        break;
    case PT_VERSION_NUMBER:
        ShowStatus(StatusText(17));
        break;
    case PT_LOGIN:
    case PT_LOGIN_ALT:
    case PT_LOGIN_RERUN:
        ShowStatus(StatusText(19));
        packet += LoginBody();
        break;
    case PT_ACCOUNT_LIST:
    case PT_ACCOUNT_LIST_ALT:
        ShowStatus(StatusText(50));
        AppendListRequestBody(type, packet);
        break;
    case PT_CA_INFO:
        WriteLog("Request CA info");
        ShowStatus(StatusText(52));
        AppendListRequestBody(type, packet);
        break;
    case PT_PUBLIC_KEY:
        ShowStatus(StatusText(31));
        break;
    case PT_PRIVATE_KEY:
        ShowStatus(StatusText(33));
        packet += data;
        break;
    default:
        break;
    }
}

int CPelionDlg::FinishOrForward(std::string_view request) {
    if (!m_pConn[CONN_MAIN_SERVER]) return 0;
    if (!request.empty()) return RouteClientRequest(request) ? 10 : 0;

    // From now on the copies still waiting for the client windows, this session's and those of
    // the connection before, hold this connection's reading back.
    m_pConn[CONN_MAIN_SERVER]->CountHeldElsewhere(m_relay->Held());
    const zel::HWND main = m_nReconnectMode ? CWinMsg::FindWindow(CEnvMgr::GetZelClassName("Zelta_MAIN")) : 0;
    // The tag goes to every window ahead of the copies waiting for it, and the main client hears
    // that the link is back only once its window has taken the tag (or it was dropped): an order
    // it sends on what it reads next is signed for this session.
    std::function<void()> linkBack;
    if (main) linkBack = [main] { CWinMsg::PostMessage(main, UM_CONN_STATE, 0, 1); };
    m_relay->SetSessionTag(CSessionTag::Of(m_sessionKey), main, std::move(linkBack));
    if (IZelLogin* login = m_modules.Login()) login->SetLoginState(1);
    WriteLog("Polling Timer was started.");
    m_timerControl(ID_TIMER_CLIENTPOLL, kClientPollMs);
    UnloadLoginModule();
    if (m_nReconnectMode) {
        if (main) {
            WriteLog("\t> ReCall-Main");
            ShowNotice("已重新連線完成，斷線期間的報價不會自動補齊，請自行將畫面關閉並重新開啟即可。", 500, 3000, 500);  // UTF-8
        } else {
            WriteLog("\t> No Main window");
            StartMainClient();
        }
        m_nReconnectAttempts = 0;
        m_nReconnectMode = 0;
    } else {
        StartMainClient();
    }
    m_timerControl(ID_TIMER_WATCHMAIN, kWatchMainMs);
    return 10;
}

void CPelionDlg::StartMainClient() {
    SetTrayLoggedIn();
    CProgramRunner::RunProgram("Main.exe", {"main", "run"});
}

void CPelionDlg::OnLoginResult(int result) {
    IZelLogin* login = m_modules.Login();
    if (result == 2) {
        EndDialog(1);
        return;
    }
    if ((result != 1 && result != 3) || !login) return;
    if (result == 1) login->EnableControls(0);
    if (const ConnSettings* settings = login->GetLoginInfo()) m_settings = *settings;
    if (result == 1 && m_settings.m_bOffline) {
        std::memcpy(m_loginBlock.data() + 122, kOfflineRightsMask, 8);
        UnloadLoginModule();
        StartMainClient();
        return;
    }
    ShowConnectionFields();
    if (result == 1) {
        if (m_app.m_bRerun) {
            m_nLoginState = 3;
            SendLoginStep(4);
        } else {
            SendLoginStep(2);
        }
    }
    CConnSettingsFile::WriteUserSettings(CEnvMgr::GetDataUserDir() + "/PelionConf.xml", m_settings,
                                         m_options);
}

void CPelionDlg::OnLoginTimer(int id) {
    switch (id) {
    case ID_TIMER_LOGIN:
        m_timerControl(ID_TIMER_LOGIN, 0);
        if (!m_bClosing) LoadLoginModule();
        break;
    case ID_TIMER_CLIENTPOLL:
        if (!SendPhaseRequest(CONN_MAIN_SERVER, PID_CLIENTPOLL, false)) {
            ShowStatus("Error: Can't make a packet for PID_CLIENTPOLL.");
            m_timerControl(ID_TIMER_CLIENTPOLL, 0);
        }
        break;
    case ID_TIMER_WATCHMAIN:
        if (!CWinMsg::FindWindow(CEnvMgr::GetZelClassName("Zelta_MAIN")) && !m_bClosing) {
            m_timerControl(ID_TIMER_WATCHMAIN, 0);
            CWinMsg::PostMessage(GetHwnd(), zel::WM_CLOSE);
        }
        break;
    case ID_TIMER_RECONNECT:
        OnReconnectTick();
        break;
    default:
        break;
    }
}

bool CPelionDlg::TakeDemoLogin() {
    std::string userId, password, edition;
    if (!CDemoLogin::Read(userId, password, edition)) return false;
    m_settings.m_strUserID = userId;
    m_settings.m_strPassword = password;
    // The login window shows it chosen and the login saves it with the settings.
    if (!edition.empty()) m_settings.m_strVersion = edition;
    return true;
}

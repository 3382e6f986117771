#include "PelionDlg.h"
#include "SleepWatch.h"

#include "../login/CertAnswer.h"
#include "../conn/ConnBase.h"
#include "../json/JsonServices.h"
#include "../PelionApp.h"
#include "PelionDiagWnd.h"
#include "PelionMessages.h"
#include "../quotes/MapConverters.h"
#include "../quotes/QuoteConverters.h"
#include "../frames/ReceivedFrame.h"
#include "../login/RerunCredentials.h"
#include "../frames/ServerPacket.h"
#include "ServerPacketHeader.h"
#include "../bus/SolClient.h"
#include "ZelUI/status/TaskbarNotifier.h"
#include "ZelSystemTray/SystemTray.h"

#include "ZelCode/CodeTable.h"
#include "ZelCommon/files/EnvMgr.h"
#include "ZelCommon/files/LogRollover.h"
#include "ZelCommon/files/Profile.h"
#include "ZelCommon/system/Prompt.h"
#include "ZelCommon/text/QtText.h"
#include "ZelCommon/UtilLib.h"
#include "winmsg/ProgramRunner.h"

#include <QEventLoop>
#include <QPushButton>
#include <QTimer>

#include "ClientHeaders.h"
#include "IZelCrypto.h"
#include "ZelCommon/packet/PacketData.h"

#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <ctime>

CPelionDlg::CPelionDlg(CPelionApp& app)
    : m_app(app), m_modules([this](const std::string& line) { WriteLog("%s", line.c_str()); }) {
    m_timerControl = [this](int id, int milliseconds) {
        QTimer*& timer = m_timers[id];
        if (!timer) {
            timer = new QTimer(m_diag.get());
            timer->setSingleShot(false);
            QObject::connect(timer, &QTimer::timeout, [this, id] { OnTimer(id); });
        }
        if (milliseconds > 0)
            timer->start(milliseconds);
        else
            timer->stop();
    };
    // The quote families' converters; the topic registry answers their lookups once it exists.
    RegisterQuoteConverters(m_busConverters, {});
    RegisterMapConverters(m_busConverters);
}

CPelionDlg::~CPelionDlg() {
    if (m_window && !m_bDestroyed) DestroyWindow();
}

bool CPelionDlg::Create() {
    m_window = std::make_unique<CMsgWindow>([this](const CMsg& msg) { return WindowProc(msg); });
    // Other programs find the process by this name alone; a second process of the same
    // installation finds it taken and ends without touching anything.
    if (!m_window->SetName(CEnvMgr::GetZelWndName("Zelta_PELION"))) {
        m_window.reset();
        return false;
    }
    m_diag = std::make_unique<CPelionDiagWnd>();
    m_diag->SetExitHandler([this] { EndDialog(1); });
    m_relay = std::make_unique<CClientRelay>(m_window->GetHwnd(),
                                             [this](const std::string& line) { WriteLog("%s", line.c_str()); });
    m_sleepWatch = std::make_unique<CSleepWatch>([this] { EndDialog(0); });
    QObject::connect(qobject_cast<QPushButton*>(m_diag->Control(1022)), &QPushButton::clicked,
                     [this] { OnManualReconnect(); });
    return true;
}

int CPelionDlg::DoModal() {
    if (!Create()) return -1;
    OnInitDialog();
    if (!m_bClosing) {
        QEventLoop loop;
        m_loop = &loop;
        loop.exec();
        m_loop = nullptr;
    }
    DestroyWindow();
    return m_nResult;
}

void CPelionDlg::OnInitDialog() {
    m_diag->setWindowTitle(zel::ToQString(CEnvMgr::GetZelWndName("Zelta_PELION")));
    GetCodec();
    CConnSettingsFile::ReadServerDataFile(CEnvMgr::GetDataDir() + "/PelionData.xml", m_settings,
                                          m_statusTexts);
    CConnSettingsFile::ReadUserSettingsFile(
        CEnvMgr::GetDataUserDir() + "/PelionConf.xml", m_settings, m_options,
        [this](const std::string& line) { WriteLog("%s", line.c_str()); });
    ShowConnectionFields();
    if (m_options.m_bLog) OpenLog();

    m_pTRTable = std::make_unique<CConnMsgTTbl>();
    m_pTRTable->Load([this](const std::string& line) { WriteLog("%s", line.c_str()); });
    CCodeTable::LoadCodeTable("ZelCode_Pelion.xml", {});

    CreateTrayIcon();
    CWinMsg::SendMessage(GetHwnd(), UM_LOGIN_STEP, 0, 0);
    // There is no tray host to wait for: the login window is asked for in any case.
    CWinMsg::PostMessage(GetHwnd(), UM_START_LOGIN);
    if (m_options.m_bKeepVisible) m_diag->show();
}

void CPelionDlg::EndDialog(int result) {
    m_nResult = result;
    m_bClosing = true;
    if (m_loop) m_loop->exit(result);
}

void CPelionDlg::DestroyWindow() {
    if (m_bDestroyed || !m_window) return;
    m_bDestroyed = true;
    StopBus();
    RetireBusClients();
    for (int timer : {ID_TIMER_SENDMSG, ID_TIMER_LOGIN, ID_TIMER_CLIENTPOLL, ID_TIMER_WATCHMAIN, ID_TIMER_RECONNECT})
        m_timerControl(timer, 0);
    m_timerControl(ID_TIMER_STATISTICS, 0);
    m_tray.reset();
    CConnSettingsFile::WriteUserSettings(CEnvMgr::GetDataUserDir() + "/PelionConf.xml", m_settings,
                                         m_options);
    CloseLog();
    m_modules.ReleaseCodec();
    UnloadLoginModule();
    m_modules.ReleaseVersionKeeper();
    m_bDown[0] = m_bDown[1] = true;
    m_pConn[0].reset();
    m_pConn[1].reset();
    ReleaseCrypto();
    m_pTRTable.reset();
    CCodeTable::UnLoadCodeTable();
    m_diag->hide();
    m_window.reset();
}

void CPelionDlg::WriteLog(const char* format, ...) {
    char stamp[128];
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::strftime(stamp, sizeof stamp, "[%y/%m/%d %H:%M:%S] - ", &local);

    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string message(length > 0 ? size_t(length) : 0, '\0');
    if (length > 0) std::vsnprintf(message.data(), message.size() + 1, format, args);
    va_end(args);

    std::string line = stamp + message;
    if (m_diag) m_diag->InsertLogLine(line);
    if (m_pLogFile && CLogRollover::IfOver(m_logPath, CConnBase::kLogCap)) {
        std::fclose(m_pLogFile);
        m_pLogFile = CConnBase::OpenPrivateFile(m_logPath, "a");
    }
    if (m_pLogFile) {
        std::fprintf(m_pLogFile, "%s\n", line.c_str());
        std::fflush(m_pLogFile);
    }
}

void CPelionDlg::ShowStatus(const std::string& text) {
    if (m_diag) m_diag->SetStatus(text);
    if (IZelLogin* login = m_modules.Login()) {
        WriteLog("%s", text.c_str());
        login->ShowMessage(text);
    }
}

std::string CPelionDlg::StatusText(int number) const {
    auto found = m_statusTexts.find(number);
    return found == m_statusTexts.end() ? std::string() : found->second;
}

bool CPelionDlg::LoadLoginModule() {
    if (m_pConn[1] && m_pConn[1]->IsConnected()) {
        CPrompt::Show("Cannot login");
        return false;
    }
    IZelLogin* login = m_modules.LoadLogin();
    if (!login) return false;
    if (m_app.m_bRerun) {
        CRerunCredentials::Load(CEnvMgr::GetMainDir() + "/Pelion.tmp", m_settings.m_strUserID,
                                m_settings.m_strPassword);
        login->SetAutoLogin();
    } else if (TakeDemoLogin()) {
        login->SetAutoLogin();
    }
    login->SetLoginInfo(m_settings);
    login->CreateModeless(GetHwnd());
    ShowStatus(StatusText(1));
    return true;
}

void CPelionDlg::ShowConnectionFields() {
    const ConnServerGroup& main = m_settings.m_MainServer;
    std::string server = main.m_bManual ? main.m_strServer : main.m_Hosts.empty() ? "" : main.m_Hosts.front();
    std::string port = main.m_bManual ? main.m_strPort : main.m_Ports.empty() ? "" : main.m_Ports.front();
    m_diag->SetConnectionFields(server, port, m_settings.m_strUserID, !m_settings.m_strPassword.empty());
}

namespace {

// What only this process's own parts send (its connections, its login steps, the modules it
// loaded): from another process they would drive the login or forge server replies. Results,
// direct replies and real-time records come only from the servers, through this process's own
// connections.
bool OwnProcessOnly(const CMsg& msg, const CConnMsgTTbl* table) {
    switch (msg.message) {
    case UM_LOGIN_STEP:
    case UM_CONN_NOTICE:
    case UM_SERVER_PACKET:
    case UM_BUS_FORWARD:
    case UM_BUS_RESUBSCRIBE:
    case UM_BUS_RETIRE:
    case UM_BUS_STATE:
    case UM_VERSION_DONE:
    case UM_FILESERVER_STATUS:
    case UM_START_LOGIN:
    case UM_LOGIN_RESULT:
        return true;
    case zel::WM_COPYDATA:
        return msg.copyId == PT_VERSION_FILES || msg.copyId == PT_VERSION_NUMBER ||
               (msg.copyId >= 16 && msg.copyId <= 26) || msg.copyId == PT_RESULT ||
               msg.copyId == PT_DIRECT_REPLY ||
               (table && table->FindByType(int32_t(msg.copyId)).kind == TR_KIND_REALTIME);
    default:
        return false;
    }
}

} // namespace

int64_t CPelionDlg::WindowProc(const CMsg& msg) {
    if (msg.fromPeer && OwnProcessOnly(msg, m_pTRTable.get())) return 0;
    switch (msg.message) {
    case UM_LOGIN_STEP:
        OnLoginStep(int(msg.wParam));
        return 0;
    case UM_LOGIN_RESULT:
        OnLoginResult(int(msg.wParam));
        return 0;
    case UM_START_LOGIN:
        OnStartLogin();
        return 0;
    case UM_VERSION_DONE:
        OnVersionDone(int(msg.wParam), int(msg.lParam));
        return 0;
    case UM_FILESERVER_STATUS:
        return OnFileServerStatus();
    case UM_REGISTER_CLIENT:
        return OnRegisterClient(zel::HWND(msg.wParam));
    case UM_CONN_NOTICE:
        return OnConnNotice(int(msg.wParam), int(msg.lParam));
    case UM_CONN_STATE:
        return OnConnState();
    case UM_SERVER_PACKET:
        OnServerPacket(uint32_t(msg.wParam), uint32_t(msg.lParam), msg.data);
        return 0;
    case UM_BUS_FORWARD:
    case UM_BUS_RESUBSCRIBE:
    case UM_BUS_STATE:
        return OnBusWorkerSend(msg);
    case UM_BUS_RETIRE:
        RetireBusClients();
        return 0;
    case zel::WM_COPYDATA:
        OnCopyData(zel::HWND(msg.wParam), msg.copyId, msg.data, msg.reply);
        return 0;
    case zel::WM_CLOSE:
        OnClose();
        return 0;
    default:
        return 0;
    }
}

void CPelionDlg::OnStartLogin() {
    m_timerControl(ID_TIMER_LOGIN, kStartLoginDelayMs);
}

void CPelionDlg::OnClose() {
    m_bClosing = true;
    // No record is relayed while the process ends.
    if (m_pSolClient) m_pSolClient->SetActive(false);
    // The certificate manager this process waits for would hold the close up for as long as
    // its user keeps it open.
    CProgramRunner::EndWaitedPrograms();
    EndDialog(2);
}

void CPelionDlg::OpenLog() {
    CloseLog();
    m_logPath = CEnvMgr::GetLogDir() + "/PelionDlg.log";
    m_pLogFile = CConnBase::OpenPrivateFile(m_logPath, "w+t");
}

void CPelionDlg::CloseLog() {
    if (m_pLogFile) std::fclose(m_pLogFile);
    m_pLogFile = nullptr;
}

CConnBase::Sealer CPelionDlg::FrameSealer() {
    return [this](std::vector<uint8_t>& wire) {
        m_bSealFailed = !CServerPacket::SealFrame(m_pCrypto, m_sessionKey, wire);
        return !m_bSealFailed;
    };
}

void CPelionDlg::SetConnection(uint32_t connId, std::unique_ptr<CConnBase> connection) {
    if (connId > 1) return;
    m_pConn[connId] = std::move(connection);
    if (m_pConn[connId]) {
        m_pConn[connId]->SetOwner(GetHwnd());
        m_pConn[connId]->SetSealer(FrameSealer());
        m_pConn[connId]->SetTRTable(m_pTRTable.get());
    }
    m_bDown[connId] = !m_pConn[connId];
}

void CPelionDlg::PostLoginStep(int step) {
    CWinMsg::PostMessage(GetHwnd(), UM_LOGIN_STEP, uint64_t(step));
}

std::string CPelionDlg::ServerErrorText(uint32_t code, const std::string& tr) {
    std::string text = CCodeTable::GetCodeData("error", std::to_string(code), "Name");
    for (size_t at; (at = text.find("\r\n")) != std::string::npos;)
        text.erase(at, 2);
    // The code file is fixed-width: the blanks after the text are padding.
    text.erase(text.find_last_not_of(' ') + 1);
    if (text.empty()) return {};
    return text + "[TR" + tr + "]";
}

namespace {

// "下載逾時" (Big5): the wait for a login-phase reply ran out.
const char* const kDownloadTimeout = "\xA4"
                                     "U"
                                     "\xB8\xFC\xB9"
                                     "O"
                                     "\xAE\xC9";

const char* LoginErrorFormat(uint32_t type) {
    switch (type) {
    case PT_VERSION_NUMBER:
        return "VerMainNum: Error returns.[ERRCODE: %d]";
    case PT_LOGIN:
    case PT_LOGIN_ALT:
    case PT_LOGIN_RERUN:
        return "Login: Error returns.[ERRCODE: %d]";
    case PT_ACCOUNT_LIST:
    case PT_ACCOUNT_LIST_ALT:
        return "Account List: Error returns.[ERRCODE: %d]";
    case PT_CA_INFO:
        return "CA Info: Error returns.[ERRCODE: %d]";
    case PT_PUBLIC_KEY:
        return "Req Public Key: Error returns.[ERRCODE: %d]";
    case PT_PRIVATE_KEY:
        return "Send Private Key: Error returns.[ERRCODE: %d]";
    default:
        return "";
    }
}

} // namespace

void CPelionDlg::OnServerPacket(uint32_t connId, uint32_t type, std::string_view block) {
    const uint32_t id = connId == 1 ? 1 : 0;
    if (m_bDown[id]) return;
    if (!m_pConn[id]) {
        WriteLog("ERROR: Connection closed, so can't get packet info.");
        return;
    }
    const auto* frame = reinterpret_cast<const uint8_t*>(block.data());
    ServerPacketHeader header;
    if (!ServerPacketHeader::Read(frame, block.size(), header)) return;
    const std::string tr = CServerPacket::TrText(header.trNumber);
    const bool loginPhase = m_pTRTable && m_pTRTable->GetKind(tr) == TR_KIND_LOGIN;
    if (loginPhase) {
        WriteLog("kill ID_TIMER_SENDMSG1");
        m_timerControl(ID_TIMER_SENDMSG, 0);
    }
    std::string plain;
    const ReceivedFrame::Outcome outcome = ReceivedFrame::Decode(
        frame, block.size(), m_pCrypto, reinterpret_cast<const uint8_t*>(m_sessionKey.data()),
        m_modules.Codec(), plain);
    if (outcome != ReceivedFrame::Plain) {
        WriteLog("%s", ReceivedFrame::ErrorText(outcome, header.trNumber).c_str());
        // Nothing else would end the wait for a login-phase reply: start the login again.
        if (loginPhase) {
            PostLoginStep(0);
        } else if (outcome == ReceivedFrame::DecryptionError) {
            // A frame that fails its authentication is corruption or an attack: nothing read after
            // it on this connection can be trusted. It ends like a lost connection.
            WriteLog("ERROR: Connection closed after a frame that did not decrypt.");
            m_pConn[id]->Disconnect();
        }
        return;
    }
    // The answer to a real-time registration is opened for the count of sealed bodies alone.
    if (type == PT_SERVICE) return;
    // The error code counts once the header has proved itself with its body.
    if (loginPhase && header.errorCode != 0) {
        char message[128];
        std::snprintf(message, sizeof message, LoginErrorFormat(type), int(header.errorCode));
        WriteLog("%s", message);
        if ((header.errorCode == 72100 || header.errorCode == 72101) && m_modules.Login())
            m_modules.Login()->ShowMessage(std::to_string(header.errorCode));
        const std::string text = ServerErrorText(header.errorCode, tr);
        ShowStatus(text.empty() ? message : text);
        PostLoginStep(0);
        return;
    }
    CWinMsg::SendCopyData(GetHwnd(), 0, type, plain);
}

bool CPelionDlg::KeepLoginReply(uint32_t type, std::string_view body) {
    char prefix[8];
    switch (type) {
    case PT_ACCOUNT_LIST:
    case PT_ACCOUNT_LIST_ALT:
        if (body.size() > 999999) break;
        std::snprintf(prefix, sizeof prefix, "%06d", int(body.size()));
        m_accountBlock = prefix + std::string(body);
        return true;
    case PT_CA_INFO:
        if (body.size() > 9999) break;
        std::snprintf(prefix, sizeof prefix, "%04d", int(body.size()));
        m_caBlock = prefix + std::string(body);
        return true;
    case PT_PUBLIC_KEY: {
        // Three digits give the key's length, and the key must lie within the body.
        const std::string digits(body.substr(0, 3));
        if (body.size() < 3 || digits.find_first_not_of("0123456789") != std::string::npos ||
            3 + size_t(std::stoi(digits)) > body.size())
            break;
        m_serverPublicKey.assign(body.substr(3, size_t(std::stoi(digits))));
        return true;
    }
    default:
        return true;
    }
    WriteLog("ERROR: The reply of packet type %u does not fit its block.", type);
    PostLoginStep(0);
    return false;
}

void CPelionDlg::OnCopyData(zel::HWND from, uint32_t copyId, std::string_view data, std::string* reply) {
    const auto* frame = reinterpret_cast<const uint8_t*>(data.data());
    if (m_pConn[1] && copyId != PT_REQUEST && copyId != PT_SERVICE && copyId != PT_BUS_SWITCH &&
        copyId != PT_BUS_RESTART) {
        ServerPacketHeader header;
        ServerPacketHeader::Read(frame, data.size(), header);
        WriteLog("[TR%06d(0x%02x) - %dbytes]", int(header.trNumber), copyId, int(data.size()));
    }
    if (m_pTRTable && m_pTRTable->FindByType(int32_t(copyId)).kind == TR_KIND_REALTIME) {
        m_relay->RelayRealtime(copyId, frame, data.size());
        return;
    }
    const std::string_view body =
        data.size() > ServerPacketHeader::kSize ? data.substr(ServerPacketHeader::kSize) : std::string_view();
    switch (copyId) {
    case PT_RESULT:
        // While reconnecting nothing is relayed; the client's own time-out reports its request.
        if (!m_nReconnectMode) m_relay->RelayResult(frame, data.size());
        break;
    case PT_REQUEST: {
        if (m_nReconnectMode) break;
        std::string request(data);
        if (HandleLocalRequest(from, request, reply) == 1) OnLoginStep(10, request);
        break;
    }
    case PT_VERSION_FILES:
        // The version manager's file requests go to the file server only during the version check.
        if (m_nLoginState == 3 && !SendToServer(0, std::string(data), false)) {
            WriteLog("Request files from VersionKeeper");
            PostLoginStep(0);
        }
        break;
    case PT_DIRECT_REPLY:
        if (m_modules.VersionKeeper() && data.size() >= ServerPacketHeader::kSize) {
            ServerPacketHeader header;
            ServerPacketHeader::Read(frame, data.size(), header);
            CWinMsg::SendCopyData(header.requesterWindow, 0, PT_DIRECT_REPLY, data);
        }
        break;
    case PT_SERVICE:
        OnLoginStep(10, data);
        break;
    case PT_LOGIN:
    case PT_LOGIN_ALT:
    case PT_LOGIN_RERUN:
        PostLoginStep(ParseLoginReply(body));
        break;
    case PT_VERSION_NUMBER:
        m_strMainVersion.assign(body.substr(0, 10));
        WriteLog("received main vernum: %s", m_strMainVersion.c_str());
        PostLoginStep(3);
        break;
    case PT_ACCOUNT_LIST:
    case PT_ACCOUNT_LIST_ALT:
        ShowStatus(StatusText(51));
        if (KeepLoginReply(copyId, body)) PostLoginStep(m_nLoginKind == 2 ? 10 : 8);
        break;
    case PT_CA_INFO:
        WriteLog("received CA Info");
        ShowStatus(StatusText(53));
        if (KeepLoginReply(copyId, body)) PostLoginStep(10);
        break;
    case PT_PUBLIC_KEY:
        ShowStatus(StatusText(32));
        if (KeepLoginReply(copyId, body)) PostLoginStep(5);
        break;
    case PT_PRIVATE_KEY:
        ShowStatus(StatusText(34));
        PostLoginStep(6);
        break;
    case PT_BUS_SWITCH:
        m_relay->SetBusEnabled(!data.empty() && data[0] >= '0' && data[0] <= '9' ? data[0] - '0' : 0);
        if (m_relay->BusEnabled() == 0) StopBus();
        OnManualReconnect();
        break;
    case PT_BUS_RESTART:
        m_relay->SetBusEnabled(0);
        StopBus();
        m_relay->BroadcastBusState();
        OnManualReconnect();
        break;
    default:
        break;
    }
}

int64_t CPelionDlg::OnRegisterClient(zel::HWND client) {
    WriteLog("Pelion received msg");
    if (client == 0) return -1;
    if (m_relay->Register(client, CClientRelay::MakeLoginBlock(m_loginBlock, m_accountBlock, m_caBlock)))
        WriteLog("after Pelion send");
    return 0;
}

bool CPelionDlg::SendToServer(int server, std::string packet, bool encrypt) {
    const int id = server == 1 ? 1 : 0;
    WriteLog(id == 1 ? "send at Main" : "send at File");
    ServerPacketHeader header;
    if (!ServerPacketHeader::Read(reinterpret_cast<const uint8_t*>(packet.data()), packet.size(), header))
        return false;
    if (!m_pConn[id]) {
        WriteLog("ERROR: Conection closed");
        ShowStatus("ERROR: Conection closed");
        return false;
    }
    // Once the main server's session has its key, nothing but the key exchange and the keep-alive
    // travels in the clear (the account list and certificate requests carry ID and bank numbers).
    const uint32_t trNumber = header.trNumber;
    if (id == 1 && !encrypt && !m_sessionKey.empty() && trNumber != 2 && trNumber != 10 && trNumber != 11)
        encrypt = true;
    // The connection seals the body once it has numbered the frame (the body is bound to the
    // sequence too), through the sealer it was given.
    if (encrypt) packet[ServerPacketHeader::kEncrypted] = 1;
    m_bSealFailed = encrypt && (!m_pCrypto || m_sessionKey.empty());
    if (m_bSealFailed ||
        !m_pConn[id]->Send(reinterpret_cast<const uint8_t*>(packet.data()), packet.size())) {
        const std::string text =
            m_bSealFailed ? "ERROR: Encryption error in TRCODE " + std::to_string(header.trNumber)
                          : "ERROR: Can't send msg to server[TR" + std::to_string(header.trNumber) + "]";
        WriteLog("%s", text.c_str());
        ShowStatus(text);
        return false;
    }
    const std::string tr = CServerPacket::TrText(header.trNumber);
    if (m_pTRTable && m_pTRTable->GetKind(tr) == TR_KIND_LOGIN) {
        m_strLoginTr = tr;
        WriteLog("set ID_TIMER_SENDMSG");
        m_timerControl(ID_TIMER_SENDMSG, kSendTimeoutMs);
    }
    return true;
}

bool CPelionDlg::RouteClientRequest(std::string_view data) {
    ClientRequestHeader request;
    if (!m_pConn[1] ||
        !ClientRequestHeader::Read(reinterpret_cast<const uint8_t*>(data.data()), data.size(), request))
        return false;
    // Real-time registrations go to the bus; one that changed no topic reaches the main server too.
    if (m_pSolClient && request.TrText() == "50000" &&
        OnRealtimeRegistration(data.substr(ClientRequestHeader::kSize)) != 0)
        return true;
    CPacketData packet;
    CServerPacket::WriteHeader(packet, request.TrText(), request.requesterWindow, request.encrypt == 1,
                               request.requestKey & 0xFFFF, m_nLoginKind, m_settings.m_strUserID);
    // TRs of the login reply's JSON list are answered by the bus services while the bus is up.
    if (m_pSolClient && request.TrText() != "50000" && JsonTrListHas(m_bus.strJsonTrList, request.TrText())) {
        char descriptor[ServerPacketHeader::kSize];
        std::memcpy(descriptor, packet.GetData(), sizeof descriptor);
        if (SendJsonRequest(request.TrText(), data.substr(ClientRequestHeader::kSize), descriptor)) return true;
    }
    packet.AddBinary(data.data() + ClientRequestHeader::kSize,
                     int32_t(data.size() - ClientRequestHeader::kSize));
    return SendToServer(
        1, std::string(reinterpret_cast<const char*>(packet.GetData()), size_t(packet.GetLength())),
        request.encrypt == 1);
}

void CPelionDlg::SendResult(zel::HWND to, const ClientResultHeader& result) {
    std::string bytes(ClientResultHeader::kSize, '\0');
    result.Write(reinterpret_cast<uint8_t*>(bytes.data()));
    CWinMsg::SendCopyData(to, GetHwnd(), PT_RESULT, bytes);
}

int CPelionDlg::HandleLocalRequest(zel::HWND from, std::string& data, std::string* reply) {
    ClientRequestHeader request;
    if (!ClientRequestHeader::Read(reinterpret_cast<const uint8_t*>(data.data()), data.size(), request))
        return 0;
    const uint32_t tr = CServerPacket::TrNumber(request.TrText());
    if (tr == 100039) {
        // The body's first ten bytes carry the user id; a body that has no room for it is refused.
        if (data.size() < ClientRequestHeader::kSize + 10) {
            WriteLog("ERROR: TR100039 without room for the user id");
            ClientResultHeader result;
            result.requesterWindow = request.requesterWindow;
            result.requestKey = request.requestKey & 0xFFFF;
            result.SetTr(std::to_string(tr));
            result.errorCode = kLocalRequestError;
            SendResult(from, result);
            return 0;
        }
        std::memset(data.data() + ClientRequestHeader::kSize, 0, 10);
        std::memcpy(data.data() + ClientRequestHeader::kSize, m_settings.m_strUserID.data(),
                    std::min<size_t>(10, m_settings.m_strUserID.size()));
        m_relay->SetTrWindow(tr, from);
    } else if (tr == 100040) {
        m_relay->SetTrWindow(tr, from);
    } else if (tr == 100041) {
        CertQuestion question;
        question.userId = m_settings.m_strUserID;
        question.mainServerHost = m_loginBlock.substr(92, 15).c_str();
        const std::string ini = CEnvMgr::GetConfigDir() + "/Pelion.ini";
        for (const char* key : {"InternalPrefix1", "InternalPrefix2"})
            question.internalPrefixes.push_back(CProfile::GetString(ini, "Network", key, ""));
        question.caBlock = m_caBlock;
        question.accountBlock = m_accountBlock;
        // After the answer and its zero byte, the session's tag: the confirmation is signed for
        // this session, before the main client has registered and been told the tag.
        if (reply) *reply = CCertAnswer::Answer(question) + '\0' + m_relay->SessionTag();
        return 0;
    } else if (tr == 100043) {
        // The certificate manager runs after the send has returned (a send is given up after a
        // while, the user may stay longer), and the requester is answered with its exit code when
        // it ends. The credentials go on its standard input, never on its command line, as one
        // UTF-8 text: the id, a blank, the password (which may hold blanks itself). A second
        // request meanwhile is refused at once.
        ClientResultHeader result;
        result.requesterWindow = request.requesterWindow;
        result.requestKey = request.requestKey & 0xFFFF;
        result.SetTr(std::to_string(tr));
        if (m_bCertManagerRunning) {
            result.errorCode = kLocalRequestError;
            SendResult(from, result);
            return 0;
        }
        m_bCertManagerRunning = true;
        QTimer::singleShot(0, [this, alive = std::weak_ptr<int>(m_lifetime), from, result]() mutable {
            if (alive.expired()) return;
            std::string credentials = CUtilLib::ANSItoUTF8(m_settings.m_strUserID) + " " +
                                      CUtilLib::ANSItoUTF8(m_settings.m_strPassword);
            int exitCode = -1;
            CProgramRunner::StartAndWait(kCertManager, {}, credentials, &exitCode);
            std::fill(credentials.begin(), credentials.end(), '\0');
            if (alive.expired()) return;
            m_bCertManagerRunning = false;
            result.errorCode = static_cast<uint32_t>(exitCode);
            SendResult(from, result);
        });
        return 0;
    }
    return 1;
}

void CPelionDlg::OnTimer(int id) {
    if (id == ID_TIMER_STATISTICS) {
        UpdateStatistics();
        return;
    }
    if (id != ID_TIMER_SENDMSG) {
        OnLoginTimer(id);
        return;
    }
    WriteLog("kill ID_TIMER_SENDMSG at Timer");
    m_timerControl(ID_TIMER_SENDMSG, 0);
    if (m_pTRTable && m_pTRTable->GetKind(m_strLoginTr) == TR_KIND_LOGIN) {
        const std::string text = std::string("Error: ") + kDownloadTimeout + "!![TR" + m_strLoginTr + "]";
        ShowStatus(text);
        WriteLog("%s", text.c_str());
        PostLoginStep(0);
    }
}

// The main window's link with the communications window: registration until the login block,
// the watchdog, the connection state, requests out and results in, and the second stage of the
// start-up when the login block arrives.
#include "Main/window/MainFrame.h"

#include "ClientHeaders.h"
#include "IZelCA.h"
#include "IZelMainFrame.h"
#include "IZelPlugIn.h"
#include "Main/realtime/PlugInLoader.h"
#include "IZelForm.h"
#include "IZelRealtime.h"
#include "Main/ca/CaConfirm.h"
#include "Main/screens/ChildFrame.h"
#include "Main/screens/DeskTopChild.h"
#include "PelionMessages.h"
#include "RequestInfo.h"
#include "RequestResult.h"
#include "ZelCode/CodeTable.h"
#include "ZelGlobalMessage.h"
#include "ZelCommon/files/EnvMgr.h"
#include "ZelCommon/text/LiteralText.h"
#include "ZelCommon/packet/PacketData.h"
#include "ZelCommon/system/Prompt.h"
#include "ZelUI/status/StatusBarXP.h"

#include <QApplication>
#include <QMdiArea>
#include <QScreen>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

extern "C" IZelMainFrame* CreateZelMainFrame();

namespace {
constexpr uint32_t kAfterLoginMessage = UM_AFTER_LOGIN;
// Services (subscriptions, statistics) travel beside requests under their own copy-data id.
constexpr uint32_t PT_SERVICE = 48;

// The main window's own request header: key 0, the main window as requester.
std::string OwnRequest(zel::HWND window, const std::string& code, const std::string& body) {
    // The header carries this window's handle as requester. A reply brings that handle back, which
    // is how OnResult tells the main window's own replies from those it must pass to the form main
    // frame.
    ClientRequestHeader header;
    header.requesterWindow = window;
    header.SetTr(code);
    // The string gets its full header size first because Write fills raw bytes in place; the body
    // then follows directly behind them.
    std::string bytes(ClientRequestHeader::kSize, '\0');
    header.Write(reinterpret_cast<uint8_t*>(bytes.data()));
    return bytes + body;
}

void Log(const char* text) {
    std::fprintf(stderr, "Main: %s\n", text);
}
} // namespace

// A result with the copy of its payload, which its data points into.
struct CMainFrame::HeldResult {
    // The result's m_pData points into this string, so a HeldResult is filled in place and passed
    // on by shared pointer. A copied one would still point into the payload of the first.
    std::string payload;
    CRequestResult result;
};

// Dispatches the messages sent or posted to the native window. The answer is 0 except for
// UM_SCREEN_AREA, which returns the packed rectangle, and a UM_GLOBAL_MESSAGE that was unpacked
// and broadcast, which returns 1.
int64_t CMainFrame::WindowProc(const CMsg& msg) {
    switch (msg.message) {
    case zel::WM_COPYDATA:
        // With m_bAccepting cleared, copy-data is dropped but still answered, so no result or
        // record reaches objects that are being taken down.
        if (m_bAccepting) OnCopyData(msg);
        return 0;
    case UM_CONN_STATE:
        // Only the communications process tells the connection state.
        if (msg.fromPeer && msg.wParam > 1) return 0;
        OnConnState(msg.wParam, msg.lParam);
        return 0;
    case UM_BUS_LINK:
        if (msg.fromPeer && !FromCommProcess(msg)) return 0;
        SetBusLinkState(msg.wParam != 0);
        return 0;
    case UM_SCREEN_AREA:
        return PackedScreenArea();
    case zel::WM_CLOSE:
        close();
        return 0;
    case zel::WM_COMMAND:
        OnCommand(static_cast<int>(msg.wParam));
        return 0;
    case UM_OPEN_SCREEN:
        OnOpenScreenCode(std::string(msg.data));
        return 0;
    case UM_CLOSE_APP:
        // OnMiniTray may have hidden the window, so it is brought back into view before the close
        // begins.
        showNormal();
        CloseApp(kTrayClose);
        return 0;
    case kAfterLoginMessage:
        if (!msg.fromPeer) OnAfterLogin();
        return 0;
    // The window states and the broadcast come from this process only (screens, the replace
    // manager, the caption buttons).
    case UM_FULL_SCREEN:
        if (!msg.fromPeer) OnFullSize();
        return 0;
    case UM_REPLACE_MODE:
        if (!msg.fromPeer) OnReplaceMode(msg.lParam);
        return 0;
    case UM_GLOBAL_MESSAGE: {
        if (msg.fromPeer) return 0;
        std::string target, value;
        // A payload that cannot be unpacked is answered with 0, so the sender can tell it from a
        // broadcast that took place.
        if (!zel::UnpackGlobalMessage(msg.data, target, value)) return 0;
        BroadcastGlobalMessage(target, value);
        return 1;
    }
    case UM_MINI_TRAY:
        if (msg.fromPeer) return 0;
        OnMiniTray();
        return 0;
    default:
        return 0;
    }
}

// Stores what the search finds, including 0. A failed search therefore also clears the old handle,
// and from then on ForwardRequest answers requests locally as not connected.
zel::HWND CMainFrame::FindCommWnd() {
    m_hCommWnd = CWinMsg::FindWindow(CEnvMgr::GetZelWndName("Zelta_PELION"));
    return m_hCommWnd;
}

// Compares the sender's process id with that of the communications window. The first pass uses the
// stored window; a mismatch leads to a second pass with a fresh search, so a restarted process is
// recognised at its first message. A sender that still differs after that is refused.
bool CMainFrame::FromCommProcess(const CMsg& msg) {
    for (int attempt = 0; attempt < 2; ++attempt) {
        // A communications process started again holds a new window: look it up once more.
        if ((attempt > 0 || !m_hCommWnd) && !FindCommWnd()) return false;
        // The process id is cached per window handle, so the lookup runs again only after
        // FindCommWnd has delivered a different window.
        if (m_hCommPidWnd != m_hCommWnd) {
            m_nCommPid = CWinMsg::ProcessOf(m_hCommWnd);
            m_hCommPidWnd = m_hCommWnd;
        }
        // An id of 0 or less never matches, so a failed process lookup cannot pair with a message
        // that carries no process id.
        if (m_nCommPid > 0 && msg.peerPid == m_nCommPid) return true;
    }
    return false;
}

void CMainFrame::OnMiniTray() {
    IBrelIntr* tray = m_plugInLoader->GetTray();
    // Until the login block has been read there is no form main frame to hand to the tray, and the
    // window stays in view.
    if (!tray || !m_pZelMainFrame) return;
    tray->Init(m_pZelMainFrame, GetHwnd(), 151, this);
    // The icon, or without a tray host its stand-in in view, is the way back.
    hide();
}

// Posts the registration at once if the communications window exists, and starts the timer in
// either case. OnRegisterTick then repeats the post until OnLoginBlock stops the timer, so the two
// programs may start in any order.
void CMainFrame::StartRegistration() {
    if (FindCommWnd()) CWinMsg::PostMessage(m_hCommWnd, UM_REGISTER_CLIENT, GetHwnd(), GetHwnd());
    m_registerTimer.start();
}

void CMainFrame::OnRegisterTick() {
    if (!m_hCommWnd && !FindCommWnd()) return;
    CWinMsg::PostMessage(m_hCommWnd, UM_REGISTER_CLIENT, GetHwnd(), GetHwnd());
}

// Searches by name on each tick and leaves m_hCommWnd alone while the window is found. Once it is
// gone, the timer must stop before OnConnState runs: that call waits in a question box, and a
// further tick would open a second one.
void CMainFrame::OnWatchdogTick() {
    if (CWinMsg::FindWindow(CEnvMgr::GetZelWndName("Zelta_PELION"))) return;
    m_watchdogTimer.stop();
    // Cleared before the question appears, so requests the screens make meanwhile get the local
    // "not connected" result.
    m_hCommWnd = 0;
    OnConnState(0, 0);
}

void CMainFrame::SetCommImage(bool alive) {
    const char* name = alive ? (m_nBusState ? "CommAlive_sol.bmp" : "CommAlive.bmp")
                             : (m_nBusState ? "CommDead_sol.bmp" : "CommDead.bmp");
    // The name is kept even while there is no status bar, so the current state can still be read
    // through GetCommImage.
    m_strCommImage = name;
    if (m_pStatusBar) m_pStatusBar->SetCommBmp(CEnvMgr::GetImageDir() + "/" + name);
}

// lParam decides between up (not 0) and down (0). When down, wParam not 0 means wait for the link
// to return, without a question; wParam 0 means it is lost for good and the user is asked. The
// watchdog calls with 0, 0 and a bus switch with 0, 1.
void CMainFrame::OnConnState(uint64_t wParam, int64_t lParam) {
    if (lParam != 0) {
        SetCommImage(true);
        // The flag is cleared before Resubscribe, whose sends wait on the other process; a state
        // message handled meanwhile must not start the renewal again.
        if (m_bReconnectPending) {
            m_bReconnectPending = 0;
            Resubscribe();
        }
        SetLinkState(true);
        return;
    }
    SetCommImage(false);
    SetLinkState(false);
    // No question is asked while the window is closing already, or in an offline start, where a
    // missing link is expected.
    if (m_bClosing || IsOffline()) return;
    if (wParam != 0) {
        // Only a logged-in window has subscriptions to renew: one still being created (its
        // certificate confirmation open) reads its login block when it registers, which the
        // renewal would otherwise mark as read already.
        if (m_userInfo.m_bLoaded) m_bReconnectPending = 1;
        return;
    }
    showNormal();
    const int answer =
        CPrompt::Show(Big5("連線中斷, 請重新連線"), Big5("錯誤"), zel::MB_YESNO | zel::MB_ICONERROR);
    // Either answer closes the window; it only selects the exit reason, reconnect or link lost.
    CloseApp(answer == zel::IDYES ? kReconnect : kLinkLost);
}

void CMainFrame::SetLinkState(bool up) {
    m_bCommLinkUp = up;
    ShowLinkState();
}

void CMainFrame::SetBusLinkState(bool up) {
    m_bBusLinkUp = up;
    ShowLinkState();
}

// Combines both links and tells the screens only when the combined state changes. Example: the
// communications link drops and the screens hear "0"; the bus drops too and nothing is sent; the
// first returns and still nothing is sent; the bus returns and they hear "1".
void CMainFrame::ShowLinkState() {
    const bool up = m_bCommLinkUp && m_bBusLinkUp;
    if (m_bLinkUp == up) return;
    m_bLinkUp = up;
    for (QMdiSubWindow* child : m_pMdiArea->subWindowList())
        if (auto* frame = dynamic_cast<CChildFrame*>(child)) TellLinkState(*frame);
}

void CMainFrame::TellLinkState(CChildFrame& frame) const {
    if (IZelForm* form = frame.GetForm()) form->RunScript("ONLINKSTATE", m_bLinkUp ? "1" : "0");
}

// Returns 0 when the area is missing, hidden or wholly off the usable part of the screen, so 0
// means "no area" to the asker.
int64_t CMainFrame::PackedScreenArea() const {
    if (!m_pMdiArea || !m_pMdiArea->isVisible()) return 0;
    QRect area(m_pMdiArea->mapToGlobal(QPoint(0, 0)), m_pMdiArea->size());
    if (const QScreen* screen = this->screen()) area &= screen->availableGeometry();
    if (area.isEmpty()) return 0;
    // Four 16-bit fields from the lowest: x, y, width, height. Example: x 100, y 50, 800 by 600
    // packs to 0x0258032000320064. A negative x or y, as on a monitor left of the main one, keeps
    // its low 16 bits (-8 becomes 65528), so the reader must take these two as signed.
    return int64_t(uint64_t(uint16_t(area.x())) | uint64_t(uint16_t(area.y())) << 16 |
                   uint64_t(uint16_t(area.width())) << 32 | uint64_t(uint16_t(area.height())) << 48);
}

// Sorts copy-data by its id after checking where it came from. Requests are taken from inside the
// process, everything else from the communications process.
void CMainFrame::OnCopyData(const CMsg& msg) {
    const auto* data = reinterpret_cast<const uint8_t*>(msg.data.data());
    const int length = static_cast<int>(msg.data.size());
    // Screens' requests come from inside this process; everything else from the
    // communications process.
    if (msg.copyId == PT_REQUEST) {
        if (msg.fromPeer) {
            Log("request from another process dropped");
            return;
        }
        ForwardRequest(msg.data);
        return;
    }
    // The communications process broadcasts with wParam 0: the sender is told by its process,
    // which must be the one holding the communications window.
    if (!msg.fromPeer) {
        Log(("copy-data " + std::to_string(msg.copyId) + " from inside the process dropped").c_str());
        return;
    }
    if (!FromCommProcess(msg)) {
        Log(("copy-data " + std::to_string(msg.copyId) + " from another process dropped").c_str());
        return;
    }
    switch (msg.copyId) {
    case PT_RESULT:
        OnResult(msg.data);
        return;
    case PT_BUS_SWITCH:
        // The first character of the payload is the bus state, "1" giving 1; an empty payload or a
        // character that is no digit gives 0. It must be stored before OnConnState, which picks
        // the status image by it.
        m_nBusState = length > 0 ? std::atoi(std::string(msg.data.substr(0, 1)).c_str()) : 0;
        OnConnState(0, 1);
        return;
    case PT_LOGIN_BLOCK:
        OnLoginBlock(msg.data);
        return;
    case PT_SESSION_TAG:
        m_userInfo.m_strSessionTag.assign(msg.data);
        return;
    default:
        // An id that is none of the above is taken as the id of a real-time record and queued, so
        // a new copy-data kind needs its own case before this one.
        m_realtime->Enqueue(static_cast<int32_t>(msg.copyId), data, length);
        return;
    }
}

// While the send waits, messages can still arrive and lead to further sends. The depth counter
// keeps the real-time queue and the results on hold until the outermost call is back: with two
// nested sends the inner return leaves the depth at 1 and releases nothing.
CSendResult CMainFrame::SendToComm(uint32_t copyId, std::string_view data, zel::HWND wParam) {
    ++m_nSendDepth;
    m_realtime->SetHold(true);
    CSendResult sent = CWinMsg::SendCopyData(m_hCommWnd, wParam, copyId, data);
    if (--m_nSendDepth == 0) {
        m_realtime->SetHold(false);
        std::vector<std::shared_ptr<HeldResult>> held;
        // The list is swapped out before the loop because delivering a result can make a screen
        // send again, and results held during that send are appended to m_held.
        held.swap(m_held);
        for (auto& result : held)
            Deliver(result);
    }
    return sent;
}

void CMainFrame::SendOwnRequest(uint32_t copyId, const std::string& code, const std::string& body) {
    // Without a communications window the request is dropped silently; unlike in ForwardRequest,
    // no local result is made.
    if (!m_hCommWnd && !FindCommWnd()) return;
    SendToComm(copyId, OwnRequest(GetHwnd(), code, body), 0);
}

void CMainFrame::SendRequest(const std::string& code, const std::string& body) {
    SendOwnRequest(PT_REQUEST, code, body);
}

void CMainFrame::SendService(const std::string& code, const std::string& body) {
    SendOwnRequest(PT_SERVICE, code, body);
}

bool CMainFrame::AskCertificate() {
    if (!m_hCommWnd) return true; // nobody to ask; the registration keeps looking
    // The reply is read from the data this send returns, not from a later PT_RESULT.
    const CSendResult answer = SendToComm(PT_REQUEST, OwnRequest(GetHwnd(), "100041", {}), GetHwnd());
    if (!answer.delivered) return true;
    // The confirmation asks for the session's tag itself, before each signature it sends.
    return CCaConfirm::ConfirmCertificate(CCaConfirm::AnswerText(answer.data), GetHwnd(), m_hCommWnd, this);
}

void CMainFrame::SendRequest(CRequestInfo* request, const unsigned char* body, int length) {
    // The form main frame's path: the packed body and the descriptor's handle.
    if (!m_pZelMainFrame || !request) return;
    // A length of 0 or less gives an empty body.
    std::string payload(reinterpret_cast<const char*>(body), length > 0 ? static_cast<size_t>(length) : 0);
    const CRequestInfo::CHandle handle(*request);
    // The handle follows the body as four bytes, highest first: 0x00000105 is appended as 00 00 01
    // 05. FromMessage in ForwardRequest takes body and descriptor apart again.
    const uint32_t value = handle.Get();
    for (int shift = 24; shift >= 0; shift -= 8)
        payload.push_back(static_cast<char>((value >> shift) & 0xFF));
    ForwardRequest(payload);
}

// Both request paths meet here: PT_REQUEST copy-data and the form main frame's direct call. The
// descriptor is turned into the header, the optional paging fields and the body, in that order,
// and sent off.
void CMainFrame::ForwardRequest(std::string_view payload) {
    std::string_view body;
    CRequestInfo* info = CRequestInfo::FromMessage(payload, body);
    if (!info) {
        Log("request with a dead descriptor dropped");
        return;
    }
    if (!m_hCommWnd) {
        // The requester gets an answer right away, addressed with its own window, code and
        // sequence. It goes straight to the form main frame because no time-out has been entered
        // for it yet.
        CRequestResult result;
        result.m_hTargetWnd = info->m_hReplyWnd;
        result.m_strRequestKey = info->m_strTrCode;
        result.m_nSequence = info->m_nSequence;
        result.m_nMsgCode = CRequestResult::kNotConnected;
        result.m_strMsg = "Local : not connected";
        if (m_pZelMainFrame) m_pZelMainFrame->ReceiveResult(result);
        return;
    }
    ClientRequestHeader header;
    header.requesterWindow = info->m_hReplyWnd;
    header.requestKey = static_cast<uint32_t>(info->m_nSequence);
    // Only the part before "_" goes out, or the whole code if there is none. Example: "50002_7"
    // with sequence 7 is sent as "50002" with request key 7, and FillResult joins them to
    // "50002_7" again in the reply.
    header.SetTr(info->m_strTrCode.substr(0, info->m_strTrCode.find('_')));
    header.encrypt = info->m_strEncrypt == "1" ? 1 : 0;
    header.secondFlag = info->m_strCertUse == "1" ? 1 : 0;
    std::vector<uint8_t>& buffer = info->m_arrHeader;
    buffer.assign(ClientRequestHeader::kSize, 0);
    header.Write(buffer.data());
    if (info->m_nUseNextPrev) {
        char digits[16];
        // Id and key length take four digits each: id 3 and length 10 give "00030010".
        std::snprintf(digits, sizeof digits, "%04d%04d", info->m_nID, info->m_nKeyLen);
        buffer.insert(buffer.end(), digits, digits + 8);
        const size_t keyLength = info->m_nKeyLen > 0 ? static_cast<size_t>(info->m_nKeyLen) : 0;
        for (const std::vector<uint8_t>* key : {&info->m_arrKey1, &info->m_arrKey2}) {
            // Each key takes exactly keyLength bytes: a shorter one is filled up with zeros and a
            // longer one is cut, so the body starts at the place the length field implies.
            std::vector<uint8_t> field(keyLength, 0);
            std::copy_n(key->begin(), std::min(keyLength, key->size()), field.begin());
            buffer.insert(buffer.end(), field.begin(), field.end());
        }
    }
    buffer.insert(buffer.end(), body.begin(), body.end());
    // The time-out is entered before the send because the reply can arrive while the send still
    // waits, and OnResult removes the entry at once. Entered afterwards, it would remain for a
    // request already answered.
    if (m_pZelMainFrame) m_pZelMainFrame->AddRequestTimeOutList(info);
    m_packetLog.LogRequest(buffer.data(), static_cast<int>(buffer.size()));
    const std::string bytes(buffer.begin(), buffer.end());
    // Swapping with an empty vector frees the memory the descriptor would otherwise hold until it
    // dies; the bytes to send are already copied. The descriptor is not used after this point.
    std::vector<uint8_t>().swap(buffer);
    SendToComm(PT_REQUEST, bytes, 0);
}

namespace {
// The "error" code table keys its codes in five columns, a shorter code (0, a good reply)
// followed by blanks.
std::string ErrorTableKey(int32_t code) {
    // Code 0 becomes "0" and four blanks; a code of five or more characters, such as 100041, stays
    // as it is.
    std::string key = std::to_string(code);
    if (key.size() < 5) key.resize(5, ' ');
    return key;
}

// The result record of a reply (result header and body); data points into the bytes.
void FillResult(CRequestResult& result, const uint8_t* data, size_t length) {
    // Bytes too short for a header leave the result untouched, so callers check the size first.
    // The bytes must outlive the result, whose data is not copied.
    ClientResultHeader header;
    if (!ClientResultHeader::Read(data, length, header)) return;
    result.m_hTargetWnd = header.requesterWindow;
    result.m_nSequence = static_cast<int>(header.requestKey);
    std::string key = header.TrText();
    if (result.m_nSequence != 0) key += "_" + std::to_string(result.m_nSequence);
    while (!key.empty() && key.back() == ' ')
        key.pop_back();
    result.m_strRequestKey = key;
    result.m_nMsgCode = static_cast<int32_t>(header.errorCode);
    std::string name = CCodeTable::GetCodeData("error", ErrorTableKey(result.m_nMsgCode), "Name");
    // The name fills its fixed-width column with blanks, which are no part of it.
    name.erase(name.find_last_not_of(' ') + 1);
    result.m_strMsg = "(" + std::to_string(result.m_nMsgCode) + ")" + name;
    result.m_pData = data + ClientResultHeader::kSize;
    result.m_nDataLen = static_cast<int>(length - ClientResultHeader::kSize);
}
} // namespace

// Decodes a reply in the caller's buffer without copying it: the result is usable only as long as
// that buffer lives.
void CMainFrame::ReceivePacket(const unsigned char* data, int length, CRequestResult* result) {
    if (!result || !data || length < static_cast<int>(ClientResultHeader::kSize)) return;
    FillResult(*result, data, static_cast<size_t>(length));
    m_packetLog.LogReply(data, length, true);
}

// Copies and decodes a reply, takes from it what the main window itself needs, and queues it for
// the form main frame. The code comparisons use the full key, so they match replies with sequence
// 0: a screen's "650601" with sequence 7 arrives as "650601_7" and does not set the clock here.
void CMainFrame::OnResult(std::string_view payload) {
    if (payload.size() < ClientResultHeader::kSize) return;
    auto held = std::make_shared<HeldResult>();
    // The copy comes before FillResult, which must point into the held bytes: delivery happens
    // after this call, when the message's own data may be gone.
    held->payload.assign(payload);
    FillResult(held->result, reinterpret_cast<const uint8_t*>(held->payload.data()), held->payload.size());
    CRequestResult& result = held->result;
    m_packetLog.LogReply(reinterpret_cast<const uint8_t*>(held->payload.data()),
                         static_cast<int>(held->payload.size()), false);
    const std::string& key = result.m_strRequestKey;
    if (key == "650601") {
        if (m_pStatusBar) m_pStatusBar->SetServerTime(result.m_nDataLen, result.m_pData);
    } else if (key == "131803" && result.m_nMsgCode == 0) {
        ReadHaltedStocks(result.m_pData, result.m_nDataLen);
    } else if (key == "895502" && result.m_nMsgCode == 0) {
        const auto added =
            m_reader.ReadAddedAccounts(m_userInfo, reinterpret_cast<const uint8_t*>(held->payload.data()),
                                       static_cast<int>(held->payload.size()));
        // Only the accounts just added are subscribed, with the same key layout as in UserKeys;
        // those known before keep their subscriptions.
        std::vector<std::string> keys;
        for (const ZelAccInfo& account : added) {
            char text[64];
            std::snprintf(text, sizeof text, "81,%s%-7s%s", account[ZelAccInfo::Market].c_str(),
                          account[ZelAccInfo::BrokerID].c_str(), account[ZelAccInfo::AccntNum].c_str());
            keys.push_back(text);
        }
        if (!keys.empty()) UpdateRealtimeSubscriptions(keys, 1);
    }
    // A newly read account list is subscribed when the "50002" reply follows it, and the flag
    // makes that happen once per list.
    if (key == "50002" && m_bAccountsLoaded) {
        RegisterUserKeys(true);
        m_bAccountsLoaded = 0;
    }
    const int kind = m_userInfo.m_nLoginKind;
    if ((kind == 1 && (key == "10019" || key == "10006")) || (kind == 2 && key == "18900")) {
        // The withdrawal must precede ReadAccountList: UserKeys builds its keys from the current
        // list, and after the reading the old accounts could no longer be named.
        if (kind == 1 && key == "10006") RegisterUserKeys(false);
        m_reader.ReadAccountList(m_userInfo, reinterpret_cast<const uint8_t*>(held->payload.data()),
                                 static_cast<int>(held->payload.size()), result.m_nMsgCode, result.m_strMsg);
        m_bAccountsLoaded = 1;
    }
    // The main window's own requests end here; every other result reaches the form main frame
    // after the sender's call has returned.
    if (result.m_hTargetWnd == GetHwnd()) return;
    // The broker has answered: the request's time-out stops now, not when the result is handed
    // on, which waits while a send to the communications window is under way (and sends nest).
    if (m_pZelMainFrame) m_pZelMainFrame->RemoveTimeOut(result);
    // The queued call runs from the event loop, so the depth is tested at that time and not now.
    // The captured pointer keeps payload and result alive, and Qt drops the call if the window is
    // destroyed first.
    QMetaObject::invokeMethod(
        this,
        [this, held] {
            if (m_nSendDepth > 0)
                m_held.push_back(held);
            else
                Deliver(held);
        },
        Qt::QueuedConnection);
}

void CMainFrame::Deliver(std::shared_ptr<HeldResult> held) {
    if (m_pZelMainFrame) m_pZelMainFrame->ReceiveResult(held->result);
}

void CMainFrame::ReadHaltedStocks(const uint8_t* data, int length) {
    if (!data || length < 4) return;
    CPacketData packet;
    packet.SetBuffer(data, length);
    const long count = packet.GetLong();
    // The count is not relied on alone: each record takes 8 bytes after the 4-byte count and must
    // lie wholly inside the data. With 20 bytes and a count of 5, the ends are 12, 20 and 28, so
    // two records are read.
    for (long i = 0; i < count && length >= 4 + (i + 1) * 8; ++i) {
        const std::string code = packet.GetString(6);
        const std::string stop = packet.GetString(1);
        const std::string over = packet.GetString(1);
        if (m_pZelMainFrame) m_pZelMainFrame->InsStopOver(code, stop, over);
    }
}

// One "80," key for the user and, except for login kind 2, one "81," key per account. The broker
// id is padded to seven columns: market "1", broker "F0200" and account "1234567" give "81,1F0200
// 1234567".
std::vector<std::string> CMainFrame::UserKeys() const {
    std::vector<std::string> keys{"80," + m_userInfo.m_strUserID};
    if (m_userInfo.m_nLoginKind == 2) return keys;
    for (const ZelAccInfo& account : m_userInfo.m_arrAccInfo) {
        char text[96];
        std::snprintf(text, sizeof text, "81,%s%-7s%s", account[ZelAccInfo::Market].c_str(),
                      account[ZelAccInfo::BrokerID].c_str(), account[ZelAccInfo::AccntNum].c_str());
        keys.push_back(text);
    }
    return keys;
}

void CMainFrame::RegisterUserKeys(bool on) {
    // Before the login block there is no user or account to build keys from, so the call does
    // nothing.
    if (!m_userInfo.m_bLoaded) return;
    UpdateRealtimeSubscriptions(UserKeys(), on ? 1 : 0);
}

// Renews after a reconnect what the new session does not know: the fixed subscriptions, the user's
// keys and the screens' saved keys.
void CMainFrame::Resubscribe() {
    if (m_pZelMainFrame) m_pZelMainFrame->ClearRealTime();
    // Subscriptions that were cancelled since are not sent again.
    std::vector<std::string> on = m_requests.SavedSubscribe();
    // Each cancelled key takes out one matching entry, so repeated subscriptions are counted: with
    // A, A, B saved and A cancelled once, A and B are sent again.
    for (const std::string& off : m_requests.SavedUnsubscribe()) {
        auto match = std::find(on.begin(), on.end(), off);
        if (match != on.end()) on.erase(match);
    }
    SendRequest("131803", {});
    SendRealtimeKeys({"63,TW_NEWS"}, 1);
    SendRealtimeKeys({"53,JMSTOP"}, 1);
    SendRealtimeKeys({"54,JMOVERTIME"}, 1);
    // Has to be set before the next call, since RegisterUserKeys returns at once while it is 0.
    m_userInfo.m_bLoaded = 1;
    RegisterUserKeys(true);
    SendRequest("650601", {});
    // Saving is off while the saved keys are sent, so the renewal does not add them to the saved
    // list a second time, and on again for what the screens ask for later.
    m_requests.SetSaving(false);
    m_requests.SendRealtimeKeys(on, true);
    m_requests.SetSaving(true);
}

void CMainFrame::ShowCertificateNotices() {
    IZelCA* ca = m_pZelMainFrame ? m_pZelMainFrame->GetZelCA() : nullptr;
    if (!ca) return;
    ca->CACheckValid(&m_userInfo);
    // Five texts per certificate that ends soon, one ID per certificate that has ended.
    const std::vector<std::string> expiring = ca->GetExpiringCerts();
    // Only full groups of five are shown: 12 texts give two notices and the last two texts are
    // left out.
    for (size_t i = 0; i + 5 <= expiring.size(); i += 5) {
        const std::vector<std::string> args(expiring.begin() + long(i), expiring.begin() + long(i) + 5);
        ShowFormDialog("CaDelay.xml", Big5("憑證到期通知"), &args, false);
    }
    for (const std::string& id : ca->GetExpiredCerts()) {
        const std::vector<std::string> args{id};
        ShowFormDialog("CaOver.xml", Big5("憑證已過期通知"), &args, false);
    }
}

// The second stage of the start-up. The order matters: read the block, create the form main frame,
// point the real-time queue at it, subscribe, build the interface, then open the start screens. A
// failure in reading, creation or set-up closes the program before the watchdog starts.
void CMainFrame::OnLoginBlock(std::string_view payload) {
    m_registerTimer.stop();
    if (m_userInfo.m_bLoaded) return; // a second login block is not expected
    SendRequest("131803", {});
    const bool read = m_reader.ReadLoginBlock(m_userInfo, reinterpret_cast<const uint8_t*>(payload.data()),
                                              static_cast<int>(payload.size()), m_nEditionCode);
    if (read) {
        if (m_userInfo.m_nLoginKind == 2) m_bDksStart = 1;
        m_pZelMainFrame = CreateZelMainFrame();
        // The targets are set before the subscriptions below go out, so the first records already
        // have a place to go.
        m_realtime->SetTargets(RealtimeTargets{this, m_pZelMainFrame, this, &m_plugIns});
    }
    if (!read || !m_pZelMainFrame) {
        CPrompt::Show(Big5(read ? "無法建立畫面主框架, 程式即將結束" : "登入資料無法讀取, 程式即將結束"),
                      Big5("錯誤"), zel::MB_OK | zel::MB_ICONERROR);
        CloseApp(kLinkLost);
        return;
    }
    if (IZelRealtime* registry = m_pZelMainFrame->GetZelRealtime()) registry->GetServerTypes(m_types.Types());
    SendRealtimeKeys({"63,TW_NEWS"}, 1);
    SendRealtimeKeys({"53,JMSTOP"}, 1);
    SendRealtimeKeys({"54,JMOVERTIME"}, 1);
    RegisterUserKeys(true);
    SendRequest("650601", {});
    m_serverTimeTimer.start();
    m_nSetupResult = SetupUI();
    if (m_nSetupResult != 0) {
        // A set-up that failed would leave a frame without its parts; no restart into it.
        CPrompt::Show(Big5("畫面初始化失敗, 程式即將結束"), Big5("錯誤"), zel::MB_OK | zel::MB_ICONERROR);
        CloseApp(kLinkLost);
        return;
    }
    // Posted rather than called, so OnAfterLogin runs from a message of its own. WindowProc takes
    // this message only from inside the process.
    CWinMsg::PostMessage(GetHwnd(), kAfterLoginMessage);
    const bool offline = IsOffline();
    const int kind = m_userInfo.m_nLoginKind;
    const int type = m_userInfo.m_nUserType;
    // Example for these three lines: an online user of kind 1 and type 40 gets "8887", the
    // certificate notices and "0099"; the same user offline gets only "0099"; type 60 online gets
    // the notices but no "0099".
    if (type == 40 && !offline) OpenScreen("8887", nullptr, 0);
    if (!offline && kind != 2 && type != 50) ShowCertificateNotices();
    if (kind != 2 && type != 50 && type != 60) OpenScreen("0099", nullptr, 0);
    m_watchdogTimer.start();
    // Queued, so the callback runs after this function has returned to the event loop, with the
    // start screens already requested.
    if (m_afterStartScreen) QMetaObject::invokeMethod(this, m_afterStartScreen, Qt::QueuedConnection);
}

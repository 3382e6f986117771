#include "Main/CaWait.h"

#include "ClientHeaders.h"
#include "PelionMessages.h"
#include "winmsg/WinMsg.h"

#include <QEventLoop>
#include <QTimer>

namespace {

bool g_bWaiting = false;
int g_nTimeLimit = CCaWait::kDefaultTimeLimit;

std::string Request(zel::HWND requester, const std::string& tr, const std::string& body) {
    ClientRequestHeader header;
    header.requesterWindow = requester;
    header.SetTr(tr);
    std::string bytes(ClientRequestHeader::kSize, '\0');
    header.Write(reinterpret_cast<uint8_t*>(bytes.data()));
    return bytes + body;
}

// Marks a wait as running for its scope.
class CWaitScope {
public:
    CWaitScope() : m_bEntered(!g_bWaiting) { g_bWaiting = true; }
    ~CWaitScope() {
        if (m_bEntered) g_bWaiting = false;
    }
    bool Entered() const { return m_bEntered; }

private:
    bool m_bEntered;
};

} // namespace

bool CCaWait::IsWaiting() {
    return g_bWaiting;
}

void CCaWait::SetTimeLimit(int milliseconds) {
    g_nTimeLimit = milliseconds;
}

int CCaWait::ServerConfirm(zel::HWND requester, zel::HWND comm, const std::string& text) {
    const CWaitScope scope;
    if (!scope.Entered() || !comm) return -1;
    QEventLoop loop;
    bool answered = false;
    int end = 0;
    // Only the communications window's reply to this request, sent to this window, ends the wait;
    // the window a message names is the sender's word, its process the kernel's.
    const int commPid = CWinMsg::ProcessOf(comm);
    CMsgWindow window([&](const CMsg& msg) -> int64_t {
        if (answered || msg.message != zel::WM_COPYDATA || msg.copyId != PT_RESULT || !msg.fromPeer ||
            msg.wParam != comm || commPid <= 0 || msg.peerPid != commPid)
            return 0;
        ClientResultHeader header;
        if (!ClientResultHeader::Read(reinterpret_cast<const uint8_t*>(msg.data.data()), msg.data.size(),
                                      header) ||
            header.TrText() != "100040")
            return 0;
        answered = true;
        end = header.errorCode == 0 ? kSuccess : 0;
        loop.quit();
        return 0;
    });
    const std::string request = Request(requester, "100040", text + std::string(1, '\0'));
    if (!CWinMsg::SendCopyData(comm, window.GetHwnd(), PT_REQUEST, request).delivered) return -1;
    if (!answered) {
        QTimer limit;
        limit.setSingleShot(true);
        QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
        limit.start(g_nTimeLimit);
        // As under a modal wait dialog, the user's input waits too.
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    return answered ? end : 0;
}

bool CCaWait::RunCertManager(zel::HWND requester, zel::HWND from, zel::HWND comm) {
    const CWaitScope scope;
    if (!scope.Entered() || !comm) return false;
    return CWinMsg::SendCopyData(comm, from, PT_REQUEST, Request(requester, "100043", {})).delivered;
}

#include "Main/ca/CaWait.h"

#include "ClientHeaders.h"
#include "Main/ca/CaConfirm.h"
#include "PelionMessages.h"
#include "winmsg/WinMsg.h"

#include <QEventLoop>
#include <QObject>
#include <QTimer>

#include <optional>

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

struct Outcome {
    bool answered = false;
    uint32_t errorCode = 0;
};

// Sends the request from a window of the wait's own and waits in a nested loop for the
// communications window's result for the same request, sent to that window; the user's input
// waits meanwhile, as under a modal dialog. A limit of 0 waits until the answer comes or the
// communications window is gone. Nothing when the request could not be sent.
std::optional<Outcome> SendAndWait(zel::HWND requester, zel::HWND comm, const std::string& tr,
                                   const std::string& body, int limitMs) {
    QEventLoop loop;
    Outcome outcome;
    // Only the communications window's reply to this request, sent to this window, ends the wait;
    // the window a message names is the sender's word, its process the kernel's.
    const int commPid = CWinMsg::ProcessOf(comm);
    CMsgWindow window([&](const CMsg& msg) -> int64_t {
        if (outcome.answered || msg.message != zel::WM_COPYDATA || msg.copyId != PT_RESULT || !msg.fromPeer ||
            msg.wParam != comm || commPid <= 0 || msg.peerPid != commPid)
            return 0;
        ClientResultHeader header;
        if (!ClientResultHeader::Read(reinterpret_cast<const uint8_t*>(msg.data.data()), msg.data.size(),
                                      header) ||
            header.TrText() != tr)
            return 0;
        outcome.answered = true;
        outcome.errorCode = header.errorCode;
        loop.quit();
        return 0;
    });
    if (!CWinMsg::SendCopyData(comm, window.GetHwnd(), PT_REQUEST, Request(requester, tr, body)).delivered)
        return std::nullopt;
    if (!outcome.answered) {
        QTimer limit;
        limit.setSingleShot(limitMs > 0);
        QObject::connect(&limit, &QTimer::timeout, &loop, [&] {
            if (limitMs > 0 || !CWinMsg::IsWindow(comm)) loop.quit();
        });
        limit.start(limitMs > 0 ? limitMs : 1000);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    return outcome;
}

} // namespace

bool CCaWait::IsWaiting() {
    return g_bWaiting;
}

void CCaWait::SetTimeLimit(int milliseconds) {
    g_nTimeLimit = milliseconds;
}

std::string CCaWait::SessionTag(zel::HWND requester, zel::HWND comm) {
    if (!comm) return {};
    const CSendResult answer = CWinMsg::SendCopyData(comm, requester, PT_REQUEST, Request(requester, "100041", {}));
    return answer.delivered ? CCaConfirm::AnswerTag(answer.data) : std::string();
}

int CCaWait::ServerConfirm(zel::HWND requester, zel::HWND comm, const std::string& text) {
    const CWaitScope scope;
    if (!scope.Entered() || !comm) return -1;
    const std::optional<Outcome> outcome =
        SendAndWait(requester, comm, "100040", text + std::string(1, '\0'), g_nTimeLimit);
    if (!outcome) return -1;
    return outcome->answered && outcome->errorCode == 0 ? kSuccess : 0;
}

int CCaWait::RunCertManager(zel::HWND requester, zel::HWND comm) {
    const CWaitScope scope;
    if (!scope.Entered() || !comm) return -1;
    // The user may stay in the manager as long as they like: no time limit, only the end of
    // the communications window ends the wait without its answer.
    const std::optional<Outcome> outcome = SendAndWait(requester, comm, "100043", {}, 0);
    return outcome && outcome->answered ? static_cast<int>(outcome->errorCode) : -1;
}

// The road of one order that both buttons walk: who may order, the input check, the order
// lines, the condition checks, the body with its signatures, the confirmation and the hand-over
// to the form main frame. Where the buttons differ, the road asks the button.
#include "OrderBtnBase.h"

#include "IZelForm.h"
#include "IZelFormVar.h"
#include "IZelMainFrame.h"
#include "RequestInfo.h"
#include "ZelCommon/packet/PacketData.h"
#include "ZelCommon/system/Prompt.h"
#include "ZelCommon/UtilLib.h"
#include "ZelUserInfo.h"

#include <cstdio>

namespace {

constexpr int kRequestMessageId = 6;
constexpr int kStaffKind = 2;

void ShowBig5(const char* utf8) {
    CPrompt::Show(CUtilLib::UTF8toANSI(utf8));
}

// Keeps a second order from starting while one is on its road (a confirmation is open, a wait
// runs the event loop).
class COrderingFlag {
public:
    explicit COrderingFlag(bool& flag) : m_flag(flag) { m_flag = true; }
    ~COrderingFlag() { m_flag = false; }
    COrderingFlag(const COrderingFlag&) = delete;
    COrderingFlag& operator=(const COrderingFlag&) = delete;

private:
    bool& m_flag;
};

} // namespace

void CZelOrderBase::SetOrderCount() {
    IZelFormVar* count = nullptr;
    if (!IsManagedFormVar("ORDCNT_IN_AUTO", count) || !count) return;
    char text[16];
    std::snprintf(text, sizeof text, "%03d", static_cast<int>(m_arrSendList.size()));
    count->SetStr(text, 0);
}

bool CZelOrderBase::ConditionsHold() {
    // A condition file that cannot be used has said so itself; a broken rule shows its warning.
    if (const int broken = CheckCondition()) {
        if (broken > 0) RunDialog("OrderWarn.xml", CUtilLib::UTF8toANSI(" 警告!"), 1, 0, 0);
        return false;
    }
    return true;
}

int CZelOrderBase::OrderNow() {
    // A second ORDERNOW from inside this one (the confirmation, a script event) is no new order.
    if (m_bOrdering) return 0;
    const COrderingFlag ordering(m_bOrdering);
    IZelMainFrame* frame = m_pForm ? m_pForm->GetZelMainFrame() : nullptr;
    ZelUserInfo* user = frame ? frame->GetZelUserInfo() : nullptr;
    if (!user) {
        ShowBig5("無法取得使用者資訊");
        return 0;
    }
    if (user->m_strUserID != user->m_strLoginUserID || !CheckOwnAcc(*user)) {
        ShowBig5("不可用客戶身分下單");
        return 0;
    }
    if (user->m_nLoginKind == kStaffKind && user->m_strUserCode == "870") {
        ShowBig5("不可用營業員身分下單");
        return 0;
    }
    if (!MayOrder(*user)) return 0;

    std::string error;
    const bool checked = CheckInputBeforeOrder(error);
    RunScript("ORDSENDBEFORE", error);
    if (!checked) return 0;
    if (m_kind.stopsWithoutMarket && m_strMarket.empty()) {
        ShowBig5("無此商品巿場別");
        return 0;
    }
    if (PrepareOrder() == 0 || !ConditionsHold()) return 0;
    SetOrderCount();

    CRequestInfo info;
    SetDefaultInfoSet(info, "");
    // The main window reads the descriptor through its handle while the body is handed over.
    const CRequestInfo::CHandle handle(info);
    CPacketData body;
    if (!SetPacketData(info, handle.Get(), body)) return 0;

    if (m_strPopupDlg != " " && m_nSpeedOrd == 0) {
        IZelFormVar* codes = nullptr;
        const long result =
            IsManagedFormVar("CODE_IN", codes) && codes
                ? RunDialog(m_strPopupDlg, CUtilLib::UTF8toANSI("下單"), 1, codes->GetSize(),
                            static_cast<int>(m_arrSendList.size()))
                : -1;
        RunScript("ORDCOMFIRMEVENT", std::to_string(result));
        if (result != 1) {
            for (auto& [key, line] : m_mapAskInfo)
                line->m_nState = 0;
            return 0;
        }
    }
    // A re-login while the confirmation was open: the broker refuses signatures of the session
    // that ended, so the records confirmed are signed again for the one they now go in.
    CPacketData resigned;
    const CPacketData* sending = &body;
    if (user->m_strSessionTag != m_strSignedSession) {
        if (!SignPackedRecords(*user, handle.Get(), resigned)) return 0;
        sending = &resigned;
    }
    // Marked before the hand-over: the answer may come back while it runs.
    MarkOrderSent();
    frame->SendRequest(sending->GetData(), sending->GetLength(), kRequestMessageId);
    return 1;
}

// The domestic button's order road: who may order, the input check, the order lines, the body
// with its signatures, the confirmation and the hand-over to the form main frame.
#include "ZelOrderBtn.h"

#include "IZelForm.h"
#include "IZelFormVar.h"
#include "IZelMainFrame.h"
#include "RequestInfo.h"
#include "ZelCommon/PacketData.h"
#include "ZelCommon/Prompt.h"
#include "ZelCommon/UtilLib.h"
#include "ZelUserInfo.h"

#include <cstdio>

namespace {

constexpr int kRequestMessageId = 6;
constexpr int kStaff = 2;
constexpr int kCustomer = 1;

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

std::string CZelOrderBtn::FindTRCode(const std::string&) const {
    IZelFormVar *codes = nullptr, *checks = nullptr;
    const bool multi = (IsManagedFormVar("CODE_IN", codes) && codes && codes->GetSize() > 1) ||
                       (m_pAccountVar && m_pAccountVar->GetSize() > 1) || IsManagedFormVar("CHECKFORORDER", checks);
    if (m_strMarket == "S") return multi ? "40002" : "40001";
    if (m_strMarket == "F" || m_strMarket == "O") return multi ? "40006" : "40005";
    if (m_strMarket == "E") return multi ? "40014" : "40013";
    return {};
}

void CZelOrderBtn::SetOrderCount() {
    IZelFormVar* count = nullptr;
    if (!IsManagedFormVar("ORDCNT_IN_AUTO", count) || !count) return;
    char text[16];
    std::snprintf(text, sizeof text, "%03d", static_cast<int>(m_arrSendList.size()));
    count->SetStr(text, 0);
}

bool CZelOrderBtn::ConditionsHold() {
    // A condition file that cannot be used has said so itself; a broken rule shows its warning.
    if (const int broken = CheckCondition()) {
        if (broken > 0) RunDialog("OrderWarn.xml", CUtilLib::UTF8toANSI(" 警告!"), 1, 0, 0);
        return false;
    }
    if (const int broken = CheckFOCondition()) {
        if (broken > 0) RunDialog("OrderFOWarn.xml", CUtilLib::UTF8toANSI(" 警告!"), 1, 0, 0);
        return false;
    }
    return true;
}

int CZelOrderBtn::OrderNow() {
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
    if (user->m_nLoginKind == kStaff && user->m_strUserCode == "870") {
        ShowBig5("不可用營業員身分下單");
        return 0;
    }
    if (user->m_strUserCode.find_last_of('1') == 2) {
        ShowBig5("權限限制，無法刪改單");
        return 0;
    }
    IZelFormVar* accounts = nullptr;
    if (user->m_nLoginKind == kCustomer && IsManagedFormVar("ACCOUNT_IN", accounts) && accounts) {
        for (int i = 0; i < accounts->GetSize(); ++i) {
            const std::string account = accounts->GetStr(i);
            for (const ZelAccInfo& info : user->m_arrAccInfo) {
                if (info.Key() != account) continue;
                if (info[ZelAccInfo::FlagB] == "N") {
                    ShowBig5("虛擬電子戶不可下單");
                    return 0;
                }
                break;
            }
        }
    }

    std::string error;
    const bool checked = CheckInputBeforeOrder(error);
    RunScript("ORDSENDBEFORE", error);
    if (!checked) return 0;
    if (m_strMarket.empty()) {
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
    // Marked before the hand-over: the answer may come back while it runs.
    MarkOrderSent();
    frame->SendRequest(body.GetData(), body.GetLength(), kRequestMessageId);
    return 1;
}

int CZelOrderBtn::CheckAndSetVal() {
    m_nCheckResult = 0;
    IZelMainFrame* frame = m_pForm ? m_pForm->GetZelMainFrame() : nullptr;
    const ZelUserInfo* user = frame ? frame->GetZelUserInfo() : nullptr;
    if (!user) {
        ShowBig5("無法取得使用者資訊");
        return 0;
    }
    if (user->m_strUserID != user->m_strLoginUserID) {
        ShowBig5("不可用客戶身分下單");
        return 0;
    }
    if (user->m_nLoginKind == kStaff && user->m_strUserCode == "870") {
        ShowBig5("不可用營業員身分下單");
        return 0;
    }
    IZelFormVar* accounts = nullptr;
    if (user->m_nLoginKind == kCustomer && user->m_nUserType != 50 && IsManagedFormVar("ACCOUNT_IN", accounts) &&
        accounts && accounts->GetSize() > 0 && user->GetEAccFlagByAccount(accounts->GetStr(0)) == "N") {
        ShowBig5("虛擬電子戶不可下單");
        return 0;
    }
    std::string error;
    const bool checked = CheckInputBeforeOrder(error);
    RunScript("ORDSENDBEFORE", error);
    if (!checked || PrepareOrder() == 0 || !ConditionsHold()) return 0;
    SetOrderCount();
    m_nCheckResult = 1;
    return 1;
}

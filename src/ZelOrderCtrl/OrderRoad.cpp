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

std::string ErrorText(int code, int line) {
    char text[32];
    std::snprintf(text, sizeof text, "%d,%d", code, line);
    return text;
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

bool CZelOrderBtn::CheckInputBeforeOrder(std::string& error) {
    m_pAccountVar = nullptr;
    m_pPasswordVar = nullptr;
    IZelFormVar *accounts = nullptr, *codes = nullptr, *checks = nullptr, *passwords = nullptr;
    auto fail = [&](int code, int line) {
        error = ErrorText(code, line);
        return false;
    };
    if (!IsManagedFormVar("ACCOUNT_IN", accounts) || !accounts) return fail(-1, 0);
    m_pAccountVar = accounts;
    const bool multiAccount = accounts->GetSize() > 1;
    if (!IsManagedFormVar("CODE_IN", codes) || !codes) return fail(-6, 0);
    for (int i = 0; i < codes->GetSize(); ++i) {
        const std::string code = codes->GetStr(i);
        if (code.empty()) return fail(6, i);
        if (const std::string market = FindMarket(code); !market.empty()) m_strMarket = market;
    }
    m_arrCheckedLines.clear();
    if (!IsManagedFormVar("CHECKFORORDER", checks) || !checks) {
        m_arrCheckedLines.push_back(0);
    } else {
        const int lines = multiAccount ? accounts->GetSize() : codes->GetSize();
        const int flags = checks->GetSize();
        const int read = flags == lines ? flags : flags > lines ? lines : 0;
        for (int i = 0; i < read; ++i) {
            const std::string flag = checks->GetStr(i);
            if (flag == "1") m_arrCheckedLines.push_back(i);
            else if (flag != "0") return fail(3, i);
        }
        if (flags == 0) return fail(3, 0);
    }
    if (m_arrCheckedLines.empty()) return fail(3, 0);
    if (!IsManagedFormVar("PWD_IN", passwords) || !passwords) return fail(-2, 0);
    m_pPasswordVar = passwords;
    error = ErrorText(0, 0);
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
    if (user->m_strUserID != user->m_strLoginUserID) {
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
    if (PrepareOrder() == 0) return 0;
    IZelFormVar* count = nullptr;
    if (IsManagedFormVar("ORDCNT_IN_AUTO", count) && count) {
        char text[16];
        std::snprintf(text, sizeof text, "%03d", static_cast<int>(m_arrSendList.size()));
        count->SetStr(text, 0);
    }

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

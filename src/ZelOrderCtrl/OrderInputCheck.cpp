// The domestic button's input check: what the screen filled in, line by line, before an order
// goes on. Every refusal is an error text "code,line" that the form's ORDSENDBEFORE script turns
// into its own message.
#include "ZelOrderBtn.h"

#include "IZelFormVar.h"
#include "ZelCode/CodeTable.h"
#include "ZelCommon/UtilLib.h"
#include "ZelUserInfo.h"

#include <algorithm>

#include <cstdio>
#include <cstdlib>

namespace {

constexpr int kStaff = 2;

std::string TrimRight(std::string text) {
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

bool IsBuyOrSell(const std::string& side) {
    return side == "01" || side == "02";
}

} // namespace

bool CZelOrderBtn::PriceValid(const std::string& market, const std::string& price) {
    const size_t point = price.find('.');
    if (point == std::string::npos) return true;
    const bool known = market == "S" || market == "E" || market == "F" || market == "O";
    return known && price.size() - point - 1 <= 4;
}

bool CZelOrderBtn::PriceValidAt(const std::string& price, int) const {
    return PriceValid(m_strMarket, price);
}

void CZelOrderBtn::OnLinesPicked() {
    // A screen that picks its lines never shows the borrowed-stock notice.
    m_nPromptBorrow = 0;
}

bool CZelOrderBtn::CheckOwnAcc(const ZelUserInfo& user) const {
    // Staff order for their customers.
    if (user.m_nLoginKind == kStaff) return true;
    IZelFormVar* accounts = nullptr;
    if (!IsManagedFormVar("ACCOUNT_IN", accounts) || !accounts) return true;
    for (int i = 0; i < accounts->GetSize(); ++i)
        if (user.GetIdByAccount(accounts->GetStr(i)).empty()) return false;
    return true;
}

bool CZelOrderBtn::CheckInputBeforeOrder(std::string& error) {
    auto fail = [&](int code, int line) {
        error = ErrorText(code, line);
        return false;
    };
    auto bound = [this](const char* name) {
        IZelFormVar* formVar = nullptr;
        return IsManagedFormVar(name, formVar) && formVar;
    };
    if (!CheckLinesAndAccounts(error)) return false;
    if (!TestValueHave(nullptr, "ORDSEC_IN", -4, 4, error)) return false;
    if (m_strMarket == "S" && !TestValueHave(nullptr, "MARKET_IN", -5, 5, error)) return false;
    if (!CheckQuantities(error)) return false;

    // The first line's side and order type speak for the whole order: a board-lot order counts
    // lots, 499 at most; an odd lot stays below the stock's trading unit.
    const std::string firstSide = LineValue("ORDSEC_IN", 0);
    const std::string firstType = LineValue("ORDTYPE_IN", 0);
    auto quantity = [this](long line) { return std::strtol(LineValue("QUANTITY_IN", int(line)).c_str(), nullptr, 10); };
    if (bound("QUANTITY_IN") && bound("ORDTYPE_IN") && IsBuyOrSell(firstSide) && (firstType == "0" || firstType == "P")) {
        for (const long line : m_arrCheckedLines)
            if (quantity(line) >= 500) return fail(19, int(line));
    }
    if (bound("QUANTITY_IN") && bound("ORDTYPE_IN") && IsBuyOrSell(firstSide) && (firstType == "2" || firstType == "C")) {
        for (const long line : m_arrCheckedLines)
            if (quantity(line) >= GetStockUnit(LineValue("CODE_IN", int(line)))) return fail(20, int(line));
    }

    if (!TestValueHave(nullptr, "ORDTYPE_IN", -9, 9, error)) return false;
    if (m_strMarket == "S" && !TestValueHave(nullptr, "ORDCOND_IN", -10, 10, error)) return false;
    if (!TestValueHave(nullptr, "PRICETYPE_IN", -11, 11, error)) return false;
    if (!CheckLimitPrices(error, true)) return false;

    if (m_strMarket == "F" || m_strMarket == "O") {
        if (!TestValueHave(nullptr, "FUT_CALLPUT_IN", -13, 13, error)) return false;
        if (!TestValueHave(nullptr, "FUT_OCTTYPE_IN", -14, 14, error)) return false;
        if (!TestValueHave(nullptr, "FUT_MTTTYPE_IN", -15, 15, error)) return false;
        if (!TestValueHave(nullptr, "FUT_COMPOSIT_IN", -16, 16, error)) return false;
    }
    return ConfirmRiskyOrder(error);
}

bool CZelOrderBtn::ConfirmRiskyOrder(std::string& error) {
    // Only an explicit OK agrees: a notice that cannot be shown stops the order. Once the user
    // agrees to one notice, the order goes without the others.
    auto answered = [&](const std::string& formFile, int declined) {
        const long result = ShowNotice(formFile);
        error = ErrorText(result > 0 ? 0 : declined, 0);
        return result > 0;
    };
    auto singleLeg = [this](int line) { return LineValue("C_FUT_CODE_IN", line).empty(); };
    if (m_nPrompt && m_nOrderCheck) {
        for (const long line : m_arrCheckedLines) {
            const int at = static_cast<int>(line);
            if (FindMarket(LineValue("CODE_IN", at)) == "O" && singleLeg(at) && LineValue("BUYSELL_IN", at) == "B" &&
                IsMarketPriceAt(at))
                return answered("Prompt.xml", 0);
        }
    }
    const ZelUserInfo* user = GetUserInfo();
    if (user && user->m_nLoginKind == kStaff && m_nQtyLimit) {
        for (const long line : m_arrCheckedLines) {
            const int at = static_cast<int>(line);
            const std::string code = LineValue("CODE_IN", at), market = FindMarket(code);
            if (!IsBuyOrSell(LineValue("ORDSEC_IN", at)) || (market != "F" && market != "O") || !singleLeg(at) ||
                !CheckFOQuant(code, market))
                continue;
            const long quantity = std::strtol(LineValue("QUANTITY_IN", at).c_str(), nullptr, 10);
            if (quantity > (market == "F" ? m_nFQtyLimit : m_nOQtyLimit)) return answered("Prompt_Qty.xml", 21);
        }
    }
    if ((m_strMarket == "F" || m_strMarket == "O") && m_nOrderCheck) {
        auto listed = [this](const std::string& product) {
            return std::ranges::find(m_arrNotifyCode, product) != m_arrNotifyCode.end();
        };
        for (const long line : m_arrCheckedLines) {
            const int at = static_cast<int>(line);
            if (!IsBuyOrSell(LineValue("ORDSEC_IN", at))) continue;
            const std::string code = LineValue("CODE_IN", at), market = FindMarket(code);
            const std::string underlying = TrimRight(GetSpotCode(code, market == "F" ? "future" : "option"));
            // "ASF" and "ASO" stand for every stock future and every stock option.
            if (listed(code.substr(0, 3)) || (market == "F" && underlying == "299" && listed("ASF")) ||
                (market == "O" && !underlying.empty() && listed("ASO")))
                return answered("FONotify.xml", 21);
        }
    }
    IZelFormVar* conditions = nullptr;
    if (m_strMarket == "S" && m_nSpeedOrd && m_nPromptBorrow && IsManagedFormVar("ORDCOND_IN", conditions) &&
        conditions) {
        for (const long line : m_arrCheckedLines) {
            const int at = static_cast<int>(line);
            if (LineValue("ORDSEC_IN", at) != "02" || LineValue("ORDCOND_IN", at) != "6") continue;
            const long result = ShowNotice("PromptBorrow.xml");
            if (result < 0) {
                error = ErrorText(21, 0);
                return false;
            }
            if (result > 0) {
                error = ErrorText(0, 0);
                LoadSetting();
                return true;
            }
        }
    }
    error = ErrorText(0, 0);
    return true;
}

bool CZelOrderBtn::CheckFOQuant(const std::string& code, const std::string& market) const {
    const std::string product = code.substr(0, 3);
    if (market != "F" || code.find('/') != std::string::npos) {
        const std::string callPut = code.size() > 8 && code[8] >= 'M' ? "P" : "C";
        const CCodeFields* nearest = GetRecentOption(product, callPut);
        // A product without a nearest month counts as a far month: the warning shows.
        if (!nearest) return true;
        auto lastTwo = [](const std::string& text) {
            const std::string trimmed = TrimRight(text);
            return trimmed.substr(trimmed.size() < 2 ? 0 : trimmed.size() - 2);
        };
        return lastTwo(code) != lastTwo(nearest->Get("Code"));
    }
    const CCodeFields* nearest = CCodeTable::GetRecentFuture(product);
    if (!nearest) return true;
    const std::string near = nearest->Get("Code");
    size_t length = near.find('/');
    if (length == std::string::npos || length == 0) length = near.size();
    return code.substr(0, length) != near.substr(0, length);
}

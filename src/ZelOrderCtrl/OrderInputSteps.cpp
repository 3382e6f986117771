// The steps of the input check that both buttons take: the accounts and codes, the market letter
// of the codes, the lines CHECKFORORDER selects, the quantities and the limit prices. Every
// refusal is an error text "code,line" that the form's ORDSENDBEFORE script turns into its own
// message.
#include "OrderBtnBase.h"

#include "IZelFormVar.h"
#include "ZelCommon/UtilLib.h"

#include <cstdio>
#include <cstdlib>

namespace {

std::string TrimmedRight(std::string text) {
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

} // namespace

std::string CZelOrderBase::ErrorText(int code, int line) {
    char text[32];
    std::snprintf(text, sizeof text, "%d,%d", code, line);
    return text;
}

std::string CZelOrderBase::LineValue(const std::string& name, int line) const {
    IZelFormVar* formVar = nullptr;
    // A variable the form left unbound has no values.
    if (!IsManagedFormVar(name, formVar) || !formVar || line >= formVar->GetSize()) return {};
    return formVar->GetStr(line);
}

bool CZelOrderBase::IsMarketPriceAt(int line) const {
    return TrimmedRight(LineValue("PRICETYPE_IN", line)) == "M";
}

bool CZelOrderBase::IsLimitPriceAt(int line) const {
    const std::string priceType = TrimmedRight(LineValue("PRICETYPE_IN", line));
    return priceType.empty() || priceType == "L";
}

bool CZelOrderBase::TestValueHave(IZelFormVar*, const std::string& name, int missingCode, int emptyCode,
                                  std::string& error) {
    IZelFormVar* formVar = nullptr;
    if (!IsManagedFormVar(name, formVar) || !formVar) {
        error = ErrorText(missingCode, 0);
        return false;
    }
    if (name == "PWD_IN") {
        if (formVar->GetSize() > 0) return true;
        error = ErrorText(emptyCode, 0);
        return false;
    }
    for (const long line : m_arrCheckedLines) {
        if (!LineValue(name, static_cast<int>(line)).empty()) continue;
        error = ErrorText(emptyCode, static_cast<int>(line));
        return false;
    }
    return true;
}

bool CZelOrderBase::CheckLinesAndAccounts(std::string& error) {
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
        OnLinesPicked();
    }
    if (m_arrCheckedLines.empty()) return fail(3, 0);

    if (!IsManagedFormVar("PWD_IN", passwords) || !passwords) return fail(-2, 0);
    m_pPasswordVar = passwords;
    if (multiAccount) return TestValueHave(accounts, "ACCOUNT_IN", -1, 1, error);
    if (accounts->GetSize() == 0 || accounts->GetStr(0).empty()) return fail(1, 0);
    return true;
}

bool CZelOrderBase::CheckQuantities(std::string& error) {
    IZelFormVar* quantities = nullptr;
    if (!IsManagedFormVar("QUANTITY_IN", quantities) || !quantities || LineValue("ORDSEC_IN", 0) == "04") return true;
    for (const long line : m_arrCheckedLines) {
        if (std::strtol(LineValue("QUANTITY_IN", int(line)).c_str(), nullptr, 10) > 0) continue;
        error = ErrorText(7, int(line));
        return false;
    }
    return true;
}

bool CZelOrderBase::CheckLimitPrices(std::string& error, bool zeroOnCombination) {
    IZelFormVar* prices = nullptr;
    if (!IsManagedFormVar("PRICE_IN", prices) || !prices) return true;
    for (const long line : m_arrCheckedLines) {
        const int at = static_cast<int>(line);
        const std::string side = LineValue("ORDSEC_IN", at);
        if ((side != "01" && side != "02") || !IsLimitPriceAt(at)) continue;
        std::string price = TrimmedRight(LineValue("PRICE_IN", at));
        // A number variable shows six decimals whatever it holds: only the decimals that carry a
        // digit count.
        if (price.find('.') != std::string::npos) price.erase(price.find_last_not_of('0') + 1);
        if (price.empty()) {
            error = ErrorText(8, at);
            return false;
        }
        if (std::strtod(price.c_str(), nullptr) == 0) {
            // A combination order may go at a price of 0 where the button allows it.
            if (zeroOnCombination && LineValue("FUT_COMPOSIT_IN", at) == "01") continue;
            error = ErrorText(8, at);
            return false;
        }
        if (!PriceValidAt(price, at)) {
            error = ErrorText(18, at);
            return false;
        }
    }
    return true;
}

long CZelOrderBase::ShowNotice(const std::string& formFile) {
    IZelFormVar* codes = nullptr;
    IsManagedFormVar("CODE_IN", codes);
    return RunDialog(formFile, CUtilLib::UTF8toANSI(" 警語!"), 1, codes ? codes->GetSize() : 0,
                     static_cast<int>(m_arrCheckedLines.size()));
}

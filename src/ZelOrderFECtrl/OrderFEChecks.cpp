// The overseas button's input check: the common steps of the order road with the overseas
// differences (sides tested off the stock market, MARKET_IN for foreign securities, no lot
// maximums, a zero price always refused, the futures fields by market), and the limit price's
// decimals from the product's display format.
#include "ZelOrderFEBtn.h"

#include "IZelFormVar.h"
#include "ZelCode/CodeTable.h"
#include "ZelCommon/UtilLib.h"

#include <cstdio>
#include <cstdlib>

namespace {

// Blanks off both ends.
std::string Stripped(const std::string& text) {
    const size_t first = text.find_first_not_of(' ');
    return first == std::string::npos ? std::string() : text.substr(first, text.find_last_not_of(' ') - first + 1);
}

std::string Padded(const std::string& text, size_t width) {
    return text.size() < width ? text + std::string(width - text.size(), ' ') : text;
}

// The "FVAL" display format of a key of the "cellfmt" table ("%-15s").
std::string DisplayFormat(const std::string& key) {
    return Stripped(CCodeTable::GetCodeData("cellfmt", Padded(key, 15), "FVAL"));
}

// The decimals a display format names: "%.3f" three, "%.f" none, no point three.
size_t FormatDecimals(const std::string& format) {
    const size_t point = format.find('.');
    if (point == std::string::npos) return 3;
    return static_cast<size_t>(std::atoi(format.c_str() + point + 1));
}

} // namespace

bool CZelOrderFEBtn::PriceValid(const std::string& market, const std::string& price, const std::string& code) {
    const size_t point = price.find('.');
    if (point == std::string::npos) return true;
    const size_t decimals = price.size() - point - 1;
    // A whole price ("1450." once its zeros are cut) suits every market.
    if (decimals == 0) return true;
    if (market == "G") return decimals <= 4;
    if (market != "F" && market != "O") return false;
    std::string trimmed = code;
    trimmed.erase(trimmed.find_last_not_of(' ') + 1);
    std::string product;
    if (const size_t bar = trimmed.rfind('|'); bar != std::string::npos) {
        product = trimmed.substr(0, bar);
    } else {
        const size_t month = trimmed.find('/') != std::string::npos ? 5 : 2;
        product = Padded(trimmed.substr(0, trimmed.size() > month ? trimmed.size() - month : 0), 3);
    }
    std::string format = DisplayFormat(market + product);
    if (format.empty()) {
        // The market's fallback: "FALL" for the codes of the overseas exchanges, else "ALL".
        const bool overseas = trimmed.size() > 1 && trimmed.find('|', 1) != std::string::npos;
        format = DisplayFormat(market + (overseas ? "FALL" : "ALL"));
    }
    return decimals <= FormatDecimals(format);
}

bool CZelOrderFEBtn::PriceValidAt(const std::string& price, int line) const {
    return PriceValid(m_strMarket, price, LineValue("CODE_IN", line));
}

bool CZelOrderFEBtn::CheckInputBeforeOrder(std::string& error) {
    if (!CheckLinesAndAccounts(error)) return false;
    if (m_strMarket != "S" && !TestValueHave(nullptr, "ORDSEC_IN", -4, 4, error)) return false;
    if (m_strMarket == "G" && !TestValueHave(nullptr, "MARKET_IN", -5, 5, error)) return false;
    if (!CheckQuantities(error)) return false;
    if (m_strMarket == "S" && !TestValueHave(nullptr, "ORDTYPE_IN", -9, 9, error)) return false;
    if (m_strMarket == "S" && !TestValueHave(nullptr, "ORDCOND_IN", -10, 10, error)) return false;
    if (!TestValueHave(nullptr, "PRICETYPE_IN", -11, 11, error)) return false;
    if (!CheckLimitPrices(error, false)) return false;
    if ((m_strMarket == "F" || m_strMarket == "O") && !TestValueHave(nullptr, "FUT_CALLPUT_IN", -13, 13, error))
        return false;
    if (m_strMarket == "O") {
        if (!TestValueHave(nullptr, "FUT_OCTTYPE_IN", -14, 14, error)) return false;
        if (!TestValueHave(nullptr, "FUT_MTTTYPE_IN", -15, 15, error)) return false;
        if (!TestValueHave(nullptr, "FUT_COMPOSIT_IN", -16, 16, error)) return false;
    }
    // An option bought at market asks first, unless the user's settings say not to (read now:
    // the button keeps no setting). Only an explicit OK agrees.
    error = ErrorText(0, 0);
    if (LoadSetting() == 0) return true;
    for (const long line : m_arrCheckedLines) {
        const int at = static_cast<int>(line);
        if (FindMarket(LineValue("CODE_IN", at)) != "O" || !LineValue("C_FUT_CODE_IN", at).empty() ||
            LineValue("BUYSELL_IN", at) != "B" || !IsMarketPriceAt(at))
            continue;
        return ShowNotice("Prompt.xml") > 0;
    }
    return true;
}

// The stock check of the order conditions: every line about to be sent against the order
// insurance conditions of its account. Rule numbers: 1 an exception list, 2 not on the include
// lists, 3 quantity, 4 amount, 6 market price, 7 financing, 8 hire, 9 buy price. The lists a
// button's conditions do not know (the overseas button has no sell lists) count as absent.
#include "OrderBtnBase.h"

#include "IZelFormVar.h"
#include "ZelCode/CodeTable.h"

#include <cstdlib>

namespace {

long LongOf(const std::string& text) {
    return std::strtol(text.c_str(), nullptr, 10);
}

double DoubleOf(const std::string& text) {
    return std::strtod(text.c_str(), nullptr);
}

} // namespace

int CZelOrderBase::SideLists(const COrdCondMap& map, const std::string& exceptPrefix, const std::string& includePrefix,
                             const std::string& suffix, const std::string& code, CategoryTest category) {
    if (CheckCode(map, exceptPrefix + "CODE" + suffix, code) == 1 ||
        category(map, exceptPrefix + "CATEGORY" + suffix, code) == 1)
        return 1;
    const int listedCode = CheckCode(map, includePrefix + "CODE" + suffix, code);
    const int listedCategory = category(map, includePrefix + "CATEGORY" + suffix, code);
    if ((listedCode == 0 && listedCategory != 1) || (listedCode == -1 && listedCategory == 0)) return 2;
    return 0;
}

int CZelOrderBase::CheckCondition() {
    if (!StockCheckRuns()) return 0;
    IZelFormVar* total = nullptr;
    if (IsManagedFormVar("TOTAMOUNT_AUTO", total) && total) total->RemoveAll();
    // The lines of this send only: records an earlier, longer order left are no part of it.
    const std::vector<std::string> lines = m_arrSendList;
    for (const std::string& key : lines) {
        const auto found = m_mapAskInfo.find(key);
        if (found == m_mapAskInfo.end() || found->second->m_strSendFlag != "1") continue;
        const int result = CheckCondition(std::atoi(key.c_str()), *found->second);
        if (result == kConditionFault) return result;
        if (result != 0 && SetConditionError(key, *found->second) == 0) return result;
    }
    return 0;
}

int CZelOrderBase::CheckCondition(int line, ZelAskInfo& record) {
    const COrdCondMap* map = GetCondition(record.m_strAccount);
    if (!map) {
        m_strTotBuyAmount.clear();
        m_strTotSellAmount.clear();
        m_strTotCashSellAmount.clear();
        return 0;
    }
    if (!map->GetFault().empty()) {
        ShowConditionFault(*map);
        return kConditionFault;
    }
    const std::string code = LineValue("CODE_IN", line);
    const std::string suffix = CCodeTable::IsOTC(code) == 1 ? "OTC" : "";
    const std::string side = LineValue("ORDSEC_IN", line);
    if (side == "01" || side == "02") {
        const std::string which = side == "01" ? "Buy" : "Sell";
        if (const int broken = SideLists(*map, "UserExcept" + which, "UserInclude" + which, suffix, code, CheckCategory))
            return broken;
    }
    const std::string orderType = LineValue("ORDTYPE_IN", line);
    // An odd lot counts shares; a board lot counts lots of a thousand shares.
    const bool oddLot = orderType == "2" || (m_kind.typeCIsOddLot && orderType == "C");
    const long quantity = LongOf(LineValue("QUANTITY_IN", line));
    const std::string quantityLimit = map->Value("UserLimitQuantity" + suffix);
    if (!quantityLimit.empty() && !oddLot && quantity > LongOf(quantityLimit)) return 3;
    const std::string amountLimit = map->Value("UserLimitAmount" + suffix);
    const double price = DoubleOf(LineValue("PRICE_IN", line));
    if (!amountLimit.empty() && !(m_kind.amountSkipsSide04 && side == "04")) {
        const double amount = price * double(quantity) * (oddLot ? 1 : 1000);
        if (amount > DoubleOf(amountLimit)) return 4;
    }

    IZelFormVar* total = nullptr;
    if (IsManagedFormVar("TOTAMOUNT_AUTO", total) && total) total->SetStr(map->Value("UserTotalAmount" + suffix), line);
    m_strTotBuyAmount = map->Value("UserTotalBuyAmount" + suffix);
    m_strTotSellAmount = map->Value("UserTotalSellAmount" + suffix);
    m_strTotCashSellAmount = map->Value("UserTotalCashSellAmount" + suffix);

    // A market-price, financing or hire order is refused by its code, its category or for all.
    auto excepted = [&](const std::string& prefix) {
        return CheckCode(*map, prefix + "CODE" + suffix, code) == 1 ||
               CheckCategory(*map, prefix + "CATEGORY" + suffix, code) == 1 || map->Value(prefix + "ALL" + suffix) == "1";
    };
    IZelFormVar* sides = nullptr;
    if (IsManagedFormVar("ORDSEC_IN", sides) && sides) {
        const bool marketLike = (side == "01" || side == "02") && IsMarketPriceAt(line);
        if (marketLike && excepted("UserExceptMarketPrc")) return 6;
    }
    const std::string condition = LineValue("ORDCOND_IN", line);
    if (condition == "3" && excepted("UserExceptFinancing")) return 7;
    if (condition == "4" && excepted("UserExceptHire")) return 8;
    const std::string priceLimit = map->Value("UserLimitMarketPrc" + suffix);
    if (!priceLimit.empty() && side == "01" && price > DoubleOf(priceLimit)) return 9;
    return 0;
}

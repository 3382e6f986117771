// The domestic button's condition checks: every line about to be sent against the order
// insurance conditions of its account. Rule numbers: 1 an exception list, 2 not on the include
// lists, 3 quantity, 4 amount, 5 and 6 market price, 7 financing, 8 hire, 9 buy price.
#include "ZelOrderBtn.h"

#include "IZelFormVar.h"
#include "OrdCondMap.h"
#include "ZelCode/CodeTable.h"

#include <cstdlib>

namespace {

constexpr int kConditionFault = -1;

long Long(const std::string& text) {
    return std::strtol(text.c_str(), nullptr, 10);
}

double Double(const std::string& text) {
    return std::strtod(text.c_str(), nullptr);
}

bool IsOddLot(const std::string& orderType) {
    return orderType == "2" || orderType == "C";
}

// The line may go unless its code or category is excepted (1), or include lists exist and
// neither holds it (2).
template <typename Category>
int SideLists(const COrdCondMap& map, const std::string& exceptPrefix, const std::string& includePrefix,
              const std::string& suffix, const std::string& code, Category category) {
    if (CZelOrderBase::CheckCode(map, exceptPrefix + "CODE" + suffix, code) == 1 ||
        category(map, exceptPrefix + "CATEGORY" + suffix, code) == 1)
        return 1;
    const int listedCode = CZelOrderBase::CheckCode(map, includePrefix + "CODE" + suffix, code);
    const int listedCategory = category(map, includePrefix + "CATEGORY" + suffix, code);
    if ((listedCode == 0 && listedCategory != 1) || (listedCode == -1 && listedCategory == 0)) return 2;
    return 0;
}

} // namespace

int CZelOrderBtn::CheckCondition() {
    if (m_strMarket != "S" || !m_nOrderCheck) return 0;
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

int CZelOrderBtn::CheckCondition(int line, ZelAskInfo& record) {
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
    const long quantity = Long(LineValue("QUANTITY_IN", line));
    const std::string quantityLimit = map->Value("UserLimitQuantity" + suffix);
    if (!quantityLimit.empty() && !IsOddLot(orderType) && quantity > Long(quantityLimit)) return 3;
    const std::string amountLimit = map->Value("UserLimitAmount" + suffix);
    const double price = Double(LineValue("PRICE_IN", line));
    if (!amountLimit.empty() && side != "04") {
        // A board-lot quantity counts lots of a thousand shares.
        const double amount = price * double(quantity) * (IsOddLot(orderType) ? 1 : 1000);
        if (amount > Double(amountLimit)) return 4;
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
        const std::string priceType = LineValue("PRICETYPE_IN", line);
        const bool marketLike = (side == "01" && priceType == "2") || (side == "02" && priceType == "3");
        if (marketLike && excepted("UserExceptMarketPrc")) return 6;
    }
    const std::string condition = LineValue("ORDCOND_IN", line);
    if (condition == "3" && excepted("UserExceptFinancing")) return 7;
    if (condition == "4" && excepted("UserExceptHire")) return 8;
    const std::string priceLimit = map->Value("UserLimitMarketPrc" + suffix);
    if (!priceLimit.empty() && side == "01" && price > Double(priceLimit)) return 9;
    return 0;
}

int CZelOrderBtn::CheckFOCondition() {
    if (m_strMarket == "S" || m_strMarket == "E") return 0;
    IZelFormVar* total = nullptr;
    if (IsManagedFormVar("TOTAMOUNT_AUTO", total) && total) total->RemoveAll();
    for (const std::string& key : m_arrSendList) {
        const auto found = m_mapAskInfo.find(key);
        if (found == m_mapAskInfo.end() || found->second->m_strSendFlag != "1") continue;
        if (const int result = CheckFOCondition(std::atoi(key.c_str()), *found->second)) return result;
    }
    return 0;
}

int CZelOrderBtn::CheckFOCondition(int line, ZelAskInfo& record) {
    if ((m_strMarket != "F" && m_strMarket != "O") || !m_nOrderCheck) return 0;
    const COrdCondMap* map = GetCondition(record.m_strAccount);
    if (!map) return 0;
    if (!map->GetFault().empty()) {
        ShowConditionFault(*map);
        return kConditionFault;
    }
    const std::string code = LineValue("CODE_IN", line);
    const bool option = FindMarket(code) == "O";
    // Options use the "OTC" forms of the conditions.
    const std::string suffix = option ? "OTC" : "";
    const auto category = option ? CheckOCategory : CheckFCategory;
    const std::string side = LineValue("ORDSEC_IN", line);
    // Both sides of a futures or options order answer to the buy lists.
    if (side == "01" || side == "02") {
        if (const int broken = SideLists(*map, "UserExceptBuy", "UserIncludeBuy", suffix, code, category))
            return broken;
    }
    const std::string quantityLimit = map->Value("UserLimitQuantity" + suffix);
    if (!quantityLimit.empty() && Long(LineValue("QUANTITY_IN", line)) > Long(quantityLimit)) return 3;
    IZelFormVar* total = nullptr;
    if (IsManagedFormVar("TOTAMOUNT_AUTO", total) && total) total->SetStr(map->Value("UserTotalAmount" + suffix), line);
    IZelFormVar* sides = nullptr;
    if (IsManagedFormVar("ORDSEC_IN", sides) && sides && (side == "01" || side == "02") &&
        LineValue("PRICETYPE_IN", line) == "MKT") {
        const std::string prefix = "UserExceptMarketPrc";
        if (CheckCode(*map, prefix + "CODE" + suffix, code) == 1 ||
            category(*map, prefix + "CATEGORY" + suffix, code) == 1 ||
            CheckCategory(*map, prefix + "CATEGORY" + suffix, code) == 1 || map->Value(prefix + "ALL" + suffix) == "1")
            return 5;
    }
    return 0;
}

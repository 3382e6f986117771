// The domestic button's futures and options check of the order conditions: every line about to
// be sent against the order insurance conditions of its account. Rule numbers: 1 an exception
// list, 2 not on the include lists, 3 quantity, 5 market price.
#include "ZelOrderBtn.h"

#include "IZelFormVar.h"
#include "OrdCondMap.h"
#include "ZelCode/CodeTable.h"

#include <cstdlib>

namespace {

long Long(const std::string& text) {
    return std::strtol(text.c_str(), nullptr, 10);
}

} // namespace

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
        IsMarketPriceAt(line)) {
        const std::string prefix = "UserExceptMarketPrc";
        if (CheckCode(*map, prefix + "CODE" + suffix, code) == 1 ||
            category(*map, prefix + "CATEGORY" + suffix, code) == 1 ||
            CheckCategory(*map, prefix + "CATEGORY" + suffix, code) == 1 || map->Value(prefix + "ALL" + suffix) == "1")
            return 5;
    }
    return 0;
}

#include "OrdCondMap.h"

#include <array>

namespace {

constexpr std::array<const char*, 25> kBaseNames = {
    "UserIncludeBuyCODE",          "UserIncludeBuyCATEGORY",      "UserIncludeSellCODE",
    "UserIncludeSellCATEGORY",     "UserExceptBuyCODE",           "UserExceptBuyCATEGORY",
    "UserExceptSellCODE",          "UserExceptSellCATEGORY",      "UserLimitQuantity",
    "UserLimitAmount",             "UserTotalAmount",             "UserTotalBuyAmount",
    "UserTotalSellAmount",         "UserTotalCashSellAmount",     "UserExceptMarketPrcCODE",
    "UserExceptMarketPrcCATEGORY", "UserExceptMarketPrcALL",      "UserExceptFinancingCODE",
    "UserExceptFinancingCATEGORY", "UserExceptFinancingALL",      "UserExceptHireCODE",
    "UserExceptHireCATEGORY",      "UserExceptHireALL",           "UserLimitMarketPrc",
    "UserSellLimitMarketPrc",
};

// The include-sell lists have no form of their own for over-the-counter stocks.
bool HasOtcForm(const std::string& name) {
    return name != "UserIncludeSellCODE" && name != "UserIncludeSellCATEGORY";
}

// The overseas orders answer to no sell list and keep no buy, sell or cash-sell total.
bool OverseasName(const std::string& name) {
    const bool sellList = name.starts_with("UserIncludeSell") || name.starts_with("UserExceptSell");
    const bool sideTotal = name.starts_with("UserTotal") && name != "UserTotalAmount";
    return !sellList && !sideTotal;
}

} // namespace

COrdCondMap::COrdCondMap(ENames names) {
    for (const char* base : kBaseNames) {
        if (names == ENames::Overseas && !OverseasName(base)) continue;
        m_mapCond[base];
        if (names == ENames::Overseas || HasOtcForm(base)) m_mapCond[std::string(base) + "OTC"];
    }
}

bool COrdCondMap::Add(const std::string& name, const std::string& value) {
    const auto found = m_mapCond.find(name);
    if (found == m_mapCond.end()) return false;
    found->second.insert(value);
    return true;
}

void COrdCondMap::Clear() {
    for (auto& [name, values] : m_mapCond)
        values.clear();
    m_strFault.clear();
}

const std::set<std::string>* COrdCondMap::Find(const std::string& name) const {
    const auto found = m_mapCond.find(name);
    return found == m_mapCond.end() ? nullptr : &found->second;
}

std::string COrdCondMap::Value(const std::string& name) const {
    const std::set<std::string>* values = Find(name);
    return values && !values->empty() ? *values->begin() : std::string();
}

#pragma once
// The order settings of a buy or sell line or of the system-trade graph, as the order events
// read them. The password is kept as the user typed it and is never logged.

#include "MorrChart/MorrChartApi.h"

#include <array>
#include <string>

class MORR_CHART_API CChartOrderInfo {
public:
    virtual ~CChartOrderInfo() = default;

    // The account key: account field 0 alone for a single account text, else fields 3, 4 and 5
    // with field 4 left-aligned in seven characters.
    std::string GetAccount() const;

    std::array<std::string, 18> m_arAccount; // one account record, its fields in order
    std::string m_strPassword;
    int m_nVolume = 0;
    int m_nApply = 0; // 0 test, 1 trade, 2 automatic
    int m_bSingleAccount = 0;
    // Per order kind: 0 buy signal, 1 exit of a buy, 2 sell signal, 3 exit of a sell.
    std::array<int, 4> m_arPriceType{0, 0, 0, 0};
    std::array<int, 4> m_arOctType{1, 2, 1, 2};
    // What a system-trade graph reads besides the order fields.
    std::string m_strMarket; // market letter of the chart's symbol
    int m_nPosType = 0;      // 0 all positions, 1 buy side only, 2 sell side only
    int m_nTimeType = 0;     // 0 on touch (the forming bar), 1 at the next bar
};

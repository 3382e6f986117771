#pragma once
// "ZelOptionGreekNowCtrl": value, sensitivities, implied volatility, premium and expiry profit of
// each leg at the current price, one row per leg (CALCGREEK), and the 95 % range of the
// underlying a number of days ahead (CALCMINMAX).

#include "OptionCtrlFrame.h"

class CZelOptionGreekNowCtrl : public CZelOptionCtrlFrame {
public:
    static CDefaultMap& ClassDefaults();

    CZelOptionGreekNowCtrl();

    void CalcGreek(const std::string& method, const std::string& argument);
    // argument: the number of days, as text.
    void CalcMinMax(const std::string& method, const std::string& argument);
};

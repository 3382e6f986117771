#pragma once
// "ZelOptionCtrl": the multi-leg calculator. CALCGREEK samples the ticked legs over the 95 %
// range of the underlying (or once over the user's axis after SETUSERINTERVAL) into value,
// sensitivity and profit curves with their summaries; CALCPROFIT gives the expiry profit alone.

#include "OptionCtrlFrame.h"

class CZelOptionGreekCtrl : public CZelOptionCtrlFrame {
public:
    static CDefaultMap& ClassDefaults();

    CZelOptionGreekCtrl();

    void CalcGreek(const std::string& method, const std::string& argument);
    void CalcProfit(const std::string& method, const std::string& argument);
    void SetUserInterval(const std::string& method, const std::string& argument);

private:
    int m_nUserInterval = 0;
};

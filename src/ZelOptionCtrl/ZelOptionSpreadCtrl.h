#pragma once
// "ZelOptionSpreadCtrl": two-leg vertical spreads over a table of option series. CALCSPREAD pairs
// each row with the row TERM further down, buys and sells by TYPE (bull or bear) and CALLPUT, and
// writes one row per pair: the legs, worst and best outcome, break-even, spread price, the price
// of closing the pair and the profit rate, in the screen's integer units.

#include "OptionCtrlFrame.h"

class CZelOptionSpreadCtrl : public CZelOptionCtrlFrame {
public:
    static CDefaultMap& ClassDefaults();

    CZelOptionSpreadCtrl();

    int getCallPut(const std::string&) const { return m_nCallPut; }
    void setCallPut(const std::string&, int value) { m_nCallPut = value; }
    int getType(const std::string&) const { return m_nSpreadType; }
    void setType(const std::string&, int value) { m_nSpreadType = value; }
    int getTerm(const std::string&) const { return m_nTerm; }
    void setTerm(const std::string&, int value) { m_nTerm = value; }

    void CalcSpread(const std::string& method, const std::string& argument);

private:
    int m_nCallPut = 0;    // 0 call, 1 put
    int m_nSpreadType = 0; // 0 bull, 1 bear
    int m_nTerm = 1;       // rows between the two legs
};

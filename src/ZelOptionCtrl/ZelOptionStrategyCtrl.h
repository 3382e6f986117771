#pragma once
// "ZelOptionStrategyCtrl": turns the strategies of "OptionStrategy.xml" into order legs. For each
// number CALCSTRATEGY is given it resolves the strategy's templates against the base month, the
// at-the-money strike and the strike step on the screen and writes codes, markets, kinds, sides
// and quantities; the first number replaces the outputs, the others append.

#include "OptionCtrlFrame.h"
#include "OptionStrategyFile.h"

#include <vector>

class CZelOptionStrategyCtrl : public CZelOptionCtrlFrame {
public:
    static CDefaultMap& ClassDefaults();

    CZelOptionStrategyCtrl();

    std::string getOptionHead(const std::string&) const { return m_strOptionHead; }
    void setOptionHead(const std::string&, const std::string& value) { m_strOptionHead = value; }
    std::string getFutureHead(const std::string&) const { return m_strFutureHead; }
    void setFutureHead(const std::string&, const std::string& value) { m_strFutureHead = value; }

    // argument: strategy numbers separated by commas.
    void CalcStrategy(const std::string& method, const std::string& argument);

private:
    void CalcOneStrategy(int number, bool append);
    // Month letter and last year digit of a leg TIME months after the base month: A to L for
    // futures and calls, M to X for puts.
    std::string MonthCode(int cp, int time) const;

    std::string m_strOptionHead;
    std::string m_strFutureHead;
    int m_nBaseMonth = 0; // year * 100 + month
    int m_nAtmPrice = 0;
    int m_nPriceGap = 0;
    std::vector<OptionStrategyList> m_strategies;
};

#include "OptionLegs.h"

#include "IZelFormVar.h"

std::vector<std::unique_ptr<COneOption>> ReadLegs(const SLegInputs& in, double& lastRemain) {
    std::vector<std::unique_ptr<COneOption>> legs;
    const int rows = in.code->GetSize();
    for (int i = 0; i < rows; ++i) {
        if (in.check->GetLong(i) == 0) continue;
        auto leg = std::make_unique<COneOption>();
        leg->SetDayBase(in.dayBase);
        leg->m_strCode = in.code->GetStr(i);
        leg->m_nBuySell = in.buySell->GetLong(i);
        leg->m_nQuantity = in.qty->GetLong(i);
        leg->m_param.m_nKind = in.codeType->GetLong(i);
        lastRemain = in.remain->GetDouble(i);
        // Prices come in thousandths and the strike as it is; 0.4 day is added to the days
        // left, as the screens have always counted them.
        leg->Set(in.spot, in.strikePrice->GetDouble(i), in.rate, in.yield, in.sigma,
                 (lastRemain + 0.4) / in.dayBase, in.curPrice->GetDouble(i) / 1000, leg->m_strCode);
        legs.push_back(std::move(leg));
    }
    return legs;
}

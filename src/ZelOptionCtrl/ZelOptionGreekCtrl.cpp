#include "ZelOptionGreekCtrl.h"

#include "OptionLegs.h"

#include "IZelFormVar.h"
#include "ZelOptionCtrl/model/CurveSummary.h"
#include "ZelOptionCtrl/model/OptionList.h"

#include <algorithm>
#include <cmath>

CDefaultMap& CZelOptionGreekCtrl::ClassDefaults() {
    static CDefaultMap defaults;
    return defaults;
}

CZelOptionGreekCtrl::CZelOptionGreekCtrl()
    : CZelOptionCtrlFrame("ZelOptionCtrl", "MultiOptionGreek", ClassDefaults()) {
    using C = CZelOptionGreekCtrl;
    AddFormVarProperties({"IN_BASESPOT",    "IN_CDRATE",        "IN_HIST_IMP",    "IN_MU",
                          "IN_YIELDRATE",   "IN_MIN",           "IN_MAX",         "OLI_CHECK",
                          "OLI_CODE",       "OLI_CODETYPE",     "OLI_BUYSELL",    "OLI_QTY",
                          "OLI_CUR_PRICE",  "OLI_STRIKE_PRICE", "OLI_REMAIN",     "OLI_DT",
                          "OUT_THEO_PRICE", "OUT_DELTA",        "OUT_GAMMA",      "OUT_THETA",
                          "OUT_VEGA",       "OUT_RHO",          "OUT_PROFIT",     "OUT_THEO_PROFIT",
                          "OUT_X_AXIS",     "OUTS_EVENPOS",     "OUTS_MAXVAL",    "OUTS_MINVAL",
                          "OUTS_MAXPOS",    "OUTS_MINPOS",      "OUTS_PROFITSUM", "OUTS_PROFITPROB"});
    AddProperty(m_mapProperty, PT_METHOD, "CALCGREEK", nullptr, &C::CalcGreek, AS_NONE, "CalcGreek()");
    AddProperty(m_mapProperty, PT_METHOD, "CALCPROFIT", nullptr, &C::CalcProfit, AS_NONE, "CalcProfit()");
    AddProperty(m_mapProperty, PT_METHOD, "SETUSERINTERVAL", nullptr, &C::SetUserInterval, AS_NONE,
                "SetUserInterval()");
}

namespace {

// The four extremes, each binding looked up just before its write.
template <class Bind> bool WriteExtremes(const Bind& bind, const COptionList& list, const SExtremes& found) {
    const double values[] = {found.dMax, found.dMin, list.X[static_cast<size_t>(found.nMaxIndex)],
                             list.X[static_cast<size_t>(found.nMinIndex)]};
    const char* names[] = {"OUTS_MAXVAL", "OUTS_MINVAL", "OUTS_MAXPOS", "OUTS_MINPOS"};
    for (size_t k = 0; k < std::size(names); ++k) {
        IZelFormVar* out;
        if (!bind(names[k], out)) return false;
        out->SetSize(1);
        out->SetDouble(values[k], 0);
    }
    return true;
}

// The position over the 95 % range of the underlying at the last leg's expiry.
void OnRange(COptionList& list, const std::vector<std::unique_ptr<COneOption>>& legs, const SLegInputs& in,
             double mu, double lastRemain) {
    for (const auto& leg : legs)
        list.AddLeg(leg.get());
    list.m_dS = in.spot;
    list.m_dSigma = in.sigma;
    list.m_dMu = mu;
    list.m_dT = (lastRemain + 0.4) / in.dayBase;
    list.CalcRange();
}

} // namespace

void CZelOptionGreekCtrl::CalcGreek(const std::string&, const std::string&) {
    IZelFormVar *spot, *rate, *sigma, *mu, *yield, *min, *max, *dt;
    SLegInputs legs{};
    IZelFormVar *theo, *delta, *gamma, *theta, *vega, *rho, *profit, *theoProfit, *axis;
    if (!Bind({{"IN_BASESPOT", &spot},
               {"IN_CDRATE", &rate},
               {"IN_HIST_IMP", &sigma},
               {"IN_MU", &mu},
               {"IN_YIELDRATE", &yield},
               {"IN_MIN", &min},
               {"IN_MAX", &max},
               {"OLI_DT", &dt, false},
               {"OLI_CHECK", &legs.check},
               {"OLI_CODE", &legs.code},
               {"OLI_CODETYPE", &legs.codeType},
               {"OLI_BUYSELL", &legs.buySell},
               {"OLI_QTY", &legs.qty},
               {"OLI_CUR_PRICE", &legs.curPrice},
               {"OLI_STRIKE_PRICE", &legs.strikePrice},
               {"OLI_REMAIN", &legs.remain},
               {"OUT_THEO_PRICE", &theo},
               {"OUT_DELTA", &delta},
               {"OUT_GAMMA", &gamma},
               {"OUT_THETA", &theta},
               {"OUT_VEGA", &vega},
               {"OUT_RHO", &rho},
               {"OUT_PROFIT", &profit},
               {"OUT_THEO_PROFIT", &theoProfit},
               {"OUT_X_AXIS", &axis}}))
        return;
    legs.dayBase = DayBase(dt);
    IZelFormVar* curves[] = {axis, theo, delta, gamma, theta, vega, rho, profit, theoProfit};
    for (IZelFormVar* curve : curves)
        curve->RemoveAll();

    // Screen units: the spot in hundredths, rate, volatility and growth in millionths.
    const double spot0 = spot->GetLong(0), rate0 = rate->GetDouble(0), sigma0 = sigma->GetDouble(0),
                 mu0 = mu->GetDouble(0), yield0 = yield->GetDouble(0), min0 = min->GetDouble(0),
                 max0 = max->GetDouble(0);
    legs.spot = spot0 / 100;
    legs.rate = rate0 / 1000000;
    legs.yield = yield0;
    legs.sigma = sigma0 / 1000000;
    double lastRemain = 0;
    const auto owned = ReadLegs(legs, lastRemain);
    if (owned.empty()) return; // the summaries keep what they showed

    COptionList list;
    OnRange(list, owned, legs, mu0 / 1000000, lastRemain);
    if (m_nUserInterval != 0) {
        // The user's axis with about as many points as the 95 % range has at step 5, never a
        // finer step than 5.
        const int points = list.PointCount();
        const double step = points > 0 ? std::trunc((max0 - min0) / points) : 5.0;
        list.SetAxis(min0, max0, std::max(5.0, step));
        m_nUserInterval = 0;
    }
    list.BuildGreekCurves();
    list.BuildProfitCurve();
    const int count = static_cast<int>(list.X.size());
    // From the highest index down, so that each variable grows once.
    const std::vector<double>* values[] = {&list.X,    &list.THEO, &list.DELTA,  &list.GAMMA,     &list.THETA,
                                           &list.VEGA, &list.RHO,  &list.PROFIT, &list.THEOPROFIT};
    for (int i = count - 1; i >= 0; --i)
        for (size_t c = 0; c < std::size(curves); ++c)
            curves[c]->SetDouble((*values[c])[static_cast<size_t>(i)], i);
    const SProfitIntegral integral = IntegrateProfit(list.X, list.PROFIT, list.m_dMean, list.m_dSd);
    if (count == 0) return;

    const SExtremes extremes = FindExtremes(list.X, list.PROFIT);
    const SBreakEvens breakEvens = FindBreakEvens(list.X, list.PROFIT, 2);
    const auto bind = [this](const char* name, IZelFormVar*& var) { return Bind(name, var); };
    IZelFormVar* out;
    if (!bind("OUTS_EVENPOS", out)) return;
    out->SetSize(2);
    for (int k = 0; k < breakEvens.nCount; ++k)
        out->SetDouble(breakEvens.dPrice[k], k); // an entry without a crossing keeps its value
    if (!WriteExtremes(bind, list, extremes)) return;
    // The probability goes to OUTS_PROFITSUM and the expected profit to OUTS_PROFITPROB, not the
    // other way round: the screens read them so.
    if (!bind("OUTS_PROFITSUM", out)) return;
    out->SetSize(1);
    out->SetDouble(integral.dProbability * 100, 0);
    if (!bind("OUTS_PROFITPROB", out)) return;
    out->SetSize(1);
    out->SetDouble(integral.dExpected, 0);
}

void CZelOptionGreekCtrl::CalcProfit(const std::string&, const std::string&) {
    // IN_MIN and IN_MAX must be bound although the expiry profit always uses the 95 % range.
    IZelFormVar *min, *max, *spot, *sigma, *mu, *dt, *profit, *axis;
    SLegInputs legs{};
    if (!Bind({{"IN_MIN", &min},
               {"IN_MAX", &max},
               {"IN_BASESPOT", &spot},
               {"IN_HIST_IMP", &sigma},
               {"IN_MU", &mu},
               {"OLI_DT", &dt, false},
               {"OLI_CHECK", &legs.check},
               {"OLI_CODE", &legs.code},
               {"OLI_CODETYPE", &legs.codeType},
               {"OLI_BUYSELL", &legs.buySell},
               {"OLI_QTY", &legs.qty},
               {"OLI_STRIKE_PRICE", &legs.strikePrice},
               {"OLI_CUR_PRICE", &legs.curPrice},
               {"OLI_REMAIN", &legs.remain},
               {"OUT_PROFIT", &profit},
               {"OUT_X_AXIS", &axis}}))
        return;
    legs.dayBase = DayBase(dt);
    profit->RemoveAll();
    axis->RemoveAll();
    const double spot0 = spot->GetLong(0), sigma0 = sigma->GetDouble(0), mu0 = mu->GetDouble(0);
    legs.spot = spot0 / 100;
    legs.sigma = sigma0 / 1000000; // rate and yield stay 0: the payoff at expiry needs neither
    double lastRemain = 0;
    const auto owned = ReadLegs(legs, lastRemain);
    if (owned.empty()) return;

    COptionList list;
    OnRange(list, owned, legs, mu0 / 1000000, lastRemain);
    list.BuildProfitCurve();
    const int count = static_cast<int>(list.X.size());
    axis->SetSize(count);
    profit->SetSize(count);
    for (int i = 0; i < count; ++i) {
        axis->SetDouble(list.X[static_cast<size_t>(i)], i);
        profit->SetDouble(list.PROFIT[static_cast<size_t>(i)], i);
    }
    if (count == 0) return;

    const SExtremes extremes = FindExtremes(list.X, list.PROFIT);
    const SBreakEvens breakEven = FindBreakEvens(list.X, list.PROFIT, 1);
    const auto bind = [this](const char* name, IZelFormVar*& var) { return Bind(name, var); };
    IZelFormVar* out;
    if (!bind("OUTS_EVENPOS", out)) return;
    out->SetSize(1);
    if (breakEven.nCount > 0) out->SetDouble(breakEven.dPrice[0], 0);
    WriteExtremes(bind, list, extremes);
}

void CZelOptionGreekCtrl::SetUserInterval(const std::string&, const std::string&) {
    m_nUserInterval = 1;
}

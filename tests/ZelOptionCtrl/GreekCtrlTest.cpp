// The multi-leg calculator "ZelOptionCtrl" through the registry: curves that match the position
// built directly, summaries that match the curve summaries of the written curves, the user axis
// used once, CALCPROFIT's narrower outputs, and the missing-binding box.
#include "OptionControlFixture.h"

#include "ZelOptionCtrl/model/CurveSummary.h"
#include "ZelOptionCtrl/model/OneOption.h"
#include "ZelOptionCtrl/model/OptionList.h"

#include <cmath>

namespace {

const char* const kCurves[] = {"OUT_X_AXIS", "OUT_THEO_PRICE", "OUT_DELTA",  "OUT_GAMMA",      "OUT_THETA",
                               "OUT_VEGA",   "OUT_RHO",        "OUT_PROFIT", "OUT_THEO_PROFIT"};
const char* const kSummaries[] = {"OUTS_EVENPOS", "OUTS_MAXVAL",    "OUTS_MINVAL",    "OUTS_MAXPOS",
                                  "OUTS_MINPOS",  "OUTS_PROFITSUM", "OUTS_PROFITPROB"};

void ExpectClose(const std::vector<double>& got, const std::vector<double>& want, const char* what) {
    ASSERT_EQ(got.size(), want.size()) << what;
    for (size_t i = 0; i < got.size(); ++i)
        EXPECT_NEAR(got[i], want[i], 1e-9 * (1 + std::fabs(want[i]))) << what << " at " << i;
}

} // namespace

class GreekCtrl : public OptionControlTest {
protected:
    void SetUp() override {
        OptionControlTest::SetUp();
        control = Make("ZelOptionCtrl");
        ASSERT_NE(control, nullptr);
        // Index 17000.00, rate 1.5 %, volatility 18 %, no growth; a bought call at 17000 for
        // 120 points and a sold put at 16800 for 80, both 29.6 days out.
        Longs("IN_BASESPOT", {1700000});
        Doubles("IN_CDRATE", {15000});
        Doubles("IN_HIST_IMP", {180000});
        Doubles("IN_MU", {0});
        Doubles("IN_YIELDRATE", {0});
        Doubles("IN_MIN", {16000});
        Doubles("IN_MAX", {18000});
        check = Longs("OLI_CHECK", {1, 1});
        Texts("OLI_CODE", {"TXO17000L4", "TXO16800X4"});
        Longs("OLI_CODETYPE", {OPTION_CALL, OPTION_PUT});
        Longs("OLI_BUYSELL", {1, 2});
        Longs("OLI_QTY", {1, 1});
        Doubles("OLI_CUR_PRICE", {120000, 80000});
        Doubles("OLI_STRIKE_PRICE", {17000, 16800});
        Doubles("OLI_REMAIN", {29.6, 29.6});
        for (const char* name : kCurves)
            Var(name, 3);
        for (const char* name : kSummaries)
            Var(name, 3);
        BindAll(control, {"IN_BASESPOT", "IN_CDRATE", "IN_HIST_IMP", "IN_MU", "IN_YIELDRATE", "IN_MIN",
                          "IN_MAX", "OLI_CHECK", "OLI_CODE", "OLI_CODETYPE", "OLI_BUYSELL", "OLI_QTY",
                          "OLI_CUR_PRICE", "OLI_STRIKE_PRICE", "OLI_REMAIN"});
        for (const char* name : kCurves)
            BindAll(control, {name});
        for (const char* name : kSummaries)
            BindAll(control, {name});
    }

    IZelFormVar* Out(const std::string& name) { return m_form.vars.at("OPT." + name); }

    // The same position built directly in model units, 30 days over a year of dayBase days.
    struct SReference {
        COneOption call, put;
        COptionList list;
    };
    static void Reference(SReference& ref, int dayBase, double r) {
        const double T = 30.0 / dayBase;
        ref.call.m_param.m_nKind = OPTION_CALL;
        ref.call.m_nBuySell = 1;
        ref.call.m_nQuantity = 1;
        ref.call.SetDayBase(dayBase);
        ref.call.Set(17000, 17000, r, 0, 0.18, T, 120, "TXO17000L4");
        ref.put.m_param.m_nKind = OPTION_PUT;
        ref.put.m_nBuySell = 2;
        ref.put.m_nQuantity = 1;
        ref.put.SetDayBase(dayBase);
        ref.put.Set(17000, 16800, r, 0, 0.18, T, 80, "TXO16800X4");
        ref.list.AddLeg(&ref.call);
        ref.list.AddLeg(&ref.put);
        ref.list.m_dS = 17000;
        ref.list.m_dSigma = 0.18;
        ref.list.m_dT = T;
        ref.list.CalcRange();
    }

    IZelControl* control = nullptr;
    IZelFormVar* check = nullptr;
};

TEST_F(GreekCtrl, CurvesAreThePositionsAndSummariesTheirOwn) {
    ASSERT_TRUE(control->ExecProp("CALCGREEK", ""));
    EXPECT_TRUE(m_prompts.prompts.empty());
    // OLI_DT unbound: 360 days a year, and 29.6 days count as 30.
    SReference ref;
    Reference(ref, 360, 0.015);
    ref.list.BuildGreekCurves();
    ref.list.BuildProfitCurve();
    ASSERT_GT(ref.list.X.size(), 50u);
    ExpectClose(Values(Out("OUT_X_AXIS")), ref.list.X, "axis");
    ExpectClose(Values(Out("OUT_THEO_PRICE")), ref.list.THEO, "value");
    ExpectClose(Values(Out("OUT_DELTA")), ref.list.DELTA, "delta");
    ExpectClose(Values(Out("OUT_GAMMA")), ref.list.GAMMA, "gamma");
    ExpectClose(Values(Out("OUT_THETA")), ref.list.THETA, "theta");
    ExpectClose(Values(Out("OUT_VEGA")), ref.list.VEGA, "vega");
    ExpectClose(Values(Out("OUT_RHO")), ref.list.RHO, "rho");
    ExpectClose(Values(Out("OUT_PROFIT")), ref.list.PROFIT, "profit");
    ExpectClose(Values(Out("OUT_THEO_PROFIT")), ref.list.THEOPROFIT, "theoretical profit");

    const std::vector<double> x = Values(Out("OUT_X_AXIS")), profit = Values(Out("OUT_PROFIT"));
    const SExtremes extremes = FindExtremes(x, profit);
    const SBreakEvens breakEvens = FindBreakEvens(x, profit, 2);
    const SProfitIntegral integral = IntegrateProfit(x, profit, ref.list.m_dMean, ref.list.m_dSd);
    // A bull position: one crossing, at the call's strike plus the net premium of 40.
    ASSERT_EQ(breakEvens.nCount, 1);
    EXPECT_EQ(Out("OUTS_EVENPOS")->GetSize(), 2);
    EXPECT_EQ(Out("OUTS_EVENPOS")->GetDouble(0), breakEvens.dPrice[0]);
    EXPECT_NEAR(breakEvens.dPrice[0], 17040, 1e-6);
    EXPECT_EQ(Values(Out("OUTS_MAXVAL")), std::vector<double>{extremes.dMax});
    EXPECT_EQ(Values(Out("OUTS_MINVAL")), std::vector<double>{extremes.dMin});
    EXPECT_EQ(Values(Out("OUTS_MAXPOS")), std::vector<double>{x[static_cast<size_t>(extremes.nMaxIndex)]});
    EXPECT_EQ(Values(Out("OUTS_MINPOS")), std::vector<double>{x[static_cast<size_t>(extremes.nMinIndex)]});
    // The probability in percent to OUTS_PROFITSUM, the expected profit to OUTS_PROFITPROB.
    EXPECT_NEAR(Out("OUTS_PROFITSUM")->GetDouble(0), integral.dProbability * 100, 1e-9);
    EXPECT_NEAR(Out("OUTS_PROFITPROB")->GetDouble(0), integral.dExpected, 1e-9);
    EXPECT_GT(integral.dProbability, 0.3);
    EXPECT_LT(integral.dProbability, 0.95);
}

TEST_F(GreekCtrl, DaysPerYearFromOliDt) {
    Longs("OLI_DT", {365});
    BindAll(control, {"OLI_DT"});
    control->ExecProp("CALCGREEK", "");
    SReference ref;
    Reference(ref, 365, 0.015);
    ref.list.BuildGreekCurves();
    ExpectClose(Values(Out("OUT_THETA")), ref.list.THETA, "theta");
}

TEST_F(GreekCtrl, NoTickedLegEmptiesTheCurvesOnly) {
    control->ExecProp("CALCGREEK", "");
    const double maxBefore = Out("OUTS_MAXVAL")->GetDouble(0);
    check->SetLong(0, 0);
    check->SetLong(0, 1);
    control->ExecProp("CALCGREEK", "");
    for (const char* name : kCurves)
        EXPECT_EQ(Out(name)->GetSize(), 0) << name;
    EXPECT_EQ(Out("OUTS_MAXVAL")->GetDouble(0), maxBefore);
    EXPECT_EQ(Out("OUTS_EVENPOS")->GetSize(), 2);
    EXPECT_TRUE(m_prompts.prompts.empty());
}

TEST_F(GreekCtrl, UserIntervalServesOneCall) {
    control->ExecProp("CALCGREEK", "");
    const std::vector<double> rangeAxis = Values(Out("OUT_X_AXIS"));
    control->ExecProp("SETUSERINTERVAL", "");
    control->ExecProp("CALCGREEK", "");
    const std::vector<double> userAxis = Values(Out("OUT_X_AXIS"));
    ASSERT_GE(userAxis.size(), 2u);
    EXPECT_EQ(userAxis.front(), 18000);
    EXPECT_EQ(userAxis.back(), 16000);
    // About as many points as the range has at step 5: the step is 2000 / points, at least 5.
    const double step = std::max(5.0, std::trunc(2000.0 / static_cast<double>(rangeAxis.size())));
    EXPECT_EQ(userAxis[userAxis.size() - 2] - userAxis.back(), step);
    control->ExecProp("CALCGREEK", "");
    EXPECT_EQ(Values(Out("OUT_X_AXIS")), rangeAxis);
}

TEST_F(GreekCtrl, ProfitAloneLeavesProbabilityAndExpectationAlone) {
    for (const char* name : {"OUTS_PROFITSUM", "OUTS_PROFITPROB"})
        Out(name)->SetDouble(7, 0);
    // A long straddle: two crossings, of which CALCPROFIT reports the first.
    m_form.vars.at("OPT.OLI_BUYSELL")->SetLong(1, 1);
    m_form.vars.at("OPT.OLI_STRIKE_PRICE")->SetDouble(17000, 1);
    // IN_CDRATE is no input of CALCPROFIT: unbound, it is not missed.
    control->SetPropA("IN_CDRATE", "");
    ASSERT_TRUE(control->ExecProp("CALCPROFIT", ""));
    EXPECT_TRUE(m_prompts.prompts.empty());
    EXPECT_EQ(Out("OUTS_PROFITSUM")->GetDouble(0), 7);
    EXPECT_EQ(Out("OUTS_PROFITPROB")->GetDouble(0), 7);
    const std::vector<double> x = Values(Out("OUT_X_AXIS")), profit = Values(Out("OUT_PROFIT"));
    ASSERT_FALSE(x.empty());
    for (size_t i = 0; i < x.size(); ++i)
        EXPECT_DOUBLE_EQ(profit[i], std::fabs(x[i] - 17000) - 200) << x[i];
    const SBreakEvens both = FindBreakEvens(x, profit, 2);
    ASSERT_EQ(both.nCount, 2);
    EXPECT_EQ(Values(Out("OUTS_EVENPOS")), std::vector<double>{both.dPrice[0]});
    EXPECT_NEAR(both.dPrice[0], 17200, 1e-9);
    EXPECT_EQ(Out("OUTS_MINVAL")->GetDouble(0), FindExtremes(x, profit).dMin);
    EXPECT_GE(Out("OUTS_MINVAL")->GetDouble(0), -200); // the grid point nearest the strikes
    EXPECT_LT(Out("OUTS_MINVAL")->GetDouble(0), -195);
}

TEST_F(GreekCtrl, MissingBindingStopsWithTheBox) {
    std::string bound;
    ASSERT_TRUE(control->GetPropA("IN_MU", bound));
    EXPECT_EQ(bound, "OPT.IN_MU");
    control->SetPropA("IN_MU", "OPT.NO_SUCH_VARIABLE"); // an unknown name keeps the binding
    control->GetPropA("IN_MU", bound);
    EXPECT_EQ(bound, "OPT.IN_MU");

    Out("OUT_DELTA")->SetDouble(1, 0);
    control->SetPropA("IN_MU", ""); // unbinds
    control->GetPropA("IN_MU", bound);
    EXPECT_EQ(bound, "");
    control->ExecProp("CALCGREEK", "");
    EXPECT_EQ(PromptTexts(), std::vector<std::string>{"[IN_MU] formvar not exist!"});
    EXPECT_EQ(Out("OUT_DELTA")->GetSize(), 1); // stopped before anything was emptied

    // A summary binding missing: the curves and the summaries before it are written.
    m_prompts.prompts.clear();
    BindAll(control, {"IN_MU"});
    control->SetPropA("OUTS_MINPOS", "");
    Out("OUTS_PROFITSUM")->SetDouble(7, 0);
    control->ExecProp("CALCGREEK", "");
    EXPECT_EQ(PromptTexts(), std::vector<std::string>{"[OUTS_MINPOS] formvar not exist!"});
    EXPECT_GT(Out("OUT_DELTA")->GetSize(), 1);
    EXPECT_EQ(Out("OUTS_MAXPOS")->GetSize(), 1);
    EXPECT_EQ(Out("OUTS_PROFITSUM")->GetDouble(0), 7);
}

// The position: the price grid (descending, the top price twice on a whole number of steps, empty
// for a reversed axis), the 95 % range, and curves that are the signed sums of their legs.
#include "ZelOptionCtrl/model/OptionList.h"
#include "ZelOptionCtrl/model/OneOption.h"
#include "ZelOptionCtrl/model/OptionModel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

std::unique_ptr<COneOption> Leg(int kind, int buySell, int quantity, double K, double price) {
    auto leg = std::make_unique<COneOption>();
    leg->m_param.m_nKind = kind;
    leg->m_nBuySell = buySell;
    leg->m_nQuantity = quantity;
    leg->SetDayBase(360);
    leg->Set(100, K, 0.015, 0, 0.25, 30.4 / 360, price, "TXO");
    return leg;
}

} // namespace

TEST(OptionList, GridDescendsWithTheTopClipped) {
    const struct {
        double min, max, step;
        int count;
        std::vector<double> grid;
    } cases[] = {
        {0, 100, 10, 12, {100, 100, 90, 80, 70, 60, 50, 40, 30, 20, 10, 0}}, // a whole number of steps
        {0, 95, 10, 11, {95, 90, 80, 70, 60, 50, 40, 30, 20, 10, 0}},
        {16000, 16012, 5, 4, {16012, 16010, 16005, 16000}},
        {100, 95, 10, 1, {95}}, // reversed by less than a step: one point, the top
        {100, 50, 5, -8, {}},   // reversed: empty
    };
    auto leg = Leg(OPTION_CALL, 1, 1, 50, 3);
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.min << " to " << c.max << " step " << c.step);
        COptionList list;
        list.AddLeg(leg.get());
        list.SetAxis(c.min, c.max, c.step);
        list.BuildProfitCurve();
        EXPECT_EQ(list.X, c.grid);
        EXPECT_EQ(list.PROFIT.size(), c.grid.size());
        list.BuildGreekCurves();
        EXPECT_EQ(list.X, c.grid);
        for (const auto* curve :
             {&list.THEOPROFIT, &list.THEO, &list.DELTA, &list.GAMMA, &list.THETA, &list.VEGA, &list.RHO})
            EXPECT_EQ(curve->size(), c.grid.size());
        EXPECT_EQ(list.PointCount(), c.count);
    }
}

TEST(OptionList, RangeIsTheLognormalNinetyFivePercent) {
    COptionList list;
    list.m_dS = 17000;
    list.m_dSigma = 0.18;
    list.m_dMu = 0.02;
    list.m_dT = 30.4 / 360;
    list.CalcRange();
    double lower, upper, mean, sd;
    LogNormalRange95(17000, 0.18, 0.02, 30.4 / 360, &lower, &upper, &mean, &sd);
    EXPECT_EQ(list.m_dAxisMin, lower);
    EXPECT_EQ(list.m_dAxisMax, upper);
    EXPECT_EQ(list.m_dLower, lower);
    EXPECT_EQ(list.m_dUpper, upper);
    EXPECT_EQ(list.m_dMean, mean);
    EXPECT_EQ(list.m_dSd, sd);
    EXPECT_EQ(list.m_dAxisStep, 5.0);
    EXPECT_EQ(list.PointCount(), static_cast<int>((upper - lower) / 5.0 + 2.0));
}

// A bought call of 2, a sold put and a sold futures leg: every curve point is the signed sum of
// the legs valued alone at that price; a sold first leg enters negated.
TEST(OptionList, CurvesAreSignedSumsOfTheLegs) {
    auto call = Leg(OPTION_CALL, 1, 2, 100, 3.2);
    auto put = Leg(OPTION_PUT, 2, 1, 95, 1.1);
    auto futures = Leg(OPTION_FUTURES, 2, 1, 0, 101);
    futures->m_param.m_strCode = "MXFL4";
    for (bool sellFirst : {false, true}) {
        SCOPED_TRACE(sellFirst ? "sold leg first" : "bought leg first");
        COptionList list;
        if (sellFirst) list.AddLeg(put.get());
        list.AddLeg(call.get());
        if (!sellFirst) list.AddLeg(put.get());
        list.AddLeg(futures.get());
        list.SetAxis(80, 120, 5);
        list.BuildGreekCurves();
        list.BuildProfitCurve();
        ASSERT_EQ(list.X.size(), 10u);
        EXPECT_EQ(call->m_param.m_dS, 120); // every leg ends at the top price
        for (size_t i = 0; i < list.X.size(); ++i) {
            const double x = list.X[i];
            double want[7] = {};
            double profit = 0;
            for (COneOption* leg : {call.get(), put.get(), futures.get()}) {
                COneOption alone = *leg;
                alone.m_param.m_dS = x;
                alone.Evaluate();
                const OptionParam& p = alone.m_param;
                const double sign = leg->m_nBuySell == 1 ? 1 : -1, q = leg->m_nQuantity;
                const double values[7] = {(p.m_dTheo - p.m_dPrice) * q,
                                          p.m_dTheo * q,
                                          p.m_dDelta * q,
                                          p.m_dGamma * q,
                                          p.m_dTheta * q,
                                          p.m_dVega * q,
                                          p.m_dRho * q};
                for (int c = 0; c < 7; ++c)
                    want[c] += sign * values[c];
                profit += leg->ProfitAt(x);
            }
            const std::vector<double>* curves[] = {&list.THEOPROFIT, &list.THEO, &list.DELTA, &list.GAMMA,
                                                   &list.THETA,      &list.VEGA, &list.RHO};
            for (int c = 0; c < 7; ++c)
                EXPECT_NEAR((*curves[c])[i], want[c], 1e-9 * (1 + std::fabs(want[c])))
                    << "curve " << c << " at " << x;
            EXPECT_NEAR(list.PROFIT[i], profit, 1e-9) << x;
        }
    }
}

TEST(OptionList, RebuildingResizesTheCurves) {
    auto call = Leg(OPTION_CALL, 1, 1, 100, 3.2);
    COptionList list;
    list.AddLeg(call.get());
    list.SetAxis(0, 200, 5);
    list.BuildGreekCurves();
    list.BuildProfitCurve();
    EXPECT_EQ(list.X.size(), 42u);
    list.SetAxis(90, 110, 5);
    list.BuildGreekCurves();
    list.BuildProfitCurve();
    EXPECT_EQ(list.X.size(), 6u);
    EXPECT_EQ(list.THEO.size(), 6u);
    EXPECT_EQ(list.PROFIT.size(), 6u);
    EXPECT_EQ(list.PROFIT[0], 110 - 100 - 3.2);
}

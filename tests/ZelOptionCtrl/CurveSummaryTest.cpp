// What the screens read off a profit curve: extremes with their tie rule, break-evens, and the
// expectation and probability of profit under the lognormal distribution.
#include "ZelOptionCtrl/model/CurveSummary.h"
#include "ZelOptionCtrl/model/OptionList.h"
#include "ZelOptionCtrl/model/OptionModel.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A descending grid 10 * (n - 1), ..., 10, 0 for a curve of n points.
std::vector<double> Grid(size_t n) {
    std::vector<double> x(n);
    for (size_t i = 0; i < n; ++i)
        x[i] = 10.0 * static_cast<double>(n - 1 - i);
    return x;
}

} // namespace

TEST(CurveSummary, ExtremesTakeTheLaterTieOutsideFlatRuns) {
    const struct {
        std::vector<double> curve;
        int maxIndex, minIndex;
    } cases[] = {
        {{3, 1, 1, 1, 2}, 0, 3}, // the end of a flat minimum, not its start or middle
        {{1, 2, 2}, 1, 0},       // the last point never takes a tie
        {{2, 2, 2, 2}, 0, 0},    // all flat: the first stays
        {{1, 3, 3, 1}, 2, 0},    // a tie of two takes the later (lower price) one, but not at the end
        {{0, 5, 0, 5}, 1, 2},    {{-4}, 0, 0},
    };
    for (const auto& c : cases) {
        const std::vector<double> x = Grid(c.curve.size());
        const SExtremes found = FindExtremes(x, c.curve);
        EXPECT_EQ(found.nMaxIndex, c.maxIndex) << ::testing::PrintToString(c.curve);
        EXPECT_EQ(found.nMinIndex, c.minIndex) << ::testing::PrintToString(c.curve);
        EXPECT_EQ(found.dMax, c.curve[static_cast<size_t>(c.maxIndex)]);
        EXPECT_EQ(found.dMin, c.curve[static_cast<size_t>(c.minIndex)]);
    }
    EXPECT_EQ(FindExtremes({}, {}).nMaxIndex, -1);
}

TEST(CurveSummary, BreakEvens) {
    const struct {
        std::vector<double> curve;
        int maxCount;
        std::vector<double> prices; // on the grid 10 (n - 1) ... 0
    } cases[] = {
        {{5, -5, -5, 5}, 2, {25, 5}}, // two sign changes, interpolated
        {{5, -5, -5, 5}, 1, {25}},
        {{15, 0, -5, -5}, 2, {20}},    // an exact zero is its own price and no second crossing after it
        {{0, 5, 5}, 2, {}},            // the first point alone is never a crossing
        {{1, 2, 3, 2}, 2, {}},         // no sign change
        {{-1, 1, -1, 1}, 2, {25, 15}}, // at most two
        {{-3, 1}, 2, {2.5}},
    };
    for (const auto& c : cases) {
        const std::vector<double> x = Grid(c.curve.size());
        const SBreakEvens found = FindBreakEvens(x, c.curve, c.maxCount);
        ASSERT_EQ(found.nCount, static_cast<int>(c.prices.size())) << ::testing::PrintToString(c.curve);
        for (size_t k = 0; k < c.prices.size(); ++k)
            EXPECT_DOUBLE_EQ(found.dPrice[k], c.prices[k]) << ::testing::PrintToString(c.curve);
    }
}

// A bought call's expiry profit on the 95 % range crosses zero at strike plus premium.
TEST(CurveSummary, BreakEvenOfABoughtCall) {
    const std::vector<double> x = {17400, 17350, 17300, 17250, 17200};
    std::vector<double> p;
    for (double price : x)
        p.push_back(price > 17200 ? price - 17200 - 120 : -120);
    const SBreakEvens found = FindBreakEvens(x, p, 2);
    ASSERT_EQ(found.nCount, 1);
    EXPECT_DOUBLE_EQ(found.dPrice[0], 17320);
}

// A constant profit counts the whole distribution inside the axis: about 95 % on the 95 % range.
TEST(CurveSummary, ConstantProfitIntegratesToTheMassInsideTheAxis) {
    COptionList list;
    list.m_dS = 17000;
    list.m_dSigma = 0.18;
    list.m_dT = 30.4 / 360;
    list.CalcRange();
    list.BuildProfitCurve(); // no legs: the grid with a zero curve
    ASSERT_GT(list.X.size(), 100u);
    const std::vector<double> two(list.X.size(), 2.0);
    const SProfitIntegral sum = IntegrateProfit(list.X, two, list.m_dMean, list.m_dSd);
    EXPECT_NEAR(sum.dProbability, 0.95, 1e-3);
    EXPECT_NEAR(sum.dExpected, 2 * sum.dProbability, 1e-9);

    const SProfitIntegral none = IntegrateProfit(list.X, list.PROFIT, list.m_dMean, list.m_dSd);
    EXPECT_EQ(none.dProbability, 0.0);
    EXPECT_EQ(none.dExpected, 0.0);
}

// A segment counts towards the probability when its higher-price end is in profit.
TEST(CurveSummary, ProbabilityCountsSegmentsByTheirUpperEnd) {
    const std::vector<double> x = {3, 2, 1};
    const double f3 = LogNormalDensity(3, 2, 0.5), f2 = LogNormalDensity(2, 2, 0.5),
                 f1 = LogNormalDensity(1, 2, 0.5);
    SProfitIntegral sum = IntegrateProfit(x, std::vector<double>{1, -1, -1}, 2, 0.5);
    EXPECT_DOUBLE_EQ(sum.dProbability, (f3 + f2) * 0.5);
    EXPECT_DOUBLE_EQ(sum.dExpected, (f3 * 1 + f2 * -1) * 0.5 + (f2 * -1 + f1 * -1) * 0.5);
    sum = IntegrateProfit(x, std::vector<double>{-1, 1, 1}, 2, 0.5);
    EXPECT_DOUBLE_EQ(sum.dProbability, (f2 + f1) * 0.5);
}

// The arithmetic of the option strike chart, without widgets.
#include "ZelCtrls/charts/StrikeChartMath.h"

#include <gtest/gtest.h>

namespace {

using namespace zel::chart;

TEST(StrikeChartMath, StrikesLeaveOneStepOfRoomAtEachEnd) {
    // 82.5 to 83.5 with a step of 0.5 spread over 2 units of 200 pixels.
    EXPECT_EQ(StrikeY(82.5, 82.5, 83.5, 0.5, 0, 200), 51);
    EXPECT_EQ(StrikeY(83.0, 82.5, 83.5, 0.5, 0, 200), 101);
    EXPECT_EQ(StrikeY(83.5, 82.5, 83.5, 0.5, 0, 200), 151);
    // All strikes equal with no step: the middle rather than a division by zero.
    EXPECT_EQ(StrikeY(85, 85, 85, 0, 0, 200), 101);
}

TEST(StrikeChartMath, DenseStrikesAreLabelledEveryFewRows) {
    EXPECT_EQ(StrikeLabelSkip(40, 0, 200, 12), 3);  // every = 5, skip = 12 / 5 + 1
    EXPECT_EQ(StrikeLabelSkip(13, 0, 200, 12), 1);  // every = 15
    EXPECT_EQ(StrikeLabelSkip(500, 0, 200, 12), 13); // every would be 0, taken as 1
}

TEST(StrikeChartMath, UnitRuleOfTheFormats) {
    struct Case {
        double unit;
        const char* format;
    } cases[] = {
        {0.05, "FVAL(%.2f),COMMA(T)"}, // -(-1) + 1
        {0.01, "FVAL(%.3f),COMMA(T)"}, // -(-2) + 1, as designed
        {0.5, "FVAL(%.1f),COMMA(T)"},
        {1, "FVAL(%.0f),COMMA(T)"},
        {100, "FVAL(%.0f),COMMA(T)"}, // no negative decimals
    };
    for (const Case& c : cases)
        EXPECT_EQ(UnitFormat(c.unit).value_or("none"), c.format) << c.unit;
    EXPECT_FALSE(UnitFormat(0));
    EXPECT_FALSE(UnitFormat(-0.01));
}

TEST(StrikeChartMath, BarScaleAndShadow) {
    EXPECT_DOUBLE_EQ(BarScale(1, 3, 105, 5), 50);
    EXPECT_DOUBLE_EQ(BarScale(0, 0, 105, 5), 0);  // all zero: bars of the offset
    EXPECT_DOUBLE_EQ(BarScale(2, 2, 105, 5), 0);  // all equal: no division by zero
    // 30 % of the way to the inverse of a white background (black), truncated per channel.
    EXPECT_EQ(ShadowColour(zel::RGB(200, 40, 10), zel::RGB(255, 255, 255)), zel::RGB(140, 28, 7));
    EXPECT_EQ(ShadowColour(zel::RGB(0, 0, 0), zel::RGB(0, 0, 0)), zel::RGB(76, 76, 76));
}

TEST(StrikeChartMath, ValueScaleTicksAreWholeMultiplesOfTheStep) {
    // Calls from 0.5 to 9.5 in thousandths, growing left from x = 300 over 300 pixels, labels
    // 50 wide: 6 labels fit, raw step 1500, so steps of 2000 (2.0).
    const auto calls = ValueScaleTicks(0.5, 9.5, 0.001, 300, -1, 300, 5, 50);
    ASSERT_EQ(calls.size(), 4u);
    const double values[] = {2, 4, 6, 8};
    for (size_t i = 0; i < calls.size(); ++i) {
        EXPECT_DOUBLE_EQ(calls[i].value, values[i]);
        EXPECT_EQ(calls[i].x, static_cast<int>(300 - ((values[i] - 0.5) * 295 / 9 + 5)));
    }
    // Puts mirror them to the right of their origin.
    const auto puts = ValueScaleTicks(0.5, 9.5, 0.001, 400, 1, 300, 5, 50);
    ASSERT_EQ(puts.size(), 4u);
    EXPECT_EQ(puts[0].x, static_cast<int>(400 + ((2 - 0.5) * 295 / 9 + 5)));
    // Equal values: one tick where every bar ends.
    const auto equal = ValueScaleTicks(3, 3, 0.001, 300, -1, 300, 5, 50);
    ASSERT_EQ(equal.size(), 1u);
    EXPECT_EQ(equal[0].x, 295);
    EXPECT_DOUBLE_EQ(equal[0].value, 3);
}

TEST(StrikeChartMath, IndexMarkerIsCentredOnTheColumn) {
    const auto corners = IndexMarker(100, 160, 50, 40, 6);
    const CPoint expected[] = {{109, 50}, {115, 44}, {143, 44}, {149, 50}, {143, 56}, {115, 56}};
    for (size_t i = 0; i < corners.size(); ++i)
        EXPECT_EQ(corners[i], expected[i]) << i;
}

} // namespace

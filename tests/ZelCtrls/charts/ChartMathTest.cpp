// The arithmetic of the chart frame, the scroll thumb and the pie, without widgets.
#include "ZelCommon/UtilLib.h"
#include "ZelCtrls/charts/ChartMath.h"
#include "ZelCtrls/charts/PieGeometry.h"
#include "ZelCtrls/charts/ScrollThumb.h"

#include <gtest/gtest.h>

namespace {

using namespace zel::chart;

// Eight bytes of Big5: 台積電子.
const std::string kBig5Label = CUtilLib::UTF8toANSI("台積電子");

TEST(ChartNiceStep, FollowsThePrintedRawStep) {
    struct Case {
        std::int64_t range;
        int pixels, lineHeight;
        double step;
    } cases[] = {
        {96, 100, 10, 20},    // raw 9.6 prints as "10": two digits, so 20 rather than 10
        {100, 100, 10, 10},   // a power of ten stays
        {30, 100, 10, 5},     // raw 3
        {15, 100, 10, 2},     // raw 1.5
        {70, 100, 10, 10},    // raw 7
        {3, 100, 10, 0.5},    // raw 0.3: scaled by 10
        {1, 100, 10, 0.1},    // raw 0.1 is its own power of ten
        {1, 400, 10, 0.05},   // raw 0.025 scales by 1000 to 25, then 50
        {10, 5, 10, 5},       // fewer than two rows count as two
        {1000, 100, 13, 200}, // 7 rows (whole-number division): raw 142.86
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(NiceStep(c.range, c.pixels, c.lineHeight), c.step)
            << c.range << " over " << c.pixels << " / " << c.lineHeight;
}

TEST(ChartAxisTicks, StartAtAMultipleOfTheStepTowardZero) {
    // -350 / 200 = -1 toward zero, so the first tick is -200; one pixel per unit.
    const auto ticks = AxisTicks(-350, 450, 200, 0, 800);
    ASSERT_EQ(ticks.size(), 4u); // 600 would lie above the top
    const std::int64_t values[] = {-200, 0, 200, 400};
    const int ys[] = {650, 450, 250, 50};
    for (size_t i = 0; i < ticks.size(); ++i) {
        EXPECT_EQ(ticks[i].value, values[i]);
        EXPECT_EQ(ticks[i].y, ys[i]);
    }
}

TEST(ChartAxisTicks, StepBelowOneGivesASingleTickAndNothingForNoRange) {
    const double step = NiceStep(1, 400, 10);
    ASSERT_LT(step, 1);
    const auto ticks = AxisTicks(0, 1, step, 0, 400);
    ASSERT_EQ(ticks.size(), 1u);
    EXPECT_EQ(ticks[0].value, 0);
    EXPECT_EQ(ticks[0].y, 400);
    EXPECT_TRUE(AxisTicks(0, 0, 1, 0, 400).empty());
    EXPECT_TRUE(AxisTicks(-5, 5, 0, 0, 400).empty());
}

TEST(ChartLabels, RowsAndCharacters) {
    struct Case {
        std::vector<std::string> labels;
        int barRows, scrollRows;
    } cases[] = {
        {{"AB CD"}, 5, 5},                  // the byte length counts the blank
        {{kBig5Label}, 5, 4},               // bar chart: 8 / 2 + 1; scroll chart: 8 / 2
        {{"ABC", kBig5Label}, 5, 4},        // the new maximum 8 is halved
        {{kBig5Label, "ABCDEF"}, 6, 6},     // 6 beats the halved 5; a Latin label is not halved
        {{"ABCDEFG", kBig5Label}, 5, 7},    // bar chart: 8 is a new maximum, then halved below 7
        {{}, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BarLabelRows(c.labels), c.barRows) << testing::PrintToString(c.labels);
        EXPECT_EQ(ScrollLabelRows(c.labels), c.scrollRows) << testing::PrintToString(c.labels);
    }

    EXPECT_EQ(LabelCharacters("AB CD"), (std::vector<std::string_view>{"A", "B", "C", "D"}));
    const auto big5 = LabelCharacters(kBig5Label);
    ASSERT_EQ(big5.size(), 4u);
    EXPECT_EQ(big5[0], kBig5Label.substr(0, 2));
    // A lead byte at the end stands alone.
    EXPECT_EQ(LabelCharacters("A\xA4"), (std::vector<std::string_view>{"A", "\xA4"}));
}

TEST(ChartPlot, LeavesRoomForTheAxisOnItsSideAndDropsLabelsWhenShort) {
    const CRect client{0, 0, 300, 200};
    const CSize range{40, 12}, zero{7, 12};
    auto right = PlotLayout(client, range, zero, 0, 150);
    ASSERT_TRUE(right);
    EXPECT_EQ(right->plot, (CRect{20, 16, 239, 150})); // top 12 + 12 / 3; right 300 - 21 - 40
    EXPECT_TRUE(right->labels);
    auto left = PlotLayout(client, range, zero, 1, 150);
    ASSERT_TRUE(left);
    EXPECT_EQ(left->plot, (CRect{61, 16, 280, 150}));

    auto noLabels = PlotLayout(client, range, zero, 0, 10);
    ASSERT_TRUE(noLabels);
    EXPECT_FALSE(noLabels->labels);
    EXPECT_EQ(noLabels->plot.bottom, 196);
    EXPECT_FALSE(PlotLayout({0, 0, 300, 10}, range, zero, 0, 0)); // not even one text row
}

TEST(ChartBars, GrowFromTheZeroLineAtLeastOnePixel) {
    struct Case {
        std::int64_t value;
        double perUnit;
        CRect bar;
    } cases[] = {
        {3, 10, {10, 70, 30, 100}},   // upwards
        {-2, 10, {10, 100, 30, 120}}, // downwards
        {0, 10, {10, 100, 30, 101}},  // a one-pixel line below the zero line
        {1, 0.2, {10, 99, 30, 100}},  // too small: one pixel above
        {-1, 0.2, {10, 100, 30, 101}},
        {5, 0, {10, 99, 30, 100}},    // no range
    };
    for (const Case& c : cases)
        EXPECT_EQ(BarRect(10, 20, c.value, 100, c.perUnit, 200), c.bar) << c.value;
    // A bar that would reach the inner right edge stops two pixels before it.
    EXPECT_EQ(BarRect(180, 20, 3, 100, 10, 200).right, 198);
    EXPECT_EQ(BarRect(178, 20, 3, 100, 10, 200).right, 198);
    EXPECT_EQ(BarRect(177, 20, 3, 100, 10, 200).right, 197);
    EXPECT_EQ(ZeroLineInside(0, 10, 110), 60);
    EXPECT_EQ(ZeroLineInside(110, 10, 110), 110);
    EXPECT_EQ(SharedBarWidth(300, 3), 98);
}

TEST(ChartScrollBar, ThumbOnlyWhenTheBarsDoNotFit) {
    const CRect client{0, 0, 340, 260};
    const CRect inner{20, 30, 320, 130}; // 300 wide
    const SScrollBar fits = LayoutScrollBar(client, inner, 10);
    EXPECT_EQ(fits.track, (CRect{20, 241, 320, 259}));
    EXPECT_TRUE(fits.thumb.IsRectEmpty());

    // 13 whole bars show; the right edge adds twice the inner left: 300 * 13 / 30 + 40.
    const SScrollBar bar = LayoutScrollBar(client, inner, 30);
    EXPECT_EQ(bar.thumb, (CRect{21, 242, 170, 259}));
    EXPECT_EQ(bar.slots, 31); // 300 is not a multiple of 22
    EXPECT_DOUBLE_EQ(bar.pixelsPerBar, 151 / (31 - 300 / 22.0));

    // The thumb of a chart whose inner left edge is large stays inside its track.
    EXPECT_EQ(LayoutScrollBar(client, {120, 30, 320, 130}, 10).thumb.right, 320);
}

TEST(ChartScrollBar, DragFollowsTheThumbAndStopsAtTheEnds) {
    const SScrollBar bar = LayoutScrollBar({0, 0, 340, 260}, {20, 30, 320, 130}, 30);
    const int width = bar.thumb.Width();

    SThumbDrag drag = DragThumb(bar, 44, 0, 30);
    EXPECT_FALSE(drag.passedEnd);
    EXPECT_EQ(drag.thumb.left, 65);
    EXPECT_EQ(drag.firstBar, 5); // (65 - 20) / 8.7 + 0.5

    // Short of one bar from the start the first bar stays where it was.
    EXPECT_EQ(DragThumb(bar, 2, 7, 30).firstBar, 7);

    drag = DragThumb(bar, 1000, 0, 30);
    EXPECT_TRUE(drag.passedEnd);
    EXPECT_EQ(drag.thumb, (CRect{320 - width, 242, 320, 259}));
    EXPECT_EQ(drag.firstBar, 30 - 300 / 22); // the last 13 bars

    drag = DragThumb(bar, -5, 9, 30);
    EXPECT_TRUE(drag.passedEnd);
    EXPECT_EQ(drag.thumb.left, 20);
    EXPECT_EQ(drag.thumb.Width(), width);
    EXPECT_EQ(drag.firstBar, 0);
}

TEST(ChartPie, AnglesOfTheShares) {
    struct Case {
        std::vector<double> values;
        std::vector<int> angles;
    } cases[] = {
        {{1, 1, 2}, {90, 90, 180}},
        {{1, 1, 1}, {120, 120, 120}},
        {{5}, {360}},
        {{0, 0, 0}, {0, 0, 360}},
        // -179 degrees: kept as 0, but the last slice gets 360 - 1 instead of 180.
        {{1, -1, 2}, {180, 0, 359}},
        {{2, 1}, {240, 120}},
        {{}, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PieAngles(c.values), c.angles) << testing::PrintToString(c.values);
}

TEST(ChartPie, SquareAndPoints) {
    // Side 130 = 150 - 20 of title; without a title the pie is smaller by the title height.
    EXPECT_EQ(PieRect({0, 0, 200, 150}, 20, true), (CRect{35, 20, 165, 150}));
    EXPECT_EQ(PieRect({0, 0, 200, 150}, 20, false), (CRect{35, 20, 145, 130}));
    EXPECT_EQ(PieRect({0, 0, 100, 300}, 20, true), (CRect{0, 200, 100, 300})); // narrow: width decides

    const CRect pie{0, 0, 100, 100};
    EXPECT_EQ(PiePoint(pie, 0, false), (CPoint{50, 0}));
    EXPECT_EQ(PiePoint(pie, 360, false), PiePoint(pie, 0, false));
    EXPECT_EQ(PiePoint(pie, 270, false), (CPoint{0, 50}));
    EXPECT_EQ(PiePoint(pie, -90, false), PiePoint(pie, 270, false));
    EXPECT_EQ(PiePoint(pie, 0, true), (CPoint{50, 20})); // 3/5 of the radius

    EXPECT_EQ(PieColour(24), PieColour(0));
    EXPECT_EQ(PieColour(0), zel::RGB(242, 108, 97));
    EXPECT_EQ(PieColour(23), zel::RGB(0, 92, 92));
}

} // namespace

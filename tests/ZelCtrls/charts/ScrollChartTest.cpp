// The bar scroll chart on a shown form window: its thumb dragged with the left button held,
// hover texts of the scrolled bars, and what sends it back to the first bar.
#include "ChartFixture.h"
#include "ZelCtrls/charts/ChartMath.h"
#include "ZelCtrls/charts/ZelBarScrollChartCtrl.h"

#include <QFontMetrics>

namespace {

using namespace chart_palette;
using zel::chart::kScrollBarPitch;

class ScrollChart : public ChartTest {
protected:
    void SetUp() override {
        ChartTest::SetUp();
        surface.show(); // size changes reach a shown window at once
    }

    CLoadedCtrl<CZelBarScrollChartCtrl> Chart(int bars, int width = 402) {
        std::vector<std::string> labels, values;
        for (int i = 0; i < bars; ++i) {
            labels.push_back("L" + std::to_string(i));
            values.push_back(std::to_string(i % 3 == 1 ? -(i + 1) : i + 1));
        }
        form.AddVar("Q.CODE", labels);
        form.AddVar("Q.VALUE", values);
        auto chart = Load<CZelBarScrollChartCtrl>(
            "ZelBarScrollChart", "<RECT>0,0," + std::to_string(width) +
                                     ",252</RECT><FORMVARCODE>Q.CODE</FORMVARCODE><FORMVARVALUE>Q.VALUE</FORMVARVALUE>");
        chart->Update();
        Grab(*chart.control); // the first paint lays the scroll bar out
        return chart;
    }

    // Presses on the thumb's middle and moves right by dx in small steps, as a hand does.
    static void Drag(CZelBarScrollChartCtrl& chart, int dx) {
        const CRect thumb = chart.GetScrollBar().thumb;
        int x = (thumb.left + thumb.right) / 2;
        const int y = (thumb.top + thumb.bottom) / 2;
        SendMouse(chart, QEvent::MouseButtonPress, x, y, Qt::LeftButton, Qt::LeftButton);
        const int step = dx > 0 ? 4 : -4;
        for (int moved = 0; std::abs(moved) < std::abs(dx); moved += step) {
            x += step;
            MoveMouse(chart, x, y, Qt::LeftButton);
        }
        SendMouse(chart, QEvent::MouseButtonRelease, x, y, Qt::LeftButton, Qt::NoButton);
    }
};

TEST_F(ScrollChart, ThumbOnlyWhenTheBarsDoNotFit) {
    auto few = Chart(10);
    EXPECT_TRUE(few->GetScrollBar().thumb.IsRectEmpty());
    EXPECT_FALSE(few->GetScrollBar().track.IsRectEmpty());
    // The track lies along the client's bottom under the inner rectangle.
    EXPECT_EQ(few->GetScrollBar().track.bottom, 249);

    auto many = Chart(60);
    const auto& bar = many->GetScrollBar();
    ASSERT_FALSE(bar.thumb.IsRectEmpty());
    const QImage image = Grab(*many.control);
    EXPECT_EQ(ClientPixel(image, bar.thumb.left + 5, bar.thumb.top + 5), qRgb(178, 208, 241));
    EXPECT_EQ(ClientPixel(image, bar.track.right - 5, bar.track.top + 5), qRgb(192, 192, 192));
    // Only as many bars as fit are drawn, 22 pixels apart.
    const std::vector<int>& edges = many->GetBarEdges();
    ASSERT_GE(edges.size(), 2u);
    EXPECT_EQ(edges[1] - edges[0], kScrollBarPitch);
}

TEST_F(ScrollChart, DraggingPastTheRightEndShowsTheLastBars) {
    auto chart = Chart(60);
    const auto& bar = chart->GetScrollBar();
    Drag(*chart.control, 1000);
    EXPECT_FALSE(chart->IsDragging());
    const int shown = bar.track.Width() / kScrollBarPitch;
    EXPECT_EQ(chart->GetFirstBar(), 60 - shown);
    EXPECT_EQ(bar.thumb.right, bar.track.right);
    Grab(*chart.control);
    EXPECT_EQ(chart->GetBarEdges().size(), static_cast<size_t>(shown));

    // Hovering the first visible bar names bar 60 - shown.
    const CRect plot = chart->GetPlotRect();
    MoveMouse(*chart.control, plot.left + 5, (plot.top + plot.bottom) / 2);
    const int first = 60 - shown;
    const int value = first % 3 == 1 ? -(first + 1) : first + 1;
    EXPECT_EQ(chart->GetHoverText(), "[L" + std::to_string(first) + "] : " + std::to_string(value));

    // Back past the left end: the first bar again.
    Drag(*chart.control, -1000);
    EXPECT_EQ(chart->GetFirstBar(), 0);
    EXPECT_EQ(bar.thumb.left, bar.track.left);
}

TEST_F(ScrollChart, ThumbMovesTheFirstBarInProportion) {
    auto chart = Chart(60);
    const auto& bar = chart->GetScrollBar();
    const int left = bar.thumb.left;
    Drag(*chart.control, 40);
    EXPECT_EQ(bar.thumb.left, left + 40);
    EXPECT_EQ(chart->GetFirstBar(),
              static_cast<int>((bar.thumb.left - bar.track.left) / bar.pixelsPerBar + 0.5));
    EXPECT_GT(chart->GetFirstBar(), 0);
    // A press beside the thumb starts no drag.
    SendMouse(*chart.control, QEvent::MouseButtonPress, bar.thumb.right + 20, bar.thumb.top + 2, Qt::LeftButton,
              Qt::LeftButton);
    EXPECT_FALSE(chart->IsDragging());
    SendMouse(*chart.control, QEvent::MouseButtonRelease, bar.thumb.right + 20, bar.thumb.top + 2, Qt::LeftButton,
              Qt::NoButton);
}

TEST_F(ScrollChart, UpdateAndResizeReturnToTheFirstBar) {
    auto chart = Chart(60);
    Drag(*chart.control, 1000);
    ASSERT_GT(chart->GetFirstBar(), 0);
    chart->Update();
    EXPECT_EQ(chart->GetFirstBar(), 0);
    Grab(*chart.control);
    Drag(*chart.control, 1000);
    ASSERT_GT(chart->GetFirstBar(), 0);
    chart->GetHwnd()->resize(500, 252);
    EXPECT_EQ(chart->GetFirstBar(), 0);
    // The scroll bar is laid out again for the new width.
    Grab(*chart.control);
    EXPECT_EQ(chart->GetScrollBar().track.right, chart->GetPlotRect().right);
}

TEST_F(ScrollChart, MoveOutsideThePlotLeavesTheBand) {
    auto chart = Chart(20);
    const CRect plot = chart->GetPlotRect();
    MoveMouse(*chart.control, plot.left + 30, (plot.top + plot.bottom) / 2);
    EXPECT_EQ(chart->GetHoverText(), "[L1] : -2");
    MoveMouse(*chart.control, plot.left + 30, plot.top - 3);
    EXPECT_EQ(chart->GetHoverText(), "[L1] : -2");
    MoveMouse(*chart.control, plot.right + 5, (plot.top + plot.bottom) / 2);
    EXPECT_EQ(chart->GetHoverText(), "[L1] : -2");
}

TEST_F(ScrollChart, RealTimePacketsDoNotRefreshIt) {
    auto chart = Chart(5);
    form.vars["Q.VALUE"].SetStr("99", 0);
    chart->RealTimeUpdate("40");
    EXPECT_EQ(chart->GetValues()[0], 1);
    chart->Update();
    EXPECT_EQ(chart->GetValues()[0], 99);
}

TEST_F(ScrollChart, ValueLabelsBesideThePlotStayVisible) {
    auto chart = Chart(60);
    const QImage image = Grab(*chart.control);
    const CRect plot = chart->GetPlotRect();
    EXPECT_GT(CountColour(image, kText, ClientArea({plot.right, plot.top, 400, plot.bottom})), 0);
    // The strip's labels are written under the bars.
    EXPECT_GT(CountColour(image, kText, ClientArea({plot.left, plot.bottom, plot.right, 230})), 0);
}

} // namespace

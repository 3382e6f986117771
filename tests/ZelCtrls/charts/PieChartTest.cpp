// The pie chart: slices from a form variable, colours written back, legend and percentages as
// painted, the title's effect on the pie, and the double-click event.
#include "ChartFixture.h"
#include "ZelCtrls/charts/PieGeometry.h"
#include "ZelCtrls/charts/ZelPieChartCtrl.h"

namespace {

using namespace chart_palette;
using zel::chart::PieColour;

QRgb ToRgb(COLORREF colour) {
    return qRgb(zel::GetRValue(colour), zel::GetGValue(colour), zel::GetBValue(colour));
}

class PieChart : public ChartTest {
protected:
    // 400 x 200 of client area: the pie in the middle, the legend at the right.
    CLoadedCtrl<CZelPieChartCtrl> Chart(std::vector<std::string> values, const std::string& extra = {}) {
        form.AddVar("Q.SHARE", std::move(values));
        form.AddVar("Q.COLOUR", {});
        auto chart = Load<CZelPieChartCtrl>("ZelPieChart", "<RECT>0,0,402,202</RECT><FORMVAR>Q.SHARE</FORMVAR>"
                                                           "<FORMVARCOLOR>Q.COLOUR</FORMVARCOLOR>" +
                                                               extra);
        chart->Update();
        return chart;
    }
    // Right of the pie, where only the legend draws.
    static QRect LegendArea(const CZelPieChartCtrl& chart) {
        return ClientArea({chart.GetPieRect().right + 2, 0, 400, 200});
    }
};

TEST_F(PieChart, SlicesTitlesAndColoursWrittenBack) {
    auto chart = Chart({"1", "1", "2"});
    const auto& pieces = chart->GetPieces();
    ASSERT_EQ(pieces.size(), 3u);
    const int angles[] = {90, 90, 180};
    CFormVarDouble& colours = form.vars["Q.COLOUR"];
    ASSERT_EQ(colours.GetSize(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(pieces[i].angle, angles[i]);
        EXPECT_EQ(pieces[i].title, "[" + std::to_string(i + 1) + "]");
        EXPECT_EQ(pieces[i].colour, PieColour(i));
        EXPECT_EQ(colours.GetLong(i), static_cast<std::int32_t>(PieColour(i)));
    }
    EXPECT_EQ(colours.GetLong(0), 242 | 108 << 8 | 97 << 16);
}

TEST_F(PieChart, TitlesFromTheTitleVariableAndTheTwentyFifthColour) {
    form.AddVar("Q.NAME", Big5({"台積電", "鴻海"}));
    std::vector<std::string> values(25, "1");
    auto chart = Chart(values, "<FORMVARTITLE>Q.NAME</FORMVARTITLE>");
    const auto& pieces = chart->GetPieces();
    ASSERT_EQ(pieces.size(), 25u);
    EXPECT_EQ(pieces[0].title, CUtilLib::UTF8toANSI("台積電"));
    EXPECT_EQ(pieces[2].title, "[3]"); // past the title list
    EXPECT_EQ(pieces[24].colour, pieces[0].colour);
    EXPECT_EQ(form.vars["Q.COLOUR"].GetLong(24), form.vars["Q.COLOUR"].GetLong(0));
}

TEST_F(PieChart, PaintsSlicesLegendAndPercentages) {
    auto chart = Chart({"1", "1", "2"});
    const QImage image = Grab(*chart.control);
    const QRect pie = ClientArea(chart->GetPieRect());
    for (size_t i = 0; i < 3; ++i) {
        const COLORREF colour = PieColour(i);
        SCOPED_TRACE(i);
        EXPECT_GT(CountColour(image, ToRgb(colour), pie), 1000);           // the slice
        EXPECT_GT(CountColour(image, ToRgb(colour), LegendArea(*chart.control)), 0); // its legend line
        EXPECT_GT(CountColour(image, ToRgb(0xFFFFFF - colour), pie), 0);     // its percentage
    }
    // The last slice is the left half: 180 degrees clockwise from 6 o'clock.
    const CRect& r = chart->GetPieRect();
    const int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
    EXPECT_EQ(ClientPixel(image, r.left + 10, cy + 5), ToRgb(PieColour(2)));
    EXPECT_EQ(ClientPixel(image, cx + 20, cy - 20), ToRgb(PieColour(0)));
    EXPECT_EQ(ClientPixel(image, cx + 20, cy + 20), ToRgb(PieColour(1)));

    // Without the legend the titles are not drawn.
    chart->SetPropA("TITELSHOW", "0");
    EXPECT_EQ(CountColour(Grab(*chart.control), ToRgb(PieColour(0)), LegendArea(*chart.control)), 0);
}

TEST_F(PieChart, ASingleValueOrAllZerosShowOnlyTheEmptyCircle) {
    for (const std::vector<std::string>& values : {std::vector<std::string>{"5"}, {"0", "0", "0"}}) {
        SCOPED_TRACE(values.size());
        form.vars.clear();
        auto chart = Chart(values);
        EXPECT_EQ(chart->GetPieces().back().angle, 360);
        const QImage image = Grab(*chart.control);
        for (size_t i = 0; i < values.size(); ++i)
            EXPECT_EQ(CountColour(image, ToRgb(PieColour(i))), 0);
        // The circle's outline in the line colour (palette entry 2) on the background.
        EXPECT_GT(CountColour(image, kText, ClientArea(chart->GetPieRect())), 100);
    }
}

TEST_F(PieChart, AnEmptyTitleMakesThePieSmallerByTheTitleHeight) {
    auto chart = Chart({"1", "2"});
    Grab(*chart.control);
    const CRect untitled = chart->GetPieRect();
    EXPECT_EQ(untitled.Height(), 180 - 20);
    chart->SetPropA("TITLE", CUtilLib::UTF8toANSI("持股比例"));
    EXPECT_EQ(chart->GetPieRect().Height(), 180);
    EXPECT_EQ(chart->GetPieRect().bottom, 200);
    // The title is written at the top in the window-text colour.
    const QImage image = Grab(*chart.control);
    EXPECT_GT(CountInk(image, kControlBk, ClientArea({120, 0, 280, 18})), 0);
}

TEST_F(PieChart, DoubleClickRunsTheEventOnce) {
    auto chart = Chart({"1"}, "<EVENT NAME='DBLCLICK'>OnPieDblClick</EVENT>");
    SendMouse(*chart.control, QEvent::MouseButtonPress, 50, 50, Qt::LeftButton, Qt::LeftButton);
    SendMouse(*chart.control, QEvent::MouseButtonRelease, 50, 50, Qt::LeftButton, Qt::NoButton);
    SendMouse(*chart.control, QEvent::MouseButtonDblClick, 50, 50, Qt::LeftButton, Qt::LeftButton);
    ASSERT_EQ(script.calls.size(), 1u);
    EXPECT_EQ(script.calls[0].first, "OnPieDblClick");
    EXPECT_TRUE(script.calls[0].second.empty());
}

TEST_F(PieChart, RealTimeRefreshAndDeletedVariables) {
    form.AddVar("Q.NAME", {"A", "B"});
    auto chart = Chart({"1", "3"}, "<FORMVARTITLE>Q.NAME</FORMVARTITLE>");
    form.vars["Q.NAME"].SetStr("Z", 0);
    chart->RealTimeUpdate("40");
    EXPECT_EQ(chart->GetPieces()[0].title, "Z");
    form.vars["Q.NAME"].ResetChange();
    form.vars["Q.SHARE"].SetStr("3", 0);
    form.vars["Q.SHARE"].ResetChange();
    chart->RealTimeUpdate("40");
    EXPECT_EQ(chart->GetPieces()[0].angle, 90); // unchanged: no variable reported a change

    for (const char* name : {"Q.SHARE", "Q.NAME", "Q.COLOUR"})
        chart->DeleteFormVar(name);
    for (const char* property : {"FORMVAR", "FORMVARTITLE", "FORMVARCOLOR"}) {
        std::string value = "x";
        chart->GetPropA(property, value);
        EXPECT_EQ(value, "") << property;
    }
    chart->Update(); // unbound: nothing changes
    EXPECT_EQ(chart->GetPieces().size(), 2u);
}

} // namespace

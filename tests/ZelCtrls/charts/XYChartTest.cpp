// The XY chart: x values in hundredths under the bars in two rows, bars and labels coloured by
// the sign of the change, on the frame of the bar charts.
#include "ChartFixture.h"
#include "ZelCtrls/charts/ZelXYChartCtrl.h"

#include <QFontMetrics>

namespace {

using namespace chart_palette;

// The first client row at or below `from` that holds the colour; -1 when none does.
int TopmostRow(const QImage& image, QRgb rgb, int from) {
    for (int y = from; y + 1 < image.height(); ++y)
        if (CountColour(image, rgb, QRect(1, y + 1, image.width() - 2, 1)) > 0) return y;
    return -1;
}

class XYChart : public ChartTest {
protected:
    CLoadedCtrl<CZelXYChartCtrl> Chart(std::vector<std::string> codes, std::vector<std::string> values,
                                       std::vector<std::string> changes) {
        form.AddVar("Q.PRICE", std::move(codes));
        form.AddVar("Q.QTY", std::move(values));
        form.AddVar("Q.CHANGE", std::move(changes));
        auto chart = Load<CZelXYChartCtrl>("ZelXYChart", "<RECT>0,0,302,202</RECT><FORMVARCODE>Q.PRICE</FORMVARCODE>"
                                                         "<FORMVARVALUE>Q.QTY</FORMVARVALUE>"
                                                         "<FORMVARCHANGE>Q.CHANGE</FORMVARCHANGE>");
        chart->Update();
        return chart;
    }
};

TEST_F(XYChart, RegistersTheChangeVariableAfterTheValues) {
    auto chart = Load<CZelXYChartCtrl>("ZelXYChart", "");
    std::vector<std::string> names;
    chart->GetPropertyMap(names);
    const std::vector<std::string> own(names.end() - 9, names.end());
    EXPECT_EQ(own, (std::vector<std::string>{"FORMVARCODE", "FORMVARVALUE", "FORMVARCHANGE", "UPBARCOLOR",
                                             "DOWNBARCOLOR", "BKCONTROLCOLOR", "CHARTBKCOLOR", "YAXISTYPE",
                                             "FORMAT"}));
}

TEST_F(XYChart, LabelsAndBarsTakeTheColourOfTheChange) {
    auto chart = Chart({"10050", "10100"}, {"5", "7"}, {"1", "-1"});
    EXPECT_EQ(CZelXYChartCtrl::CodeText(10050), "100.50");
    EXPECT_EQ(CZelXYChartCtrl::CodeText(10100), "101.00");
    const QImage image = Grab(*chart.control);
    const CRect& plot = chart->GetPlotRect();
    CFormFont font = chart->getFont({});
    const int row = QFontMetrics(*font.toCFont()).height();
    // 100.50 in the up colour on the upper row, 101.00 in the down colour a row lower.
    const int upTop = TopmostRow(image, kUp, plot.bottom), downTop = TopmostRow(image, kDown, plot.bottom);
    ASSERT_GE(upTop, 0);
    ASSERT_GE(downTop, 0);
    EXPECT_EQ(downTop - upTop, row);
    // Both bars grow upwards, coloured the same way.
    const std::vector<int>& edges = chart->GetBarEdges();
    ASSERT_EQ(edges.size(), 2u);
    const int zero = chart->GetZeroLine();
    EXPECT_EQ(ClientPixel(image, edges[0] - 2, zero - 1), kUp);
    EXPECT_EQ(ClientPixel(image, edges[1] - 2, zero - 1), kDown);
    EXPECT_NE(ClientPixel(image, edges[1] - 2, zero + 1), kDown);

    MoveMouse(*chart.control, edges[0] - 1, (plot.top + plot.bottom) / 2);
    EXPECT_EQ(chart->GetHoverText(), "[100.50] : 5");
}

TEST_F(XYChart, FirstLabelCentresOnItsSlotOrOnTheSlotsEnd) {
    // Fewer than 20 bars: (w - w0) / 2 from the inner left, 16 pixels high.
    const auto few = CZelXYChartCtrl::FirstLabel(30, 40, 36, 19);
    EXPECT_EQ(few.x, 32);
    EXPECT_EQ(few.fontHeight, 16);
    // 20 or more: centred on the right end of the first slot, 12 pixels high.
    const auto many = CZelXYChartCtrl::FirstLabel(30, 40, 36, 20);
    EXPECT_EQ(many.x, 52);
    EXPECT_EQ(many.fontHeight, 12);
}

TEST_F(XYChart, BarsOnlyWhereAllThreeListsHaveAnEntry) {
    auto chart = Chart({"100", "200", "300"}, {"5", "6"}, {"1", "0", "-1"});
    Grab(*chart.control);
    EXPECT_EQ(chart->GetBarEdges().size(), 2u);
    // A zero change is palette entry 2.
    const QImage image = Grab(*chart.control);
    EXPECT_EQ(ClientPixel(image, chart->GetBarEdges()[1] - 2, chart->GetZeroLine() - 1), kText);
}

TEST_F(XYChart, RealTimeRefreshOnAnyVariableAndNothingWhileOneIsUnbound) {
    auto chart = Chart({"100"}, {"5"}, {"1"});
    form.vars["Q.CHANGE"].SetStr("-3", 0);
    chart->RealTimeUpdate("40");
    EXPECT_EQ(chart->GetChanges()[0], -3);

    chart->DeleteFormVar("Q.CHANGE");
    form.vars["Q.QTY"].SetStr("9", 0);
    chart->Update();
    EXPECT_EQ(chart->GetValues()[0], 5); // unbound: kept as it was
    MoveMouse(*chart.control, 10, 100);
    EXPECT_EQ(chart->GetHoverText(), "");
}

} // namespace

// The bar chart and the frame it shares with the other bar charts, driven as a screen drives
// it: bound through its CONTROL element, refreshed by Update and real-time packets, painted by
// its window and hovered with Qt mouse events.
#include "ChartFixture.h"
#include "ZelCtrls/charts/ZelBarChartCtrl.h"

#include <QFontMetrics>

#include <fstream>
#include <set>

namespace {

using namespace chart_palette;

const char* kBound = "<RECT>0,0,302,202</RECT><FORMVARCODE>Q.CODE</FORMVARCODE>"
                     "<FORMVARVALUE>Q.VALUE</FORMVARVALUE>";

// Height of a text row in the control's font.
int TextHeight(IZelControl& control) {
    CFormFont font = control.getFont({});
    return QFontMetrics(*font.toCFont()).height();
}

// Pixels of the colour in one column of the client area.
int ColumnRun(const QImage& image, int x, QRgb rgb) {
    return CountColour(image, rgb, QRect(x + 1, 0, 1, image.height()));
}

class BarChart : public ChartTest {
protected:
    CLoadedCtrl<CZelBarChartCtrl> Chart(std::vector<std::string> labels, std::vector<std::string> values,
                                        const std::string& extra = {}) {
        form.AddVar("Q.CODE", Big5(std::move(labels)));
        form.AddVar("Q.VALUE", std::move(values));
        auto chart = Load<CZelBarChartCtrl>("ZelBarChart", kBound + extra);
        chart->Update();
        return chart;
    }
};

TEST_F(BarChart, RegistersItsPropertiesInTheDesignedOrder) {
    auto chart = Load<CZelBarChartCtrl>("ZelBarChart", "");
    std::vector<std::string> names;
    chart->GetPropertyMap(names);
    const std::vector<std::string> own(names.end() - 8, names.end());
    EXPECT_EQ(own, (std::vector<std::string>{"FORMVARCODE", "FORMVARVALUE", "UPBARCOLOR", "DOWNBARCOLOR",
                                             "BKCONTROLCOLOR", "CHARTBKCOLOR", "YAXISTYPE", "FORMAT"}));
    EXPECT_EQ(chart->GetControlClass(), "ZelBarChart");
    EXPECT_FALSE(chart->IsWindowless());
}

TEST_F(BarChart, UpDownAndZeroBarsAroundTheZeroLine) {
    auto chart = Chart({"A", "B", "C"}, {"3", "-2", "0"});
    EXPECT_EQ(chart->GetMaximum(), 3);
    EXPECT_EQ(chart->GetMinimum(), -2);
    const QImage image = Grab(*chart.control);
    const std::vector<int>& edges = chart->GetBarEdges();
    ASSERT_EQ(edges.size(), 3u);
    const int zero = chart->GetZeroLine();
    const CRect& plot = chart->GetPlotRect();
    EXPECT_GT(zero, plot.top);
    EXPECT_LT(zero, plot.bottom);

    // 3 upwards in the up colour, ending on the row above the zero line.
    const int up = edges[0] - 2, down = edges[1] - 2, flat = edges[2] - 2;
    EXPECT_EQ(ClientPixel(image, up, zero - 1), kUp);
    EXPECT_NE(ClientPixel(image, up, zero), kUp);
    // -2 downwards in the down colour, from the zero line.
    EXPECT_EQ(ClientPixel(image, down, zero), kDown);
    EXPECT_NE(ClientPixel(image, down, zero - 1), kDown);
    // 0: a one-pixel line of palette entry 2 on the zero line's row.
    EXPECT_EQ(ClientPixel(image, flat, zero), kText);
    EXPECT_EQ(ClientPixel(image, flat, zero - 1), kChartBk);
    EXPECT_EQ(ClientPixel(image, flat, zero + 1), kChartBk);
    // Heights in proportion to the values: 3 against 2.
    const int upRun = ColumnRun(image, up, kUp), downRun = ColumnRun(image, down, kDown);
    EXPECT_NEAR(upRun * 2, downRun * 3, 3) << upRun << " " << downRun;
}

TEST_F(BarChart, AllPositiveValuesPutTheZeroLineAtTheBottom) {
    auto chart = Chart({"A", "B", "C"}, {"1", "2", "3"});
    EXPECT_EQ(chart->GetMinimum(), 0);
    Grab(*chart.control);
    EXPECT_EQ(chart->GetZeroLine(), chart->GetPlotRect().bottom - TextHeight(*chart.control));
}

TEST_F(BarChart, TooShortForOneTextRowShowsOnlyTheBackground) {
    form.AddVar("Q.CODE", {"A"});
    form.AddVar("Q.VALUE", {"5"});
    auto chart = Load<CZelBarChartCtrl>(
        "ZelBarChart", "<RECT>0,0,302,12</RECT><FORMVARCODE>Q.CODE</FORMVARCODE><FORMVARVALUE>Q.VALUE</FORMVARVALUE>");
    chart->Update();
    const QImage image = Grab(*chart.control);
    const QRect client = ClientArea({0, 0, 300, 10});
    EXPECT_EQ(CountColour(image, kControlBk, client), client.width() * client.height());
}

TEST_F(BarChart, LabelRowsRaiseThePlotAndLabelsAreWrittenDownwards) {
    // Trailing blanks are trimmed: "AB CD" is 5 bytes, 4 rows of text.
    auto chart = Chart({"AB CD  ", "台積電子"}, {"4", "1"});
    EXPECT_EQ(chart->GetLabels()[0], "AB CD");
    EXPECT_EQ(chart->GetLabelRows(), 5);
    const QImage image = Grab(*chart.control);
    const int h = TextHeight(*chart.control);
    EXPECT_EQ(chart->GetPlotRect().bottom, 200 - (h / 3 + h * 4));
    // Text under each bar, none beside the plot's bottom on the right.
    const CRect& plot = chart->GetPlotRect();
    const std::vector<int>& edges = chart->GetBarEdges();
    const QRect under0 = ClientArea({plot.left, plot.bottom, edges[0], 200});
    const QRect under1 = ClientArea({edges[0], plot.bottom, edges[1], 200});
    EXPECT_GT(CountInk(image, kControlBk, under0), 0);
    EXPECT_GT(CountInk(image, kControlBk, under1), 0);
}

TEST_F(BarChart, HoverBandShowsTheBarUnderTheMouse) {
    auto chart = Chart({"AB CD", "台積電子", "X"}, {"1234", "-2", "0"}, "<FORMAT>COMMA(T)</FORMAT>");
    Grab(*chart.control);
    const CRect plot = chart->GetPlotRect();
    const std::vector<int>& edges = chart->GetBarEdges();
    const int middle = (plot.top + plot.bottom) / 2;
    const int h = TextHeight(*chart.control);
    const QRect band = ClientArea({plot.left, h / 4, plot.right, h + h / 4});

    MoveMouse(*chart.control, edges[0] - 1, middle);
    EXPECT_EQ(chart->GetHoverText(), "[AB CD] : 1,234");
    EXPECT_GT(CountColour(Grab(*chart.control), kText, band), 0);
    // Left of the first bar's right edge, even left of the plot, is the first bar.
    MoveMouse(*chart.control, 1, middle);
    EXPECT_EQ(chart->GetHoverText(), "[AB CD] : 1,234");
    MoveMouse(*chart.control, edges[1] - 1, middle);
    EXPECT_EQ(chart->GetHoverText(), "[" + CUtilLib::UTF8toANSI("台積電子") + "] : -2");
    // On a bar edge no bar is hit; above or below the plot the band is cleared.
    MoveMouse(*chart.control, edges[1], middle);
    EXPECT_EQ(chart->GetHoverText(), "");
    MoveMouse(*chart.control, edges[2] - 1, middle);
    EXPECT_EQ(chart->GetHoverText(), "[X] : 0");
    MoveMouse(*chart.control, edges[2] - 1, plot.top);
    EXPECT_EQ(chart->GetHoverText(), "");
    EXPECT_EQ(CountColour(Grab(*chart.control), kText, band), 0);
    MoveMouse(*chart.control, edges[0] - 1, middle);
    MoveMouse(*chart.control, edges[0] - 1, plot.bottom);
    EXPECT_EQ(chart->GetHoverText(), "");
}

TEST_F(BarChart, AxisOnTheLeftKeepsItsLabelsOutsideThePlot) {
    auto chart = Chart({"A", "B"}, {"50", "-50"}, "<YAXISTYPE>1</YAXISTYPE>");
    const QImage image = Grab(*chart.control);
    const CRect& plot = chart->GetPlotRect();
    EXPECT_GT(plot.left, 20);
    EXPECT_GT(CountColour(image, kText, ClientArea({0, plot.top, plot.left, plot.bottom})), 0);
    EXPECT_EQ(CountColour(image, kText, ClientArea({plot.right, plot.top, 300, plot.bottom})), 0);
    // The hover band still finds the first bar over the axis labels.
    MoveMouse(*chart.control, 2, (plot.top + plot.bottom) / 2);
    EXPECT_EQ(chart->GetHoverText(), "[A] : 50");
}

TEST_F(BarChart, UpdatePutsTheColoursBackToThePalette) {
    auto chart = Chart({"A"}, {"1"});
    ASSERT_TRUE(chart->SetPropA("UPBARCOLOR", "0,1,2,3"));
    std::string colour;
    chart->GetPropA("UPBARCOLOR", colour);
    EXPECT_EQ(colour, "0,1,2,3");
    chart->Update();
    chart->GetPropA("UPBARCOLOR", colour);
    EXPECT_EQ(colour, "0,255,0,0"); // palette entry 3, held as a direct colour
}

TEST_F(BarChart, RealTimePacketsRefreshOnlyWhenAVariableChanged) {
    auto chart = Chart({"A", "B"}, {"1", "2"});
    CFormVarDouble& values = form.vars["Q.VALUE"];
    values.ResetChange();
    values.SetStr("7", 0);
    values.ResetChange();
    chart->RealTimeUpdate("40");
    EXPECT_EQ(chart->GetValues()[0], 1);
    values.SetStr("9", 0);
    chart->RealTimeUpdate("40");
    EXPECT_EQ(chart->GetValues()[0], 9);
    values.ResetChange();
    form.vars["Q.CODE"].SetStr("Z", 1);
    chart->RealTimeUpdate("40");
    EXPECT_EQ(chart->GetLabels()[1], "Z");
}

TEST_F(BarChart, BarsFollowTheValuesWhenTheListsDiffer) {
    auto chart = Chart({"A"}, {"3", "1", "2"});
    Grab(*chart.control);
    ASSERT_EQ(chart->GetBarEdges().size(), 3u);
    const CRect plot = chart->GetPlotRect();
    MoveMouse(*chart.control, chart->GetBarEdges()[2] - 1, (plot.top + plot.bottom) / 2);
    EXPECT_EQ(chart->GetHoverText(), "[] : 2");

    auto fewer = Chart({"A", "B", "C"}, {"5"});
    Grab(*fewer.control);
    EXPECT_EQ(fewer->GetBarEdges().size(), 1u);
}

TEST_F(BarChart, UnboundChartKeepsNoDataAndShowsAnEmptyPlot) {
    form.AddVar("Q.VALUE", {"5", "6"});
    auto chart = Load<CZelBarChartCtrl>("ZelBarChart", "<RECT>0,0,302,202</RECT><FORMVARVALUE>Q.VALUE</FORMVARVALUE>"
                                                       "<FORMVARCODE>Q.NONE</FORMVARCODE>");
    std::string name;
    chart->GetPropA("FORMVARCODE", name);
    EXPECT_EQ(name, "");
    chart->GetPropA("FORMVARVALUE", name);
    EXPECT_EQ(name, "Q.VALUE");
    chart->Update();
    EXPECT_TRUE(chart->GetValues().empty());
    const QImage image = Grab(*chart.control);
    const CRect& plot = chart->GetPlotRect();
    EXPECT_LE(plot.bottom, 200); // no label rows: the frame still ends inside the window
    EXPECT_EQ(CountColour(image, kUp), 0);
    EXPECT_GT(CountColour(image, kChartBk, ClientArea(plot)), plot.Width() * plot.Height() / 2);
    MoveMouse(*chart.control, plot.left + 5, (plot.top + plot.bottom) / 2);
    EXPECT_EQ(chart->GetHoverText(), "");

    // A variable the form deletes is let go.
    chart->DeleteFormVar("Q.VALUE");
    chart->GetPropA("FORMVARVALUE", name);
    EXPECT_EQ(name, "");
}

// The screen runtime finds the charts through the shipped registry, by the library's numbers.
TEST(ChartRegistry, ShippedRegistryNamesEveryChartOfTheLibrary) {
    std::ifstream file(std::string(ZEL_SOURCE_DIR) + "/installation/Data/ZelControl.cfg");
    ASSERT_TRUE(file);
    std::set<std::string> lines;
    for (std::string line; std::getline(file, line);)
        lines.insert(line);
    for (const char* type : {"ZelBarChart", "ZelBarScrollChart", "ZelPieChart", "ZelXYChart", "ZelOptChart"}) {
        const CCtrlFactoryEntry* entry = FindCtrlFactory(type);
        ASSERT_NE(entry, nullptr);
        const std::string name(entry->exportName);
        EXPECT_TRUE(lines.count(std::to_string(entry->number) + " " + type + " ZelCtrls.dll Create" + name +
                                " Destroy" + name + " Control"))
            << type;
        EXPECT_NE(MakeControl(type), nullptr) << type;
    }
}

} // namespace

// The gallery of the chart controls, in the installation's default palette with Chinese labels:
// the bar chart with its axis on each side and a hover band, the scroll chart before and after
// a drag, and the pie with its legend, percentages and title.
#include "ChartFixture.h"
#include "ZelCtrls/charts/ZelBarChartCtrl.h"
#include "ZelCtrls/charts/ZelBarScrollChartCtrl.h"
#include "ZelCtrls/charts/ZelPieChartCtrl.h"

namespace {

const std::vector<std::string> kNames = {"台積電", "鴻海", "聯發科", "中華電", "富邦金", "國泰金", "大立光", "統一"};

class ChartsGallery : public ChartTest {
protected:
    void SetUp() override {
        ChartTest::SetUp();
        CFormColor::Reset();
        ASSERT_TRUE(CFormColor::m_ColorMap.LoadColorTable(std::string(ZEL_SOURCE_DIR) +
                                                          "/installation/Data/ColorPal1.xml"));
        CFormColor::MakeColorArray(CFormColor::m_ColorMap.GetMaxID());
        surface.setAutoFillBackground(true);
        surface.setPalette(QPalette(QColor(236, 233, 216)));
    }

    static void ExpectSaved(const QString& file) { EXPECT_FALSE(QImage(file).isNull()) << file.toStdString(); }
};

TEST_F(ChartsGallery, BarChart) {
    surface.resize(660, 250);
    form.AddVar("Q.NAME", Big5(kNames));
    form.AddVar("Q.CHANGE", {"35", "-20", "0", "12", "-8", "27", "3", "-14"});
    form.AddVar("Q.VOLUME", {"12500", "-8300", "0", "4100", "-2600", "9900", "700", "-5100"});
    auto right = Load<CZelBarChartCtrl>("ZelBarChart", "<RECT>10,10,320,240</RECT><FORMVARCODE>Q.NAME</FORMVARCODE>"
                                                       "<FORMVARVALUE>Q.CHANGE</FORMVARVALUE>");
    auto left = Load<CZelBarChartCtrl>("ZelBarChart", "<RECT>340,10,650,240</RECT><FORMVARCODE>Q.NAME</FORMVARCODE>"
                                                      "<FORMVARVALUE>Q.VOLUME</FORMVARVALUE><YAXISTYPE>1</YAXISTYPE>"
                                                      "<FORMAT>COMMA(T)</FORMAT>");
    right->Update();
    left->Update();
    surface.grab(); // lays the plots out
    const CRect plot = right->GetPlotRect();
    MoveMouse(*right.control, right->GetBarEdges()[0] - 3, (plot.top + plot.bottom) / 2);
    const CRect leftPlot = left->GetPlotRect();
    MoveMouse(*left.control, left->GetBarEdges()[1] - 3, (leftPlot.top + leftPlot.bottom) / 2);
    ExpectSaved(SaveGalleryWidget("ZelBarChart", surface));
}

TEST_F(ChartsGallery, BarScrollChart) {
    surface.resize(440, 280);
    surface.show();
    std::vector<std::string> names, values;
    for (int i = 0; i < 40; ++i) {
        names.push_back(kNames[static_cast<size_t>(i) % kNames.size()]);
        values.push_back(std::to_string((i * 37 % 61) - 25));
    }
    form.AddVar("Q.NAME", Big5(names));
    form.AddVar("Q.VALUE", values);
    auto chart = Load<CZelBarScrollChartCtrl>("ZelBarScrollChart",
                                              "<RECT>10,10,430,270</RECT><FORMVARCODE>Q.NAME</FORMVARCODE>"
                                              "<FORMVARVALUE>Q.VALUE</FORMVARVALUE>");
    chart->Update();
    ExpectSaved(SaveGalleryWidget("ZelBarScrollChart_before", surface));

    const CRect thumb = chart->GetScrollBar().thumb;
    ASSERT_FALSE(thumb.IsRectEmpty());
    int x = (thumb.left + thumb.right) / 2;
    const int y = (thumb.top + thumb.bottom) / 2;
    SendMouse(*chart.control, QEvent::MouseButtonPress, x, y, Qt::LeftButton, Qt::LeftButton);
    for (int step = 0; step < 30; ++step)
        MoveMouse(*chart.control, x += 4, y, Qt::LeftButton);
    SendMouse(*chart.control, QEvent::MouseButtonRelease, x, y, Qt::LeftButton, Qt::NoButton);
    EXPECT_GT(chart->GetFirstBar(), 0);
    const CRect plot = chart->GetPlotRect();
    MoveMouse(*chart.control, plot.left + 40, (plot.top + plot.bottom) / 2);
    ExpectSaved(SaveGalleryWidget("ZelBarScrollChart_after", surface));
}

TEST_F(ChartsGallery, PieChart) {
    surface.resize(420, 240);
    form.AddVar("Q.NAME", Big5({"台積電", "鴻海", "聯發科", "中華電", "現金"}));
    form.AddVar("Q.SHARE", {"45", "20", "15", "12", "8"});
    form.AddVar("Q.COLOUR", {});
    auto chart = Load<CZelPieChartCtrl>("ZelPieChart", "<RECT>10,10,410,230</RECT><FORMVAR>Q.SHARE</FORMVAR>"
                                                       "<FORMVARTITLE>Q.NAME</FORMVARTITLE>"
                                                       "<FORMVARCOLOR>Q.COLOUR</FORMVARCOLOR>"
                                                       "<TITLE>持股比例</TITLE><BACKCOLOR>0,255,255,255</BACKCOLOR>"
                                                       "<LINECOLOR>0,96,96,96</LINECOLOR>");
    chart->Update();
    ExpectSaved(SaveGalleryWidget("ZelPieChart", surface));
}

} // namespace

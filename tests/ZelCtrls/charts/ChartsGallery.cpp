// The gallery of the chart controls, in the installation's default palette with Chinese labels:
// the bar chart with its axis on each side and a hover band, the scroll chart before and after
// a drag, the pie with its legend, percentages and title, the XY chart with both rows of x
// labels, and the option strike chart with the designer's sample and with run-time data.
#include "ChartFixture.h"
#include "ZelCtrls/charts/ZelBarChartCtrl.h"
#include "ZelCtrls/charts/ZelBarScrollChartCtrl.h"
#include "ZelCtrls/charts/ZelOptChart.h"
#include "ZelCtrls/charts/ZelPieChartCtrl.h"
#include "ZelCtrls/charts/ZelXYChartCtrl.h"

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

TEST_F(ChartsGallery, XYChart) {
    surface.resize(900, 250);
    std::vector<std::string> prices, quantities, changes;
    for (int i = 0; i < 12; ++i) {
        prices.push_back(std::to_string(10000 + 50 * i));
        quantities.push_back(std::to_string(i == 5 ? 0 : (i * 53 % 40) - (i % 4 == 3 ? 35 : 5)));
        changes.push_back(std::to_string(i % 3 == 0 ? -1 : i % 3 == 1 ? 1 : 0));
    }
    form.AddVar("Q.PRICE", prices);
    form.AddVar("Q.QTY", quantities);
    form.AddVar("Q.CHANGE", changes);
    std::vector<std::string> manyPrices, manyQuantities, manyChanges;
    for (int i = 0; i < 24; ++i) {
        manyPrices.push_back(std::to_string(8000 + 25 * i));
        manyQuantities.push_back(std::to_string(5 + i * 7 % 30));
        manyChanges.push_back(i < 12 ? "1" : "-1");
    }
    form.AddVar("Q.PRICE2", manyPrices);
    form.AddVar("Q.QTY2", manyQuantities);
    form.AddVar("Q.CHANGE2", manyChanges);
    auto few = Load<CZelXYChartCtrl>("ZelXYChart", "<RECT>10,10,470,240</RECT><FORMVARCODE>Q.PRICE</FORMVARCODE>"
                                                   "<FORMVARVALUE>Q.QTY</FORMVARVALUE>"
                                                   "<FORMVARCHANGE>Q.CHANGE</FORMVARCHANGE>");
    auto many = Load<CZelXYChartCtrl>("ZelXYChart", "<RECT>480,10,890,240</RECT><FORMVARCODE>Q.PRICE2</FORMVARCODE>"
                                                    "<FORMVARVALUE>Q.QTY2</FORMVARVALUE>"
                                                    "<FORMVARCHANGE>Q.CHANGE2</FORMVARCHANGE><YAXISTYPE>1</YAXISTYPE>");
    few->Update();
    many->Update();
    surface.grab();
    const CRect plot = few->GetPlotRect();
    MoveMouse(*few.control, few->GetBarEdges()[2] - 3, (plot.top + plot.bottom) / 2);
    ExpectSaved(SaveGalleryWidget("ZelXYChart", surface));
}

TEST_F(ChartsGallery, OptChart) {
    surface.resize(460, 330);
    form.runMode = 0;
    auto designer = Load<CZelOptChart>("ZelOptChart", "<RECT>10,10,450,320</RECT>");
    ExpectSaved(SaveGalleryWidget("ZelOptChart_designer", surface));
    designer.holder.reset();

    form.runMode = 1;
    std::vector<std::string> strikes, calls, puts;
    for (int i = 0; i < 11; ++i) {
        const int strike = 16000 + 100 * i;
        strikes.push_back(std::to_string(strike));
        calls.push_back(std::to_string(std::max(16550 - strike, 0) * 1000 + 12000 + (10 - i) * 2500));
        puts.push_back(std::to_string(std::max(strike - 16550, 0) * 1000 + 9000 + i * 3100));
    }
    form.AddVar("O.STRIKE", strikes);
    form.AddVar("O.CALL", calls);
    form.AddVar("O.PUT", puts);
    form.AddVar("O.INDEX", {"16552"});
    auto chart = Load<CZelOptChart>("ZelOptChart", "<RECT>10,10,450,320</RECT><STRIKEVAR>O.STRIKE</STRIKEVAR>"
                                                   "<CALLVAR>O.CALL</CALLVAR><PUTVAR>O.PUT</PUTVAR>"
                                                   "<INDEXVAR>O.INDEX</INDEXVAR><STRIKEUNIT>1</STRIKEUNIT>"
                                                   "<CTITLE>買權</CTITLE><PTITLE>賣權</PTITLE>"
                                                   "<INNERMARGIN>10,22,10,10</INNERMARGIN>");
    chart->UpdateFormVar();
    ExpectSaved(SaveGalleryWidget("ZelOptChart_runtime", surface));
}

} // namespace

// The X- and Y-axis dialogs on a real chart pane, opened through the pane's settings entries:
// loading the axis, the preview following each list, the gap box (typed, clamped, held arrows),
// OK and Cancel on the pane, the apply boxes and the Y range.
#include "ZelMiscDlg/chart/XAxisPropertyDlg.h"
#include "ZelMiscDlg/chart/YAxisPropertyDlg.h"

#include "PaneDialogFixture.h"

#include "MorrChart/graphs/indicators/GraphSysTrade.h"
#include "ZelCommon/xml/XMLParser.h"
#include "ZelMiscDlg/base/ComboBoxColor.h"
#include "ZelMiscDlg/chart/GapSpinBox.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionSpinBox>
#include <QTest>

namespace {

// The week group's controls.
enum : int { kWeekStyle = 21123, kWeekWidth = 21124, kWeekLine = 21125, kWeekText = 21126, kWeekGrid = 21182 };

struct XAxisDialog : PaneDialogTest {
    XAxisDialog() {
        CXScalePropNode* scale = Pane()->GetXAxis()->GetScaleProp();
        scale->SetPropA("GRIDWEEK", "1");
        scale->SetPropA("LINETYPEWEEK", "2");
        scale->SetPropA("LINEWIDTHWEEK", "3");
        scale->SetPropA("LINECOLORWEEK", CFormColor(5L).toString());
        scale->SetPropA("TEXTCOLORWEEK", CFormColor(0L, zel::RGB(10, 20, 30)).toString());
        scale->SetPropA("GRIDMONTH", "0");
    }
    int Open(std::function<void(CXAxisPropertyDlg&)> inside) {
        return PaneDialogTest::Open<CXAxisPropertyDlg>(Pane(), &CSubFrame::ProcessXAxisProp, inside);
    }
    static CXAxis* PreviewAxis(CXAxisPropertyDlg& dialog) { return dialog.GetPreviewPane()->GetXAxis(); }
    static QLineEdit* GapEdit(QWidget& dialog) { return Child<QLineEdit>(dialog, CXAxisPropertyDlg::kGapEditId); }
    std::string Scale(const char* key) const { return Pane()->GetXAxis()->GetScaleProp()->GetPropA(key); }
};

TEST_F(XAxisDialog, LoadsThePeriodsAndOkWritesTheListsAndTheWeekGrid) {
    Open([&](CXAxisPropertyDlg& dialog) {
        ASSERT_NE(dialog.GetPreviewPane(), nullptr);
        EXPECT_EQ(dialog.GetPreviewPane()->GetGraphCnt(), 1) << "the candles are copied";
        EXPECT_TRUE(Child<QCheckBox>(dialog, kWeekGrid)->isChecked());
        EXPECT_EQ(Child<QComboBox>(dialog, kWeekStyle)->currentIndex(), 2);
        EXPECT_EQ(Child<QComboBox>(dialog, kWeekWidth)->currentIndex(), 3);
        EXPECT_EQ(Child<CComboBoxColor>(dialog, kWeekLine)->GetSelectedFormColor().GetPaletteID(), 5);
        EXPECT_EQ(Child<CComboBoxColor>(dialog, kWeekText)->GetSelectedFormColor().GetColor(), zel::RGB(10, 20, 30));
        EXPECT_FALSE(Child<QCheckBox>(dialog, 21181)->isChecked());
        EXPECT_FALSE(Child<QComboBox>(dialog, 21117)->isEnabled()) << "month lines off: its lists too";
        EXPECT_EQ(GapEdit(dialog)->text().toInt(), Pane()->GetXAxis()->GetRightSpan());

        // Clearing the week's box disables its lists and hides its lines in the preview only.
        Child<QCheckBox>(dialog, kWeekGrid)->click();
        for (int id : {kWeekStyle, kWeekWidth, kWeekLine, kWeekText})
            EXPECT_FALSE(Child<QComboBox>(dialog, id)->isEnabled()) << id;
        EXPECT_EQ(PreviewAxis(dialog)->GetScaleProp()->GetPropA("GRIDWEEK"), "0");
        EXPECT_EQ(Scale("GRIDWEEK"), "1");
        Pick(Child<QComboBox>(dialog, 21128), 4);
        EXPECT_EQ(PreviewAxis(dialog)->GetScaleProp()->GetPropA("LINEWIDTHYEAR"), "4");
        Click(dialog, CZelDialog::kOK);
    });
    EXPECT_EQ(Scale("GRIDWEEK"), "0");
    EXPECT_EQ(Scale("LINEWIDTHYEAR"), "4");
    EXPECT_EQ(Scale("LINETYPEWEEK"), "2") << "untouched settings stay";
}

TEST_F(XAxisDialog, GapChangesReachThePaneAtOnceAndCancelPutsTheAxisBack) {
    CXAxis* axis = Pane()->GetXAxis();
    const int span = axis->GetRightSpan(), total = axis->GetTotalCnt();
    const int start = axis->GetShowStart(), end = axis->GetShowEnd();
    Open([&](CXAxisPropertyDlg& dialog) {
        Pick(Child<QComboBox>(dialog, kWeekLine), 2);
        QLineEdit* edit = GapEdit(dialog);
        edit->selectAll();
        QTest::keyClicks(edit, "1500");
        EXPECT_EQ(edit->text(), "1000");
        EXPECT_EQ(PreviewAxis(dialog)->GetRightSpan(), 1000);
        EXPECT_EQ(axis->GetRightSpan(), 1000) << "the chart follows at once";
        EXPECT_EQ(axis->GetTotalCnt(), total - span + 1000);
        edit->setText("abc");
        EXPECT_EQ(axis->GetRightSpan(), 0) << "no number counts as 0";
        edit->setText("7");
        EXPECT_EQ(axis->GetRightSpan(), 7);
        Click(dialog, CZelDialog::kCancel);
    });
    EXPECT_EQ(axis->GetRightSpan(), span);
    EXPECT_EQ(axis->GetTotalCnt(), total);
    EXPECT_EQ(axis->GetShowStart(), start);
    EXPECT_EQ(axis->GetShowEnd(), end);
    EXPECT_EQ(Scale("LINECOLORWEEK"), CFormColor(5L).toString()) << "colours never reach the pane on Cancel";

    Open([&](CXAxisPropertyDlg& dialog) {
        GapEdit(dialog)->setText("3");
        Click(dialog, CZelDialog::kOK);
    });
    EXPECT_EQ(axis->GetRightSpan(), 3);
    EXPECT_EQ(axis->GetTotalCnt(), total - span + 3);
}

TEST_F(XAxisDialog, HoldingAnArrowForASecondStepsByTwenty) {
    qint64 now = 5000;
    Open([&](CXAxisPropertyDlg& dialog) {
        auto* spin = Child<CGapSpinBox>(dialog, CXAxisPropertyDlg::kGapSpinId);
        ASSERT_NE(spin, nullptr);
        spin->SetClock([&] { return now; });
        GapEdit(dialog)->setText("100");
        QStyleOptionSpinBox option;
        option.initFrom(spin);
        option.subControls = QStyle::SC_SpinBoxUp | QStyle::SC_SpinBoxDown | QStyle::SC_SpinBoxFrame |
                             QStyle::SC_SpinBoxEditField;
        option.stepEnabled = QAbstractSpinBox::StepUpEnabled | QAbstractSpinBox::StepDownEnabled;
        const QPoint up =
            spin->style()->subControlRect(QStyle::CC_SpinBox, &option, QStyle::SC_SpinBoxUp, spin).center();
        QTest::mousePress(spin, Qt::LeftButton, {}, up);
        EXPECT_EQ(GapEdit(dialog)->text(), "101") << "a click steps by one";
        // The arrow's own repeat runs on the toolkit's timers: its steps are waited for, however
        // late a busy machine fires them.
        EXPECT_TRUE(QTest::qWaitFor([&] { return GapEdit(dialog)->text().toInt() > 101; }, 60000))
            << "held: the arrow repeats";
        const int slow = GapEdit(dialog)->text().toInt();
        now += CGapSpinBox::kFastAfterMs;
        EXPECT_TRUE(QTest::qWaitFor([&] { return GapEdit(dialog)->text().toInt() >= slow + 20; }, 60000));
        const int fast = GapEdit(dialog)->text().toInt();
        EXPECT_EQ((fast - slow) % 20, 0) << fast << " after " << slow;
        QTest::mouseRelease(spin, Qt::LeftButton, {}, up);
        EXPECT_EQ(Pane()->GetXAxis()->GetRightSpan(), fast) << "each step is applied";

        GapEdit(dialog)->setText("995");
        spin->stepBy(1);
        EXPECT_EQ(GapEdit(dialog)->text(), "996") << "released: steps of one again";
        now += CGapSpinBox::kFastAfterMs;
        spin->stepBy(10);
        EXPECT_EQ(GapEdit(dialog)->text(), "996") << "a step past 1000 changes nothing";
        Click(dialog, CZelDialog::kOK);
    });
}

TEST_F(XAxisDialog, AFixedScaleCountHidesTheGapLabelAndInARunningFormTheBox) {
    Pane()->GetXAxis()->SetPropA("FIXEDSCALECNT", "60");
    for (int running : {0, 1}) {
        form.runMode = running;
        Open([&](CXAxisPropertyDlg& dialog) {
            EXPECT_TRUE(Child<QLabel>(dialog, CXAxisPropertyDlg::kGapLabelId)->isHidden());
            EXPECT_EQ(Child<CGapSpinBox>(dialog, CXAxisPropertyDlg::kGapSpinId)->isHidden(), running == 1);
            Click(dialog, CZelDialog::kCancel);
        });
    }
}

TEST_F(XAxisDialog, WithoutAPaneOkStillCloses) {
    IZelDialog* made = CreateZelDialog("XAxisPropertyDlg");
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(RunModal(*made, [](QWidget& window) { Click(window, CZelDialog::kOK); }), CZelDialog::kOK);
    DestroyZelDialog("XAxisPropertyDlg", made);
}

// ---- Y axis ----

enum : int { kYStyle = 21115, kYWidth = 21116, kYLine = 21119, kYText = 21118, kYGrid = 21180 };

struct YAxisDialog : PaneDialogTest {
    int Open(std::function<void(CYAxisPropertyDlg&)> inside) {
        return PaneDialogTest::Open<CYAxisPropertyDlg>(Pane(), &CSubFrame::ProcessYAxisProp, inside);
    }
    static QLineEdit* Edit(QWidget& dialog, int id) { return Child<QLineEdit>(dialog, id); }
};

TEST_F(YAxisDialog, TheApplyBoxesChooseWhichAxesTakeTheLook) {
    struct Case {
        bool allFrames, allAxes;
        // Which of: the pane's first Y axis, its second, the lower pane's first.
        bool first, second, lower;
    };
    const Case cases[] = {
        {true, true, true, true, true},
        {true, false, true, false, true},
        {false, true, true, true, false},
        {false, false, true, false, false},
    };
    CSubFrame* lower = AddVolumePane();
    CGraphBase* rsi = Pane()->CreateGraphByProp(CZelChartData::GetPropData("RSI"), 2, 0);
    ASSERT_NE(rsi, nullptr);
    Pane()->AppendGraph(rsi);
    ASSERT_EQ(Pane()->GetYAxisCnt(), 2);
    CYAxis* axes[3] = {Pane()->GetYAxis(0), Pane()->GetYAxis(1), lower->GetYAxis()};
    ASSERT_NE(axes[2], nullptr);
    for (const Case& c : cases) {
        for (CYAxis* axis : axes) {
            axis->SetPropA("LINEWIDTH", "1");
            axis->SetPropA("GRID", "0");
        }
        Open([&](CYAxisPropertyDlg& dialog) {
            EXPECT_TRUE(Child<QCheckBox>(dialog, 21368)->isChecked());
            EXPECT_TRUE(Child<QCheckBox>(dialog, 21369)->isChecked());
            Child<QCheckBox>(dialog, 21368)->setChecked(c.allFrames);
            Child<QCheckBox>(dialog, 21369)->setChecked(c.allAxes);
            EXPECT_FALSE(Child<QCheckBox>(dialog, kYGrid)->isChecked());
            Child<QCheckBox>(dialog, kYGrid)->click();
            Pick(Child<QComboBox>(dialog, kYWidth), 3);
            EXPECT_EQ(dialog.GetPreviewPane()->GetYAxis()->GetPropA("LINEWIDTH"), "3") << "the preview at once";
            EXPECT_EQ(axes[0]->GetPropA("LINEWIDTH"), "1");
            Click(dialog, CZelDialog::kOK);
        });
        const bool expected[3] = {c.first, c.second, c.lower};
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(axes[i]->GetPropA("LINEWIDTH"), expected[i] ? "3" : "1")
                << c.allFrames << c.allAxes << " axis " << i;
            EXPECT_EQ(axes[i]->GetPropA("GRID"), expected[i] ? "1" : "0") << c.allFrames << c.allAxes << " axis " << i;
        }
    }
}

TEST_F(YAxisDialog, TheFixedRangeTakesSignedBoundsInOrder) {
    struct Case {
        const char* max;
        const char* min;
        bool accepted;
    };
    const Case cases[] = {{"100", "50", true}, {"20", "-20", true}, {"0.75", "-1.5", true}, {"50", "50", false},
                          {"10", "40", false}};
    CYAxis* axis = Pane()->GetYAxis();
    for (const Case& c : cases) {
        axis->SetRangeType(0);
        prompts.prompts.clear();
        int result = Open([&](CYAxisPropertyDlg& dialog) {
            auto* type = Child<QComboBox>(dialog, 21282);
            EXPECT_FALSE(Edit(dialog, 21284)->isEnabled()) << "automatic: no bounds";
            Pick(type, CYAxisPropertyDlg::kRangeFixed);
            EXPECT_TRUE(Edit(dialog, 21284)->isEnabled());
            Edit(dialog, 21284)->clear();
            QTest::keyClicks(Edit(dialog, 21284), c.max);
            Edit(dialog, 21283)->clear();
            QTest::keyClicks(Edit(dialog, 21283), c.min);
            EXPECT_EQ(Edit(dialog, 21284)->text(), c.max) << "sign and decimals can be typed";
            EXPECT_EQ(Edit(dialog, 21283)->text(), c.min);
            Click(dialog, CZelDialog::kOK);
            EXPECT_EQ(dialog.isVisible(), !c.accepted) << c.max << " " << c.min;
            if (dialog.isVisible()) Click(dialog, CZelDialog::kCancel);
        });
        (void)result;
        if (c.accepted) {
            EXPECT_TRUE(prompts.prompts.empty());
            EXPECT_EQ(axis->GetRangeType(), 1);
            EXPECT_DOUBLE_EQ(axis->GetMaxValue(), std::stod(c.max));
            EXPECT_DOUBLE_EQ(axis->GetMinValue(), std::stod(c.min));
        } else {
            ASSERT_EQ(prompts.prompts.size(), 1u);
            EXPECT_EQ(prompts.prompts[0].text, Ansi("最小值必須小於最大值")); // UTF-8
            EXPECT_EQ(axis->GetRangeType(), 0) << "refused: nothing applied";
        }
    }
}

TEST_F(YAxisDialog, LoadsTheAxisAndGridLeavesTheTextColourEnabled) {
    CYAxis* axis = Pane()->GetYAxis();
    axis->SetPropA("GRID", "1");
    axis->SetPropA("LINETYPE", "2");
    axis->SetPropA("SCALETYPE", "3");
    axis->SetRangeType(1);
    axis->SetMinMax(1.5, 20.25);
    Open([&](CYAxisPropertyDlg& dialog) {
        EXPECT_EQ(Child<QComboBox>(dialog, kYStyle)->currentIndex(), 2);
        EXPECT_EQ(Child<QComboBox>(dialog, 21282)->currentIndex(), 1);
        EXPECT_EQ(Edit(dialog, 21283)->text(), "1.50");
        EXPECT_EQ(Edit(dialog, 21284)->text(), "20.25");
        EXPECT_TRUE(Child<QComboBox>(dialog, kYStyle)->isEnabled());
        Child<QCheckBox>(dialog, kYGrid)->click();
        for (int id : {kYStyle, kYWidth, kYLine})
            EXPECT_FALSE(Child<QComboBox>(dialog, id)->isEnabled()) << id;
        EXPECT_TRUE(Child<QComboBox>(dialog, kYText)->isEnabled());
        Click(dialog, CZelDialog::kCancel);
    });
    EXPECT_EQ(axis->GetPropA("GRID"), "1") << "Cancel leaves the pane";
    axis->SetPropA("SCALETYPE", "0");
    Open([&](CYAxisPropertyDlg& dialog) {
        EXPECT_EQ(Edit(dialog, 21283)->text(), "2") << "other scales: no decimals";
        Click(dialog, CZelDialog::kCancel);
    });
}

} // namespace

namespace {

TEST_F(XAxisDialog, Gallery) {
    Open([&](CXAxisPropertyDlg& dialog) {
        Child<QCheckBox>(dialog, 21181)->click();
        QCoreApplication::processEvents();
        SaveGalleryWidget("XAxisPropertyDlg", dialog);
        Click(dialog, CZelDialog::kCancel);
    });
}

// A strategy on the pane as 1201 has it: candles, a moving average and the strategy's graph,
// which reads the strategy kept by the caller.
CGraphSysTrade* AddStrategy(CSheet* sheet, CSysTradeProp& strategy) {
    CSubFrame* pane = sheet->GetFrame(0);
    ChartDialogTest::Add(pane, "Ma");
    CXMLParser parser;
    EXPECT_TRUE(parser.OpenNoPrefer(std::string(ZEL_SOURCE_DIR) +
                                        "/installation/Data/UserDef/SystemTrading/Strategy/MaCrossStop.xml",
                                    false));
    strategy.ReadXML(parser.GetRoot());
    strategy.m_strName = "MaCrossStop";
    auto* graph =
        dynamic_cast<CGraphSysTrade*>(pane->CreateGraphByProp(CZelChartData::GetPropData("SysTrade"), 0, 0));
    EXPECT_NE(graph, nullptr);
    if (!graph) return nullptr;
    graph->LoadSystem(&strategy);
    graph->GetOrderInfo().m_nApply = 2;
    pane->AppendGraph(graph);
    pane->AppendProperty(graph, 1);
    graph->Update();
    sheet->UpdateThis();
    sheet->UpdateAxis(nullptr);
    return graph;
}

std::string LastLegend(CGraphBase* graph) {
    return CUtilLib::ANSItoUTF8(graph->GetRemarkString(static_cast<int>(graph->GetRemarks().size()) - 1));
}

// The legends a pane drew at its last paint, in order (a legend that did not fit is not drawn).
std::vector<std::string> DrawnLegends(CSubFrame* pane) {
    std::vector<std::string> legends;
    for (int g = 0; g < pane->GetGraphCnt(); ++g) {
        CGraphBase* graph = pane->GetGraphByInsertOrder(g);
        for (size_t r = 0; r < graph->GetRemarks().size(); ++r)
            if (!graph->GetRemarks()[r]->m_rect.IsRectEmpty())
                legends.push_back(CUtilLib::ANSItoUTF8(graph->GetRemarkString(static_cast<int>(r))));
    }
    return legends;
}

// The preview's copy of a strategy graph carries the strategy's name and order settings, which
// its legend shows as the chart's does.
TEST_F(XAxisDialog, ThePreviewShowsTheStrategyLegendAsTheChartDoes) {
    CSysTradeProp strategy;
    CGraphSysTrade* graph = AddStrategy(sheet, strategy);
    ASSERT_NE(graph, nullptr);
    ASSERT_EQ(LastLegend(graph), "程式交易(MaCrossStop/自動)");
    parent.grab(); // the chart draws, placing its legends
    Open([&](CXAxisPropertyDlg& dialog) {
        CSubFrame* preview = dialog.GetPreviewPane();
        EXPECT_EQ(Graphs(preview), Graphs(Pane()));
        CGraphBase* copy = preview->GetGraphByInsertOrder(preview->GetGraphCnt() - 1);
        EXPECT_EQ(copy->GetType(), MO_TYPE_GRAPH_SYSTRADE);
        EXPECT_EQ(LastLegend(copy), LastLegend(graph));
        QCoreApplication::processEvents();
        SaveGalleryWidget("XAxisPropertyDlg_strategy", dialog);
        EXPECT_EQ(DrawnLegends(preview), DrawnLegends(Pane()));
        Click(dialog, CZelDialog::kCancel);
    });
}

// The narrower preview of the Y-axis dialog draws every legend the chart draws.
TEST_F(YAxisDialog, ThePreviewShowsEveryLegendTheChartShows) {
    // Four-digit prices: the candles' legend is then wider than the preview.
    CDataSet& data = *sheet->GetFormInterface(0)->GetDataSet();
    for (std::vector<double>* prices : {&data.m_arOpen, &data.m_arHigh, &data.m_arLow, &data.m_arClose})
        for (double& price : *prices)
            price += 1000;
    CSysTradeProp strategy;
    ASSERT_NE(AddStrategy(sheet, strategy), nullptr);
    SaveGalleryWidget("YAxisPropertyDlg_chart", parent);
    const std::vector<std::string> shown = DrawnLegends(Pane());
    ASSERT_EQ(shown.size(), 3u);
    Open([&](CYAxisPropertyDlg& dialog) {
        QCoreApplication::processEvents();
        SaveGalleryWidget("YAxisPropertyDlg_strategy", dialog);
        EXPECT_EQ(DrawnLegends(dialog.GetPreviewPane()), shown);
        Click(dialog, CZelDialog::kCancel);
    });
}

TEST_F(YAxisDialog, Gallery) {
    Pane()->GetYAxis()->SetPropA("GRID", "1");
    Open([&](CYAxisPropertyDlg& dialog) {
        Pick(Child<QComboBox>(dialog, kYWidth), 2);
        QCoreApplication::processEvents();
        SaveGalleryWidget("YAxisPropertyDlg", dialog);
        Click(dialog, CZelDialog::kCancel);
    });
}

} // namespace

namespace {

using PaneDoubleClick = PaneDialogTest;

TEST_F(PaneDoubleClick, TheAxesOpenTheirDialogs) {
    struct Case {
        CRect area;
        bool xAxis;
        const char* caption;
    };
    const Case cases[] = {{Pane()->GetBottomAxisRect(), true, "X-AXIS PROPERTY"},
                          {Pane()->GetLeftAxisRect(), false, "Y-AXIS PROPERTY"}};
    for (const Case& c : cases) {
        ASSERT_FALSE(c.area.IsRectEmpty());
        CPoint point{(c.area.left + c.area.right) / 2, (c.area.top + c.area.bottom) / 2};
        bool xSeen = false, ySeen = false;
        QString caption;
        QTimer::singleShot(0, [&] {
            QWidget* seen = QApplication::activeModalWidget();
            xSeen = dynamic_cast<CXAxisPropertyDlg*>(seen) != nullptr;
            ySeen = dynamic_cast<CYAxisPropertyDlg*>(seen) != nullptr;
            if (seen) caption = seen->windowTitle();
            if (seen) Click(*seen, CZelDialog::kCancel);
        });
        EXPECT_EQ(sheet->OnLButtonDblClk(0, point), 1);
        EXPECT_EQ(xSeen, c.xAxis);
        EXPECT_EQ(ySeen, !c.xAxis);
        EXPECT_EQ(caption, c.caption);
    }
}

} // namespace

// The chart's own "Property" command in the designer, on screen 1201's chart: a right click on
// the chart offers it, it opens the chart property dialog on the chart, and what the dialog
// changes shows in the chart at once.
#include "DesignerFixture.h"

#include "DesignView.h"
#include "MorrChart/chart/MoChart.h"
#include "MorrChart/chart/MoChartWnd.h"
#include "MorrChart/chart/MoSheetPager.h"

#include <QAction>
#include <QCheckBox>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeView>

namespace {

class ChartSetCommandTest : public DesignerTree {};

TEST_F(ChartSetCommandTest, TheChartsPropertyCommandOpensItsTreeAndTheChartShowsChangesAtOnce) {
    CDesignView* view = Window().OpenForm(FormPath("1201.xml"));
    ASSERT_NE(view, nullptr);
    auto* chart = dynamic_cast<CMoChart*>(view->Form()->GetControl("Chart"));
    ASSERT_NE(chart, nullptr);
    Window().show();
    QTest::qWait(50);
    ASSERT_FALSE(chart->GetPager()->IsShow());

    QStringList offered;
    CAnswerWhenShown menu(PickInMenu(offered, "Property"));
    QString title, root;
    bool pagerShown = false;
    bool rebuilt = false;
    CAnswerWhenShown answer([&] {
        QWidget* dialog = ShownModal();
        if (!dialog) return false;
        title = dialog->windowTitle();
        if (auto* tree = dialog->findChild<QTreeView*>("6207"))
            root = tree->model()->index(0, 0).data().toString();
        const int buildsBefore = chart->GetBackBufferBuilds();
        if (auto* pager = dialog->findChild<QCheckBox*>("6223")) QTest::mouseClick(pager, Qt::LeftButton);
        pagerShown = chart->GetPager()->IsShow();
        // The chart shows the change while the dialog is still open.
        rebuilt = WaitWithEvents([&] { return chart->GetBackBufferBuilds() > buildsBefore; }, 60000);
        SaveGalleryWidget("ChartSetDlg-DesignerChartWithTabs", *chart->GetWnd());
        dialog->findChild<QPushButton*>("1")->click();
        return true;
    });
    QTest::mousePress(view, Qt::RightButton, Qt::NoModifier, QPoint(500, 300));
    QTest::mouseRelease(view, Qt::RightButton, Qt::NoModifier, QPoint(500, 300));
    ASSERT_TRUE(menu.Wait()) << "no menu at the right click";
    ASSERT_TRUE(answer.Wait()) << offered.join("|").toStdString();

    ASSERT_EQ(title, "Chart Property - Chart") << offered.join("|").toStdString();
    EXPECT_EQ(root, "Chart");
    EXPECT_TRUE(pagerShown);
    EXPECT_TRUE(rebuilt);
    // The dialog gave the chart its tabs for good; the chart takes input again.
    EXPECT_TRUE(chart->GetPager()->IsShow());
    EXPECT_FALSE(chart->IsInModalState());
}

} // namespace

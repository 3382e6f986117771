// The skinned progress bar: positions and their clamping, the split of the status bar's message
// pane and the text beside the bar, the time estimate, painting (full and incremental, turned
// tiles for vertical bars) and putting the status bar or dialog back.
#include "BitmapProgress.h"

#include "Gallery.h"

#include <QLabel>
#include <QMainWindow>
#include <QStatusBar>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Every character is 6 pixels wide, so that splits and shortening are exact.
int SixPerChar(const QString& text) {
    return 6 * int(text.size());
}

// Opens the protected members for the cases that check them directly.
class OpenBar : public CBitmapProgress {
public:
    using CBitmapProgress::CBitmapProgress;
    using CBitmapProgress::CompactText;
    using CBitmapProgress::GetTimed;
};

// A main window whose status bar's message pane is exactly 400 pixels wide.
class StatusBarFixture : public ::testing::Test {
protected:
    void SetUp() override {
        EnsureWidgetApp();
        m_main = std::make_unique<QMainWindow>();
        m_main->statusBar()->setSizeGripEnabled(false);
        m_main->resize(400, 120);
        m_main->show();
        QStatusBar* bar = m_main->statusBar();
        m_main->resize(400 + bar->width() - bar->contentsRect().width(), 120);
        QApplication::processEvents();
        ASSERT_EQ(bar->contentsRect().width(), 400);
    }

    // A bar made as a program makes it, then driven with exact widths.
    std::unique_ptr<OpenBar> Make(const QString& text, int progress, int size, int pane = 0) {
        auto bar = std::make_unique<OpenBar>(text, 100, progress, pane, size, nullptr, false);
        bar->SetTextWidth(SixPerChar);
        bar->RefreshPanes();
        return bar;
    }
    int PaneLeft() const { return m_main->statusBar()->contentsRect().left(); }
    QString Message() const { return m_main->statusBar()->currentMessage(); }

    std::unique_ptr<QMainWindow> m_main;
};

TEST_F(StatusBarFixture, DefaultBarSplitsThePaneAtSizePlusFive) {
    m_main->statusBar()->showMessage("Ready");
    {
        CBitmapProgress bar;
        bar.SetTextWidth(SixPerChar);
        bar.SetText("Downloading the whole quote history of today");
        EXPECT_EQ(bar.GetSize(), 205);
        EXPECT_EQ(bar.GetProgress(), 1);
        EXPECT_EQ(bar.GetUpper(), 100);
        // S = 400 - 205 + 3: the text gets 198 pixels, the bar the rest of the pane.
        EXPECT_EQ(bar.geometry().left(), PaneLeft() + 198);
        EXPECT_EQ(bar.geometry().right(), PaneLeft() + 399);
        const QString shown = Message();
        EXPECT_TRUE(shown.startsWith("Downloading")) << shown.toStdString();
        EXPECT_TRUE(shown.endsWith("... (0%)")) << shown.toStdString();
        EXPECT_LE(SixPerChar(shown), 198);
    }
    // Gone: the pane shows the idle message again.
    EXPECT_EQ(Message(), "");
}

TEST_F(StatusBarFixture, SizeZeroGivesTheTextItsWidthAndMargin) {
    auto bar = Make("Saving", -1, 0);
    EXPECT_EQ(Message(), "Saving 0%");
    EXPECT_EQ(bar->geometry().left(), PaneLeft() + 12 + SixPerChar("Saving 0%"));
}

TEST_F(StatusBarFixture, ProgressModesAppendTheShare) {
    struct Case {
        int mode;
        const char* shown;
    } cases[] = {{-1, "Saving 45%"}, {1, "Saving (45%)"}, {0, "Saving"}};
    for (const Case& c : cases) {
        auto bar = Make("Saving", c.mode, 200);
        bar->SetPos(45);
        EXPECT_EQ(Message(), c.shown) << c.mode;
    }
}

TEST_F(StatusBarFixture, OneCharacterWithoutRoomMovesTheSplit) {
    // Size 390: S = W = 400 - 395 + 3 = 8, too little for even "X".
    auto bar = Make("X", 1, 390);
    EXPECT_EQ(Message(), "X (0%)");
    EXPECT_EQ(bar->geometry().left(), PaneLeft() + 12 + SixPerChar("X (0%)"));
}

TEST_F(StatusBarFixture, OtherPaneIsAStatusBarWidget) {
    auto* clock = new QLabel("12:00");
    m_main->statusBar()->addPermanentWidget(clock);
    QApplication::processEvents();
    {
        auto bar = Make("Loading", -1, 0, 1);
        EXPECT_EQ(bar->geometry(), clock->geometry());
        bar->SetPos(30);
        EXPECT_EQ(Message(), "Loading 30%");
        clock->setText("12:01");
    }
    // The pane's own text comes back.
    EXPECT_EQ(clock->text(), "12:00");
    // A pane that does not exist: no bar, setters do nothing.
    CBitmapProgress none("x", 100, 1, 5, 0, nullptr, false);
    EXPECT_EQ(none.SetPos(10), 0);
    EXPECT_TRUE(none.isHidden());
}

TEST_F(StatusBarFixture, MainWindowClosedBeforeTheBar) {
    // The status bar deletes the bar as its child: nothing is put back into the dying window.
    new CBitmapProgress("Saving", 100, 1, 0, 100, nullptr, false);
    m_main.reset();
    SUCCEED();
}

TEST_F(StatusBarFixture, CompactTextShortensWithDotsAndCountsSteps) {
    auto bar = Make("Busy", 1, 200);
    QString text = "abcdefghij";  // 60 pixels
    EXPECT_EQ(bar->CompactText(text, 60, 0), 0);
    EXPECT_EQ(text, "abcdefghij");
    // Extra 10 + half of "..." (9): drop until 6 * n + 19 <= 50, i.e. 5 characters.
    EXPECT_EQ(bar->CompactText(text, 50, 10), 5);
    EXPECT_EQ(text, "abcde...");
    // A text ending in "..." is measured without them; trailing blanks go with the cut.
    text = "ab   cdefgh...";
    EXPECT_EQ(bar->CompactText(text, 40, 0), 6);
    EXPECT_EQ(text, "ab...");
    text = "ab";
    EXPECT_EQ(bar->CompactText(text, 5, 0), -2);
    EXPECT_EQ(text, "ab");
    text = "...";
    EXPECT_EQ(bar->CompactText(text, 0, 0), 0);
    EXPECT_EQ(text, "");
}

TEST_F(StatusBarFixture, PositionsClampAndResample) {
    auto bar = Make("Busy", 1, 200);
    EXPECT_EQ(bar->SetPos(50), 0);
    EXPECT_EQ(bar->GetPos(true), 12800);
    EXPECT_TRUE(bar->SetRange(0, 1000, 1, true));
    EXPECT_EQ(bar->GetPos(), 500);
    EXPECT_EQ(bar->SetStart(300), 0);
    EXPECT_EQ(bar->GetStart(), 300);
    // Below the start: the previous position comes back, the position stays at the start.
    EXPECT_EQ(bar->SetPos(100), 500);
    EXPECT_EQ(bar->GetPos(), 300);
    EXPECT_EQ(bar->SetPos(5000), 300);
    EXPECT_EQ(bar->GetPos(), 1000);
    EXPECT_EQ(bar->SetStart(2000), 300);
    EXPECT_EQ(bar->GetStart(), 1000);
    EXPECT_EQ(bar->SetStep(250), 1);
    bar->SetStart(0);
    bar->SetPos(0);
    EXPECT_EQ(bar->StepIt(), 0);
    EXPECT_EQ(bar->OffsetPos(-1000), 250);
    EXPECT_EQ(bar->GetPos(), 0);
    // Large ranges keep 64-bit products.
    bar->SetRange(0, 2000000000);
    bar->SetPos(1000000000);
    EXPECT_EQ(bar->GetPos(true), 12800);
}

TEST_F(StatusBarFixture, EmptyRangeShowsNothingDone) {
    auto bar = Make("Busy", 3, 200);
    bar->SetRange(5, 5);
    bar->SetPos(5);
    EXPECT_EQ(bar->GetPos(true), 0);
    EXPECT_TRUE(bar->RefreshPanes());
    QString timed;
    EXPECT_TRUE(bar->GetTimed(timed));
    EXPECT_TRUE(timed.contains("0% / 100%")) << timed.toStdString();
    EXPECT_FALSE(bar->grab().isNull());
}

TEST_F(StatusBarFixture, TimeEstimateShowsDatesNotOfToday) {
    auto bar = Make("Busy", 2, 200);
    const QDateTime now(QDate(2026, 12, 16), QTime(10, 0, 0));
    // Started yesterday at 23:00, a quarter done: 11 h elapsed, 33 h to go, ends the day after.
    bar->SetClock([now] { return now.addSecs(-11 * 3600); });
    bar->Reset(false);
    bar->SetClock([now] { return now; });
    bar->SetPos(25, false);
    QString timed;
    bar->GetTimed(timed);
    EXPECT_EQ(timed.toStdString(), " (2026/12/15/03 23:00:00 - 11:00:00 - 25% / 75% - 1:09:00:00 - 2026/12/17/05 19:00:00)");
    // Started today, nothing done: no estimate, the end is now.
    bar->SetProgress(-2, false);
    bar->SetClock([now] { return now.addSecs(-3600); });
    bar->Reset(false);
    bar->SetClock([now] { return now; });
    bar->GetTimed(timed);
    EXPECT_EQ(timed.toStdString(), " 09:00:00 - 01:00:00 - 0% / 100% - 00:00:00 - 10:00:00");
}

TEST_F(StatusBarFixture, GalleryStatusBarWithTimeEstimate) {
    m_main->resize(760, 120);
    const QDateTime now(QDate(2026, 12, 16), QTime(10, 0, 0));
    CBitmapProgress bar("Downloading quote history", 100, 3, 0, 160, nullptr, false);
    bar.SetClock([now] { return now.addSecs(-754); });
    bar.Reset(false);
    bar.SetClock([now] { return now; });
    bar.SetPos(37);
    QApplication::processEvents();
    SaveGalleryWidget("BitmapProgress_StatusBar", *m_main);
    EXPECT_TRUE(m_main->statusBar()->currentMessage().startsWith("Downloading"));
}

// The application exists before the fixture's widgets.
struct WidgetApp {
    WidgetApp() { EnsureWidgetApp(); }
};

// A dialog with a tall and a wide target and a label for the text.
class DialogFixture : public ::testing::Test, private WidgetApp {
protected:
    void SetUp() override {
        m_dialog.resize(260, 240);
        m_tall.setParent(&m_dialog);
        m_tall.setGeometry(20, 20, 22, 202);
        m_tall2.setParent(&m_dialog);
        m_tall2.setGeometry(60, 20, 22, 202);
        m_wide.setParent(&m_dialog);
        m_wide.setGeometry(100, 60, 142, 18);
        m_label.setParent(&m_dialog);
        m_label.setGeometry(100, 30, 142, 20);
        m_label.setText("Idle");
        m_dialog.show();
        QApplication::processEvents();
    }
    // The colour in the middle of the bar's thickness at a point along a vertical bar.
    static QRgb AlongVertical(CBitmapProgress& bar, int y) { return bar.grab().toImage().pixel(bar.width() / 2, y); }
    static bool IsBlue(QRgb c) { return qBlue(c) > qRed(c) + 40; }

    QWidget m_dialog;
    QWidget m_tall, m_tall2, m_wide;
    QLabel m_label;
};

TEST_F(DialogFixture, VerticalBarGrowsDownwardReversedUpward) {
    CBitmapProgress down(&m_tall, 100, nullptr, false, nullptr, QString(), 0);
    CBitmapProgress up(&m_tall2, 100, nullptr, true, nullptr, QString(), 0);
    EXPECT_EQ(down.geometry(), m_tall.geometry());
    EXPECT_EQ(down.GetSize(), 202);
    down.SetPos(50);
    up.SetPos(50);
    EXPECT_TRUE(IsBlue(AlongVertical(down, 30)));
    EXPECT_FALSE(IsBlue(AlongVertical(down, 180)));
    EXPECT_FALSE(IsBlue(AlongVertical(up, 30)));
    EXPECT_TRUE(IsBlue(AlongVertical(up, 180)));
    // Turned tiles: across the bar the skin's gradient runs from light to dark, left to right.
    const QImage picture = down.grab().toImage();
    EXPECT_GT(qBlue(picture.pixel(3, 30)), qBlue(picture.pixel(down.width() - 4, 30)));
    SaveGalleryWidget("BitmapProgress_Dialog", m_dialog);
}

TEST_F(DialogFixture, TextGoesToTheLabelAndBack) {
    {
        CBitmapProgress bar(&m_wide, 200, nullptr, false, &m_label, "Copying", 1);
        bar.SetPos(90);
        EXPECT_EQ(m_label.text(), "Copying (45%)");
        EXPECT_FALSE(bar.isHidden());
        SaveGalleryWidget("BitmapProgress_DialogText", m_dialog);
    }
    EXPECT_EQ(m_label.text(), "Idle");
}

TEST_F(DialogFixture, WithoutTargetEverySetterDoesNothing) {
    CBitmapProgress bar(nullptr, 100, nullptr, false, nullptr, "x", 1);
    EXPECT_EQ(bar.SetPos(10), 0);
    EXPECT_FALSE(bar.SetRange(0, 10));
    EXPECT_EQ(bar.SetStep(3), 0);
    EXPECT_FALSE(bar.RefreshPanes());
    EXPECT_TRUE(bar.SetSize(10));
    EXPECT_TRUE(bar.isHidden());
}

TEST_F(DialogFixture, IncrementalPaintingMatchesAFullPaint) {
    struct Step {
        int start, pos;
    } steps[] = {{0, 7}, {0, 30}, {0, 31}, {0, 80}, {10, 80}, {40, 80}, {5, 60}, {5, 20}, {5, 100}, {90, 100}};
    for (bool reverse : {false, true}) {
        for (QWidget* target : {static_cast<QWidget*>(&m_wide), static_cast<QWidget*>(&m_tall)}) {
            CBitmapProgress moving(target, 100, nullptr, reverse, nullptr, QString(), 0);
            moving.grab();
            for (const Step& s : steps) {
                // Lowering the start first lets it go below the position, as a caller would.
                moving.SetStart(0, false);
                moving.SetPos(s.pos, false);
                moving.SetStart(s.start, false);
                const QImage incremental = moving.grab().toImage();
                CBitmapProgress fresh(target, 100, nullptr, reverse, nullptr, QString(), 0);
                fresh.SetPos(s.pos, false);
                fresh.SetStart(s.start, false);
                EXPECT_EQ(incremental, fresh.grab().toImage()) << s.start << ".." << s.pos << " reverse " << reverse;
            }
        }
    }
}

}  // namespace

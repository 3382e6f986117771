// The option chain picker as the futures and option input opens it: the grid's columns and
// cells, picking through the modal loop, misses, keys, scrolling, the product list and the
// stock-option mode.

#include "OptionDialog.h"
#include "CodeComboFixture.h"

#include <QApplication>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollBar>
#include <QTimer>
#include <QTreeWidget>
#include <QWheelEvent>

namespace {

// Form variables and market names handed to MakeFuOpt. Tests that open "option" through Open, or
// through the input's own button, work on the fixture's TXO and CDO options; the others add their
// own market "opt" beside them. A pick is later read back through the form variable.
const std::string kMarkets = "<FORMVAR>CODE</FORMVAR><FORMVARMARKET>MARKET</FORMVARMARKET>"
                             "<FUTURECODE>future</FUTURECODE><OPTIONCODE>option</OPTIONCODE>";

// Tests open the picker in two ways. Open shows it without a modal loop, so the test body can go
// on driving and checking it; the modal test clicks the input's option button and has to act from
// a timer instead. Cells() gives the clickable rectangles with their codes, which the helpers
// below filter, aim at and compare with the columns.
class OptionDialogTest : public CodeComboFixture {
protected:
    // An option market "opt" of one product with the given strikes and expiries (YYYYMMDD).
    static void Market(const std::string& product, int strikes, const std::vector<std::string>& expiries,
                       int atm = -1) {
        // Calling Market again puts a new set of options under the same name, and a dialog opened
        // afterwards shows that set. The scrolling test relies on this to go from 80 strikes to 5.
        CCodeMarket* market = CCodeTable::AddNewMarket("opt");
        for (int i = 0; i < strikes; ++i)
            for (const std::string& expiry : expiries)
                for (const char* cp : {"C", "P"}) {
                    // Product, five-digit strike, C or P, then YYMM: ABO, 10000, C and 20260121
                    // give ABO10000C2601. Two expiries in the same month would give the same code,
                    // so pass at most one per month.
                    const std::string code = product + std::to_string(10000 + i) + cp + expiry.substr(2, 4);
                    CCodeFields* f = CCodeTable::AddNewCode(market, code);
                    f->Set("Code", code);
                    f->Set("Name", product + " x");
                    f->Set("Market", product);
                    f->Set("Strikeprice", std::to_string(10000 + i));
                    f->Set("ExpDay", expiry);
                    f->Set("CPFlag", cp);
                    // The default atm of -1 equals no index, so no strike is marked as at the
                    // money.
                    f->Set("ATM", i == atm ? "1" : "0");
                }
    }
    // The returned pointer is a local of the test, so the dialog is destroyed at the end of the
    // test body, before the fixture is torn down.
    std::unique_ptr<OptionDialog> Open(CZelFuOptComboCtrl& input, const std::string& market) {
        auto dialog = std::make_unique<OptionDialog>(input.Box());
        dialog->SetMarket(market);
        dialog->show();
        return dialog;
    }
    static QPoint Centre(const BUTTONRECT& cell) {
        return QPoint((cell.rect.left + cell.rect.right) / 2, (cell.rect.top + cell.rect.bottom) / 2);
    }
    // The cells whose code begins with prefix.
    static std::vector<BUTTONRECT> CellsOf(const OptionDialog& dialog, const std::string& prefix) {
        std::vector<BUTTONRECT> cells;
        for (const BUTTONRECT& cell : dialog.Cells())
            if (cell.code.rfind(prefix, 0) == 0) cells.push_back(cell);
        return cells;
    }
    // Compares the left and right edges only; the row a cell stands in plays no part.
    static bool Within(const BUTTONRECT& cell, const CRect& column) {
        return cell.rect.left >= column.left && cell.rect.right <= column.right;
    }
};

TEST_F(OptionDialogTest, TxoShowsItsMonthsAndWeeklySeriesAroundTheStrikes) {
    auto& input = MakeFuOpt(kMarkets);
    auto dialog = Open(input, "option");
    EXPECT_EQ(dialog->Chain().Products(), (std::vector<std::string>{"TXO", "CDO"}));
    ASSERT_EQ(dialog->ProductList()->topLevelItemCount(), 2);
    EXPECT_EQ(dialog->ProductList()->topLevelItem(0)->text(0), QString::fromUtf8("臺指選擇權"));
    EXPECT_EQ(dialog->CurrentProduct(), "TXO");
    // Six monthly expiries and the weekly series W4, W5 and W1.
    EXPECT_EQ(dialog->ColumnCount(), 9);
    // The two sides mirror each other around the strikes, so a series at index i among the puts is
    // at 2 - i among the calls: W4 is put column 0 and call column 2.
    EXPECT_EQ(dialog->WeeklyHeadings(false), (std::vector<std::string>{"W4", "W5", "W1"}));
    EXPECT_EQ(dialog->WeeklyHeadings(true), (std::vector<std::string>{"W1", "W5", "W4"}));
    // Each weekly series under its own heading on both sides.
    for (const auto& [prefix, put, call] : {std::tuple{"TX4", 0, 2}, {"TX5", 1, 1}, {"TX1", 2, 0}}) {
        const auto cells = CellsOf(*dialog, prefix);
        // Without this check a series with no cells would pass, as the loop below would have
        // nothing to test.
        ASSERT_FALSE(cells.empty()) << prefix;
        for (const BUTTONRECT& cell : cells) {
            // Character 8 follows the three-letter product and the five-digit strike. A to L there
            // marks a call, a later letter a put.
            const bool isCall = cell.code[8] >= 'A' && cell.code[8] <= 'L';
            EXPECT_TRUE(Within(cell, dialog->WeeklyColumns(isCall)[isCall ? call : put])) << cell.code;
        }
    }
    // Calls of the nearest month next to the strike column, puts of it right after.
    for (const BUTTONRECT& cell : CellsOf(*dialog, "TXO")) {
        // Month letter and year digit: L6 is the December 2026 call and X6 the put of the same
        // month. That is the nearest expiry, hence column 0 on both sides.
        if (cell.code.substr(8, 2) != "L6" && cell.code.substr(8, 2) != "X6") continue;
        EXPECT_TRUE(Within(cell, dialog->MonthColumns(cell.code[8] == 'L')[0])) << cell.code;
    }
    EXPECT_EQ(dialog->MonthColumns(true)[0].right + 50, dialog->MonthColumns(false)[0].left);
    EXPECT_EQ(dialog->Chain().AtmStrike(), "23000");
    EXPECT_EQ(dialog->TopRow(), dialog->Chain().GetCentredTopRow(dialog->VisibleRows()));
    EXPECT_EQ(dialog->MonthHeading("2612"), "12");
    EXPECT_EQ(dialog->StrikeHeading(), QString::fromUtf8("月份"));
    SaveGalleryWidget("OptionChainPicker", *dialog);
}

TEST_F(OptionDialogTest, AProductWithThreeExpiriesHasThreeColumnsASide) {
    Market("ABO", 5, {"20260121", "20260218", "20260318"});
    auto& input = MakeFuOpt(kMarkets);
    auto dialog = Open(input, "opt");
    EXPECT_EQ(dialog->ColumnCount(), 3);
    // Titles 105 wide: calls from 3, the strike column from 108, puts from 158.
    EXPECT_EQ(dialog->MonthColumns(true)[2].left, 3);
    EXPECT_EQ(dialog->MonthColumns(true)[0].right, 108);
    EXPECT_EQ(dialog->MonthColumns(false)[0].left, 158);
    // Column 0 touches the strike column on both sides, so calls count leftwards and puts
    // rightwards. The edges add up as 3 + 105 = 108, 108 + 50 = 158 and 158 + 105 = 263.
    EXPECT_EQ(dialog->MonthColumns(false)[2].right, 263);
    // Strikes times expiries times call and put, 30 in all. This needs all five rows to be on
    // screen, since rows out of view have no cells.
    EXPECT_EQ(dialog->Cells().size(), 5u * 3 * 2);
    EXPECT_TRUE(dialog->WeeklyHeadings(false).empty());

    Market("RTO", 2, {"20240117"});
    auto years = Open(input, "opt");
    // The heading keeps the year here, where 2612 became 12 for TXO, and the strike heading gains
    // the year to match.
    EXPECT_EQ(years->MonthHeading("2401"), "2401");
    EXPECT_EQ(years->StrikeHeading(), QString::fromUtf8("年月份"));
}

TEST_F(OptionDialogTest, TheModalPickerSelectsAPickedCellAndResetsOnAMiss) {
    auto& input = MakeFuOpt(kMarkets);
    input.Box()->SetText("TXFL6     ");
    m_script.events.clear();
    std::string picked;
    bool openAfterKeys = false, openAfterMiss = false;
    // A start value that differs from the expected empty string, so a timer callback that never
    // ran can't pass for a cleared code.
    std::string codeAfterMiss = "unchanged";
    // Must be queued before the click below, which doesn't return until the picker closes; the
    // callback then runs inside the modal loop. Results go into locals and are checked once the
    // loop has ended.
    QTimer::singleShot(0, [&] {
        OptionDialog* dialog = input.OptionPicker();
        if (!dialog) return;
        // A plain QDialog would close on Escape; the picker has to stay open for all three keys,
        // whether the list or the dialog receives them.
        for (int key : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Enter}) {
            QTest::keyClick(dialog->ProductList(), static_cast<Qt::Key>(key));
            QTest::keyClick(dialog, static_cast<Qt::Key>(key));
        }
        openAfterKeys = dialog->isVisible();
        // The bottom left corner of the drawing area, where no cell lies.
        QTest::mouseClick(dialog->Area(), Qt::LeftButton, {}, QPoint(5, dialog->Area()->height() - 3));
        openAfterMiss = dialog->isVisible();
        codeAfterMiss = input.CurrentCode();
        if (!dialog->Cells().empty()) {
            // Copied before the click, because the pick closes the dialog.
            picked = dialog->Cells().front().code;
            QTest::mouseClick(dialog->Area(), Qt::LeftButton, {}, Centre(dialog->Cells().front()));
        }
        // Ends the loop should the pick not have closed it.
        QTimer::singleShot(2000, dialog, [dialog] { dialog->reject(); });
    });
    input.OptionButton(false)->click();
    EXPECT_TRUE(openAfterKeys);
    EXPECT_TRUE(openAfterMiss);
    EXPECT_EQ(codeAfterMiss, "");
    ASSERT_FALSE(picked.empty());
    EXPECT_EQ(input.CurrentCode(), picked);
    // The miss fired nothing; the pick fired SELCHANGE with the option in the form variable.
    ASSERT_EQ(m_script.events.size(), 1u);
    EXPECT_EQ(m_script.events[0].function, "OnSel");
    EXPECT_EQ(m_script.events[0].formVar, picked);
    EXPECT_EQ(input.OptionPicker(), nullptr);
}

TEST_F(OptionDialogTest, ScrollingStopsAtBothEnds) {
    auto& input = MakeFuOpt(kMarkets);
    // The last strike is at the money, so centring would run past the end and is held at the last
    // full page. With 20 visible rows, 79 - 10 = 69 becomes 60.
    Market("ABO", 80, {"20260121"}, 79);
    auto dialog = Open(input, "opt");
    const int v = dialog->VisibleRows();
    const int last = 80 - v;
    ASSERT_GT(v, 0);
    // Keeps the page up further down clear of the top: last - 1 - v is then at least 0.
    ASSERT_GT(last, v);
    EXPECT_EQ(dialog->TopRow(), last);
    QScrollBar* bar = dialog->ScrollBar();
    bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(dialog->TopRow(), last);
    // Sent to the dialog: the drawing area passes the wheel on, which sent events do not show.
    QWheelEvent down(QPointF(10, 10), QPointF(10, 10), {}, QPoint(0, -120), Qt::NoButton, {},
                     Qt::NoScrollPhase, false);
    QApplication::sendEvent(dialog.get(), &down);
    EXPECT_EQ(dialog->TopRow(), last);
    bar->triggerAction(QAbstractSlider::SliderSingleStepSub);
    EXPECT_EQ(dialog->TopRow(), last - 1);
    EXPECT_EQ(bar->value(), last - 1);
    bar->triggerAction(QAbstractSlider::SliderPageStepSub);
    EXPECT_EQ(dialog->TopRow(), last - 1 - v);
    // The first page down reaches last - 1, and the second has one row left to move and stops at
    // last.
    bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
    bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(dialog->TopRow(), last);
    dialog->OnVScroll(OptionDialog::SB_THUMBTRACK, 0);
    EXPECT_EQ(dialog->TopRow(), 0);
    QWheelEvent up(QPointF(10, 10), QPointF(10, 10), {}, QPoint(0, 120), Qt::NoButton, {}, Qt::NoScrollPhase,
                   false);
    QApplication::sendEvent(dialog.get(), &up);
    EXPECT_EQ(dialog->TopRow(), 0);
    QApplication::sendEvent(dialog.get(), &down);
    // One wheel notch of 120 moves one row.
    EXPECT_EQ(dialog->TopRow(), 1);
    // Only the rows on screen have cells.
    EXPECT_EQ(static_cast<int>(dialog->Cells().size()), 2 * v);

    // Fewer strikes than rows: nothing scrolls.
    Market("ABO", 5, {"20260121"}, 4);
    auto few = Open(input, "opt");
    few->ScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
    QApplication::sendEvent(few.get(), &down);
    EXPECT_EQ(few->TopRow(), 0);
}

TEST_F(OptionDialogTest, TheProductListAndTheStockOptionMode) {
    auto& input = MakeFuOpt(kMarkets);
    auto dialog = Open(input, "option");
    QTreeWidget* list = dialog->ProductList();
    list->setFocus();
    list->setCurrentItem(list->topLevelItem(0));
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_EQ(dialog->CurrentProduct(), "CDO");
    ASSERT_FALSE(dialog->Cells().empty());
    // Equal counts mean that no TXO cell is left after the switch.
    EXPECT_EQ(CellsOf(*dialog, "CDO").size(), dialog->Cells().size());
    QTest::keyClick(list, Qt::Key_Up);
    EXPECT_EQ(dialog->CurrentProduct(), "TXO");

    dialog->ModeButton(1)->click();
    EXPECT_EQ(dialog->Mode(), 1);
    EXPECT_EQ(dialog->CurrentProduct(), "");
    EXPECT_TRUE(dialog->Cells().empty());
    EXPECT_TRUE(dialog->CodeEdit()->isEnabled());
    EXPECT_EQ(list->topLevelItemCount(), 1); // CDO, the one product with an underlying
    // A partial code matches nothing: 233 empties the list, and the final 0 completes 2330, the
    // underlying of CDO.
    QTest::keyClicks(dialog->CodeEdit(), "233");
    EXPECT_EQ(list->topLevelItemCount(), 0);
    QTest::keyClicks(dialog->CodeEdit(), "0");
    ASSERT_EQ(list->topLevelItemCount(), 1);
    list->setCurrentItem(list->topLevelItem(0));
    EXPECT_EQ(dialog->CurrentProduct(), "CDO");
    EXPECT_FALSE(dialog->Cells().empty());

    // Going back undoes the stock-option mode: the typed code is dropped, the full list returns
    // and its first product is selected again.
    dialog->ModeButton(0)->click();
    EXPECT_EQ(dialog->Mode(), 0);
    EXPECT_EQ(dialog->CurrentProduct(), "TXO");
    EXPECT_EQ(dialog->CodeEdit()->text(), "");
    EXPECT_FALSE(dialog->CodeEdit()->isEnabled());
    EXPECT_EQ(list->topLevelItemCount(), 2);
}

TEST_F(OptionDialogTest, AnUnknownMarketOpensEmpty) {
    auto& input = MakeFuOpt(kMarkets);
    auto dialog = Open(input, "nosuchmarket");
    EXPECT_EQ(dialog->ProductList()->topLevelItemCount(), 0);
    EXPECT_EQ(dialog->CurrentProduct(), "");
    EXPECT_TRUE(dialog->Cells().empty());
    // A click hits nothing and sets nothing.
    input.Box()->SetText("TXFL6     ");
    // The code is set after opening, so it shows what the click alone does: it stays, whereas in
    // the modal test the code is empty after a miss.
    QTest::mouseClick(dialog->Area(), Qt::LeftButton, {}, QPoint(20, 40));
    EXPECT_EQ(input.CurrentCode(), "TXFL6     ");
}

} // namespace

// The futures picker as the futures menu opens it: rows and month buttons from the "forder"
// table, picks, resets, double-clicks, paging, the stock-futures filter and reopening.

#include "SelFuture.h"
#include "CodeComboFixture.h"

#include <QLineEdit>
#include <QPainter>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>

namespace {

const std::string kMarkets = "<FORMVAR>CODE</FORMVAR><FORMVARMARKET>MARKET</FORMVARMARKET>"
                             "<FUTURECODE>future</FUTURECODE><OPTIONCODE>option</OPTIONCODE>";

class SelFutureTest : public CodeComboFixture {
protected:
    CSelFuture& Open(CZelFuOptComboCtrl& input) {
        input.FutureButton(0)->OnCommand(CFutureButton::kFuturesPickerId);
        EXPECT_NE(input.FuturesPicker(), nullptr);
        return *input.FuturesPicker();
    }
    static QPoint Centre(const CRect& r) { return QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2); }
    // A "forder" table of products with contracts in the given expiries (YYYYMMDD).
    static void Forder(const std::vector<std::string>& products, const std::vector<std::string>& expiries) {
        CCodeMarket* market = CCodeTable::AddNewMarket("forder");
        for (const std::string& product : products)
            for (const std::string& expiry : expiries) {
                const std::string code = product + expiry.substr(2, 4);
                CCodeFields* f = CCodeTable::AddNewCode(market, code);
                f->Set("Code", code);
                f->Set("Name", product + " " + expiry.substr(0, 6));
                f->Set("ExpDay", expiry);
                f->Set("Market", product);
                f->Set("StockCode", B5("　"));
            }
    }
};

TEST_F(SelFutureTest, RowsFollowTheSortFileAndMonthButtonsPick) {
    auto& input = MakeFuOpt(kMarkets);
    m_script.events.clear();
    CSelFuture& picker = Open(input);
    EXPECT_TRUE(picker.isVisible());
    EXPECT_EQ(picker.windowTitle(), "OPTION TABLE");
    EXPECT_EQ(picker.size(), QSize(693, 503));
    const QRect field(input.Box()->mapToGlobal(QPoint(0, 0)), input.Box()->size());
    EXPECT_EQ(picker.pos(), QPoint(field.left(), field.bottom() + 2));

    ASSERT_EQ(picker.Rows().size(), 6u);
    EXPECT_EQ(std::vector<std::string>(picker.Rows().begin(), picker.Rows().begin() + 4),
              (std::vector<std::string>{"TXF", "MXF", "EXF", "FXF"}));
    ASSERT_FALSE(picker.LabelCells().empty());
    EXPECT_EQ(picker.Data().Label("TXF"), B5("臺股期貨"));
    const std::vector<BUTTONRECT>* months = picker.MonthCells("TXF");
    ASSERT_NE(months, nullptr);
    ASSERT_EQ(months->size(), 5u);
    EXPECT_EQ(months->front().code, "TXFL6     ");
    EXPECT_EQ(months->front().rect.left, 271);

    QTest::mouseClick(&picker, Qt::LeftButton, {}, Centre((*months)[1].rect));
    EXPECT_EQ(input.CurrentCode(), "TXFA7     ");
    EXPECT_FALSE(picker.isVisible());
    ASSERT_EQ(m_script.events.size(), 1u);
    EXPECT_EQ(m_script.events[0].function, "OnSel");

    // A click on the heading row clears the input without an event and hides the picker.
    Open(input);
    EXPECT_TRUE(picker.isVisible());
    QTest::mouseClick(&picker, Qt::LeftButton, {}, QPoint(400, 40));
    EXPECT_EQ(input.CurrentCode(), "");
    EXPECT_EQ(Var("CODE"), "");
    EXPECT_FALSE(picker.isVisible());
    EXPECT_EQ(m_script.events.size(), 1u);
}

TEST_F(SelFutureTest, ADoubleClickOnANamePicksItsNearestMonth) {
    auto& input = MakeFuOpt(kMarkets);
    input.Box()->SetText("RESET");
    CSelFuture& picker = Open(input);
    const BUTTONRECT& label = picker.LabelCells().at(1); // MXF
    QTest::mouseClick(&picker, Qt::LeftButton, {}, Centre(label.rect));
    // A single click picks nothing.
    EXPECT_TRUE(picker.isVisible());
    EXPECT_EQ(input.CurrentCode(), "");
    QTest::mouseDClick(&picker, Qt::LeftButton, {}, Centre(label.rect));
    QTest::mouseRelease(&picker, Qt::LeftButton, {}, Centre(label.rect));
    EXPECT_EQ(input.CurrentCode(), "MXFL6     ");
    EXPECT_FALSE(picker.isVisible());
}

TEST_F(SelFutureTest, MonthsShowFromTheFirstPositionAndPagesStopAtTheLastFullOne) {
    std::vector<std::string> products;
    for (char a = 'A'; a <= 'Z'; ++a)
        for (char b : {'A', 'B'})
            if (products.size() < 40) products.push_back(std::string("Z") + a + b);
    Forder(products, {"20270616", "20270120", "20270317"});
    auto& input = MakeFuOpt(kMarkets);
    CSelFuture& picker = Open(input);
    ASSERT_EQ(picker.Rows().size(), 40u);
    const auto contracts = picker.Data().Contracts("ZAA");
    ASSERT_EQ(contracts.size(), 3u);
    EXPECT_EQ(contracts[0]->month, "1");
    EXPECT_EQ(contracts[1]->month, "3");
    EXPECT_EQ(contracts[2]->month, "6");
    const std::vector<BUTTONRECT>& months = *picker.MonthCells("ZAA");
    for (size_t i = 0; i < months.size(); ++i)
        EXPECT_EQ(months[i].rect.left, 271 + 67 * static_cast<int>(i));
    EXPECT_EQ(months[0].code, "ZAA2701");
    EXPECT_EQ(picker.Data().Label("ZAA"), "ZAA");

    QScrollBar* bar = picker.ScrollBar();
    bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(picker.TopRow(), 18);
    bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(picker.TopRow(), 22);
    bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(picker.TopRow(), 22);
    EXPECT_EQ(picker.LabelCells().size(), 18u);
    EXPECT_EQ(picker.LabelCells().back().code, picker.Rows().back());
    bar->triggerAction(QAbstractSlider::SliderSingleStepSub);
    EXPECT_EQ(picker.TopRow(), 21);
    // Hiding keeps the scroll position.
    QTest::keyClick(&picker, Qt::Key_Escape);
    Open(input);
    EXPECT_EQ(picker.TopRow(), 21);
    EXPECT_EQ(picker.LabelCells().front().code, picker.Rows()[21]);
}

TEST_F(SelFutureTest, TheStockFuturesFilterAndReopening) {
    auto& input = MakeFuOpt(kMarkets);
    CSelFuture& picker = Open(input);
    const std::vector<std::string> all = picker.Rows();
    QImage allImage = picker.grab().toImage();

    picker.ModeButton(1)->click();
    EXPECT_EQ(picker.Mode(), 1);
    EXPECT_TRUE(picker.StockEdit()->isEnabled());
    EXPECT_EQ(picker.Rows(), (std::vector<std::string>{"CDF", "DHF"}));
    QTest::keyClicks(picker.StockEdit(), "2330");
    EXPECT_EQ(picker.Rows(), (std::vector<std::string>{"CDF"}));
    // A stock without futures changes nothing.
    picker.StockEdit()->setText("1101");
    EXPECT_EQ(picker.Rows(), (std::vector<std::string>{"CDF"}));
    picker.StockEdit()->setText("2330");
    QImage stockImage = picker.grab().toImage();

    // Escape hides; opening again shows the same rows and mode next to the field, which now
    // sits at the screen's bottom right: right edges aligned, the picker above the field.
    QTest::keyClick(&picker, Qt::Key_Escape);
    EXPECT_FALSE(picker.isVisible());
    const QRect screen = m_window.screen()->geometry();
    m_window.move(screen.right() - 250, screen.bottom() - 60);
    Open(input);
    EXPECT_TRUE(picker.isVisible());
    EXPECT_EQ(picker.Mode(), 1);
    EXPECT_EQ(picker.Rows(), (std::vector<std::string>{"CDF"}));
    const QRect field(input.Box()->mapToGlobal(QPoint(0, 0)), input.Box()->size());
    ASSERT_GT(field.right(), 693);
    EXPECT_EQ(picker.geometry().right(), field.right());
    EXPECT_EQ(picker.geometry().bottom() + 1, field.top());

    picker.ModeButton(0)->click();
    EXPECT_EQ(picker.Mode(), 0);
    EXPECT_EQ(picker.Rows(), all);
    EXPECT_EQ(picker.TopRow(), 0);
    EXPECT_EQ(picker.StockEdit()->text(), "");
    EXPECT_FALSE(picker.StockEdit()->isEnabled());

    QImage both(allImage.width() * 2 + 10, allImage.height(), QImage::Format_ARGB32);
    both.fill(Qt::white);
    {
        QPainter painter(&both);
        painter.drawImage(0, 0, allImage);
        painter.drawImage(allImage.width() + 10, 0, stockImage);
    }
    SaveGalleryImage("FuturesPicker", both);
}

TEST_F(SelFutureTest, WithoutForderThePickerShowsOnlyItsHeadings) {
    CCodeTable::AddNewMarket("forder");
    auto& input = MakeFuOpt(kMarkets);
    CSelFuture& picker = Open(input);
    EXPECT_TRUE(picker.Rows().empty());
    EXPECT_TRUE(picker.LabelCells().empty());
    picker.ScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(picker.TopRow(), 0);
}

} // namespace

// The notices the input check ends with: an option bought at market, a staff order of many
// far-month lots, a product on the notice list and a borrowed-stock sell, each a form the user
// agrees to or declines; and the nearest-month test behind the staff notice.
#include "OrderRoadFixture.h"

namespace {

class OrderPromptTest : public OrderRoadTest {
protected:
    void SetUp() override {
        OrderRoadTest::SetUp();
        LoadShippedCodes();
    }
    // The answer a notice form gives; a form not written is missing from the folder.
    void Answer(const std::string& form, int result) { m_root.Write("Form/" + form, std::to_string(result)); }
    void Setting(const std::string& file, const std::string& name, int value) {
        m_root.Write("Data/UserDef/" + file, "<USRDEFDATA><" + name + "><ITEM>" + std::to_string(value) +
                                                 "</ITEM></" + name + "></USRDEFDATA>");
    }

    // A one-line futures or options order of the code, as the order screens fill it.
    CZelOrderBtn& FOOrder(const std::string& code, const std::string& quantity = "1",
                          const std::string& priceType = "L") {
        CZelOrderBtn& button = Button({"ACCOUNT_IN", "PWD_IN", "CODE_IN", "PRICE_IN", "QUANTITY_IN", "BUYSELL_IN",
                                       "C_FUT_CODE_IN", "PRICETYPE_IN"},
                                      "F");
        Set("ACCOUNT_IN", {"S9A95   0012345"});
        Set("PWD_IN", {""});
        Set("CODE_IN", {code});
        Set("PRICE_IN", {"120"});
        Set("QUANTITY_IN", {quantity});
        Set("BUYSELL_IN", {"B"});
        Set("C_FUT_CODE_IN", {""});
        Set("PRICETYPE_IN", {priceType});
        return button;
    }
    std::string Checked(CZelOrderBtn& button) {
        std::string error;
        const bool passed = button.CheckInputBeforeOrder(error);
        return error + (passed ? " go" : " stop");
    }
    std::string Notice(const char* form) const { return std::string(form) + "|" + CUtilLib::UTF8toANSI(" 警語!"); }
};

TEST_F(OrderPromptTest, AnOptionBoughtAtMarketAsksFirstAndAnAgreementSkipsTheOtherNotices) {
    Answer("Prompt.xml", 1);
    Answer("Prompt_Qty.xml", 1);
    m_user.m_nLoginKind = 2;
    // A far-month option of many lots by staff would ask too, but the first agreement ends it.
    CZelOrderBtn& button = FOOrder("TXO21800A7", "50", "M");
    EXPECT_EQ(Checked(button), "0,0 go");
    EXPECT_EQ(Dialogs(), std::vector<std::string>{Notice("Prompt.xml")});
    // The notice shows the order.
    const std::string shown = ShownDialogs().at(0);
    for (const char* part : {"|ACC|S9A95   0012345", "|COD|TXO21800A7", "|QTY|50", "|PRT|M", "|TOT|1", "|YCH|1"})
        EXPECT_NE(shown.find(part), std::string::npos) << part << " in " << shown;

    // Declined, the order stops with nothing to report.
    Answer("Prompt.xml", 0);
    EXPECT_EQ(Checked(button), "0,0 stop");
    // A combination line, a sell or a limit order is not asked.
    Set("BUYSELL_IN", {"S"});
    EXPECT_EQ(Checked(button), "0,0 go");
    EXPECT_EQ(Dialogs().back(), Notice("Prompt_Qty.xml"));
}

TEST_F(OrderPromptTest, WithoutThePromptSettingAMarketBuyIsNotAsked) {
    Setting("3309_Setting.xml", "Prompt", 0);
    CZelOrderBtn& button = FOOrder("TXO21800L6", "1", "M");
    EXPECT_EQ(Checked(button), "0,0 go");
    EXPECT_TRUE(Dialogs().empty());
}

TEST_F(OrderPromptTest, AMissingNoticeFormStopsTheOrder) {
    CZelOrderBtn& button = FOOrder("TXO21800L6", "1", "M");
    EXPECT_EQ(button.OrderNow(), 0);
    EXPECT_EQ(Events("ORDSENDBEFORE"), std::vector<std::string>{"ORDSENDBEFORE(0,0)"});
    EXPECT_TRUE(m_main->sent.empty());
}

// Staff are asked about an order of more lots than their setting allows, unless it is of the
// nearest month.
TEST_F(OrderPromptTest, StaffAreAskedAboutManyLotsOfAFarMonth) {
    Answer("Prompt_Qty.xml", 0);
    m_user.m_nLoginKind = 2;
    CZelOrderBtn& nearest = FOOrder("TXFL6     ", "11");
    EXPECT_EQ(Checked(nearest), "0,0 go");
    CZelOrderBtn& far = FOOrder("TXFA7     ", "11");
    EXPECT_EQ(Checked(far), "21,0 stop");
    EXPECT_EQ(Dialogs(), std::vector<std::string>{Notice("Prompt_Qty.xml")});
    Set("QUANTITY_IN", {"10"});
    EXPECT_EQ(Checked(far), "0,0 go");
    // Customers are not asked.
    m_user.m_nLoginKind = 1;
    Set("QUANTITY_IN", {"11"});
    EXPECT_EQ(Checked(far), "0,0 go");
    EXPECT_EQ(Dialogs().size(), 1u);
}

// The products of the notice list ("fonotify"), and every stock option by its "ASO" entry.
TEST_F(OrderPromptTest, AProductOnTheNoticeListAsksFirst) {
    CZelOrderBtn& listed = FOOrder("EXFL6     ");
    EXPECT_EQ(Checked(listed), "21,0 stop"); // the form is missing
    Answer("FONotify.xml", 0);
    EXPECT_EQ(Checked(listed), "21,0 stop");
    Answer("FONotify.xml", 1);
    EXPECT_EQ(Checked(listed), "0,0 go");
    CZelOrderBtn& stockOption = FOOrder("CDO01150L6");
    EXPECT_EQ(Checked(stockOption), "0,0 go");
    EXPECT_EQ(Dialogs(), (std::vector<std::string>(3, Notice("FONotify.xml"))));
    CZelOrderBtn& indexFuture = FOOrder("TXFL6     ");
    EXPECT_EQ(Checked(indexFuture), "0,0 go");
    EXPECT_EQ(Dialogs().size(), 3u);
}

// A speed order selling borrowed stock shows the borrow notice; declining it lets the order go
// on, and a screen that picks its lines never shows it.
TEST_F(OrderPromptTest, ABorrowedStockSellShowsTheBorrowNotice) {
    auto order = [&]() -> CZelOrderBtn& {
        CZelOrderBtn& button = Button({"ACCOUNT_IN", "PWD_IN", "CODE_IN", "PRICE_IN", "QUANTITY_IN"});
        Set("ACCOUNT_IN", {"S9A95   0012345"});
        Set("PWD_IN", {""});
        Set("CODE_IN", {"2330  "});
        Set("PRICE_IN", {"1450"});
        Set("QUANTITY_IN", {"1"});
        Set("ORDSEC_IN", {"02"});
        Set("ORDCOND_IN", {"6"});
        return button;
    };
    CZelOrderBtn& button = order();
    EXPECT_EQ(Checked(button), "21,0 stop"); // the form is missing
    Answer("PromptBorrow.xml", 0);
    EXPECT_EQ(Checked(button), "0,0 go");
    Answer("PromptBorrow.xml", 1);
    EXPECT_EQ(Checked(button), "0,0 go");
    EXPECT_EQ(Dialogs(), (std::vector<std::string>(2, Notice("PromptBorrow.xml"))));
    Set("ORDCOND_IN", {"0"});
    EXPECT_EQ(Checked(button), "0,0 go");

    CZelOrderBtn& picked = order();
    picked.SetPropA("CHECKFORORDER", "ORDER.CHECKFORORDER");
    Set("CHECKFORORDER", {"1"});
    EXPECT_EQ(Checked(picked), "0,0 go");
    EXPECT_EQ(Dialogs().size(), 2u);
}

TEST_F(OrderPromptTest, TheNearestMonthOfEachProduct) {
    CZelOrderBtn& button = FOOrder("TXFL6     ");
    const struct {
        const char* code;
        const char* market;
        bool far;
    } cases[] = {
        {"TXFL6     ", "F", false}, {"TXFA7     ", "F", true},  {"TXO21800L6", "O", false},
        {"TXO22000X6", "O", false}, {"TXO21800A7", "O", true},  {"TXO21800M7", "O", true},
        {"ZZFL6     ", "F", true},  {"ZZO21800L6", "O", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(button.CheckFOQuant(c.code, c.market), c.far) << c.code;
}

} // namespace

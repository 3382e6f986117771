// The order insurance conditions of the accounts, as an order meets them after its lines are
// prepared: the rule each list and limit stands for, the stock check that drops the lines that
// break a rule, the futures and options check that stops the send, the warning forms, the file
// found, reloaded and refused.
#include "OrderRoadFixture.h"

namespace {

constexpr const char* kAccount = "S9A95   0012345";

// One condition of a file: <name><ITEM>value</ITEM>...</name>.
std::string Cond(const std::string& name, const std::vector<std::string>& values) {
    std::string xml = "<" + name + ">";
    for (const std::string& value : values)
        xml += "<ITEM>" + value + "</ITEM>";
    return xml + "</" + name + ">";
}

class OrderConditionTest : public OrderRoadTest {
protected:
    void SetUp() override {
        OrderRoadTest::SetUp();
        LoadShippedCodes();
        // The warning forms are there and closed with OK.
        for (const char* form : {"OrderWarn.xml", "OrderFOWarn.xml"})
            m_root.Write(std::string("Form/") + form, "1");
    }

    void WriteConditions(const std::string& body, const std::string& account = kAccount) {
        m_root.Write("Data/UserDef/" + account + "ORDCOND.xml",
                     "<?xml version=\"1.0\" encoding=\"UTF-8\"?><USRDEFDATA>" + body + "</USRDEFDATA>");
    }

    // An order of `lines` lines of the same account at 12.5, each of the code given, as a stock
    // screen fills it.
    CZelOrderBtn& StockOrder(const std::vector<std::string>& codes, const std::string& market = "S") {
        CZelOrderBtn& button = Button({"ACCOUNT_IN", "PWD_IN", "CODE_IN", "CHECKFORORDER", "PRICE_IN", "QUANTITY_IN",
                                       "MESSAGE_OUT", "TOTAMOUNT_AUTO", "ORDCNT_IN_AUTO"},
                                      market);
        const size_t n = codes.size();
        Set("ACCOUNT_IN", {kAccount});
        Set("PWD_IN", {""});
        Set("CODE_IN", codes);
        Set("CHECKFORORDER", std::vector<std::string>(n, "1"));
        Set("PRICE_IN", std::vector<std::string>(n, "12.5"));
        Set("QUANTITY_IN", std::vector<std::string>(n, "2"));
        Set("MESSAGE_OUT", std::vector<std::string>(n, ""));
        for (const char* name : {"ORDSEC_IN", "ORDTYPE_IN", "ORDCOND_IN", "PRICETYPE_IN", "MARKET_IN"})
            Set(name, std::vector<std::string>(n, Values(name)[0]));
        return button;
    }

    // The checks as the send road runs them, up to the condition checks: their result.
    int Checked(CZelOrderBtn& button) {
        std::string error;
        EXPECT_TRUE(button.CheckInputBeforeOrder(error)) << error;
        EXPECT_GT(button.PrepareOrder(), 0);
        const int stock = button.CheckCondition();
        return stock ? stock : button.CheckFOCondition();
    }

    std::string Warned(const char* form) const { return std::string(form) + "|" + CUtilLib::UTF8toANSI(" 警告!"); }
    static std::string Exceeded() { return CUtilLib::UTF8toANSI("超過設定條件請參閱下單保險設定"); }
};

struct CRuleCase {
    const char* name;
    std::string conditions;
    std::vector<std::pair<std::string, std::string>> line; // values of the one line
    int rule;
};

const std::vector<CRuleCase> kStockRules = {
    {"NoConditionsAtAll", "", {}, 0},
    {"AnExceptedCode", Cond("UserExceptBuyCODE", {"2330"}), {}, 1},
    {"AnExceptedCategory", Cond("UserExceptBuyCATEGORY", {"017"}), {}, 1},
    {"IncludeCodesWithoutTheCodeAndNoCategories", Cond("UserIncludeBuyCODE", {"2317"}), {}, 2},
    {"IncludeCategoriesWithoutTheCategoryAndNoCodes", Cond("UserIncludeBuyCATEGORY", {"019"}), {}, 2},
    {"CodeNotListedButCategoryListed",
     Cond("UserIncludeBuyCODE", {"2317"}) + Cond("UserIncludeBuyCATEGORY", {"017"}), {}, 0},
    {"ATrailingBlankCodeIsOnTheCodeList", Cond("UserIncludeBuyCODE", {"2330"}), {}, 0},
    {"SellListsDoNotTestABuy", Cond("UserExceptSellCODE", {"2330"}), {}, 0},
    {"AboveTheQuantityLimit", Cond("UserLimitQuantity", {"5"}), {{"QUANTITY_IN", "6"}}, 3},
    {"AtTheQuantityLimit", Cond("UserLimitQuantity", {"5"}), {{"QUANTITY_IN", "5"}}, 0},
    {"AnOddLotIsNoLotQuantityAndCountsItsShares",
     Cond("UserLimitQuantity", {"5"}) + Cond("UserLimitAmount", {"20000"}),
     {{"QUANTITY_IN", "999"}, {"ORDTYPE_IN", "2"}}, 0},
    {"BoardLotsCountAThousandSharesInTheAmount", Cond("UserLimitAmount", {"20000"}), {}, 4},
    // Price types as the order screens write them: "M" at the market, "L" at a limit.
    {"AMarketBuyOfAnExceptedMarket", Cond("UserExceptMarketPrcALL", {"1"}), {{"PRICETYPE_IN", "M"}}, 6},
    {"AMarketSellOfAnExceptedMarket", Cond("UserExceptMarketPrcALL", {"1"}),
     {{"PRICETYPE_IN", "M"}, {"ORDSEC_IN", "02"}}, 6},
    {"ALimitBuyIsNoMarketPriceOrder", Cond("UserExceptMarketPrcALL", {"1"}), {}, 0},
    {"AFinancingOrderOfAnExceptedCode", Cond("UserExceptFinancingCODE", {"2330"}), {{"ORDCOND_IN", "3"}}, 7},
    {"AHireOrderOfAnExceptedCategory", Cond("UserExceptHireCATEGORY", {"017"}),
     {{"ORDCOND_IN", "4"}, {"ORDSEC_IN", "02"}}, 8},
    {"ABuyAboveThePriceLimit", Cond("UserLimitMarketPrc", {"10"}), {}, 9},
    // An over-the-counter stock answers to the "OTC" lists; the include-sell lists have none.
    {"AnOtcSellPassesAnyIncludeList", Cond("UserIncludeSellCODE", {"2330"}) + Cond("UserIncludeSellCATEGORY", {"017"}),
     {{"CODE_IN", "3105  "}, {"ORDSEC_IN", "02"}}, 0},
    {"AnOtcSellOfAnExceptedOtcCode", Cond("UserExceptSellCODEOTC", {"3105"}),
     {{"CODE_IN", "3105  "}, {"ORDSEC_IN", "02"}}, 1},
    {"AnOtcSellIsNotTestedAgainstTheListedLists", Cond("UserExceptSellCODE", {"3105"}),
     {{"CODE_IN", "3105  "}, {"ORDSEC_IN", "02"}}, 0},
    // Names the file may hold that are no condition, and children that are no ITEM.
    {"UnknownNamesAndOtherChildrenAreIgnored",
     Cond("UserIncludeSellCODEOTC", {"2317"}) + "<UserExceptBuyCODE><VALUE>2330</VALUE><item>9999</item></UserExceptBuyCODE>",
     {}, 0},
};

const std::vector<CRuleCase> kFuturesRules = {
    {"ASellAnswersToTheBuyLists", Cond("UserExceptBuyCODE", {"TXFL6"}), {{"ORDSEC_IN", "02"}}, 1},
    {"AFutureNotOnTheIncludedProducts", Cond("UserIncludeBuyCATEGORY", {"MXF"}), {}, 2},
    {"AFutureOfAnIncludedProduct", Cond("UserIncludeBuyCATEGORY", {"TXF"}), {}, 0},
    {"AnOptionOfTheTxSeriesCountsAsTxo", Cond("UserIncludeBuyCATEGORYOTC", {"TXO"}), {{"CODE_IN", "TX122200A7"}}, 0},
    {"AnOptionNotOnTheIncludedProducts", Cond("UserIncludeBuyCATEGORYOTC", {"CDO"}), {{"CODE_IN", "TX122200A7"}}, 2},
    {"AnOptionAnswersToTheOtcForms", Cond("UserIncludeBuyCATEGORY", {"CDO"}), {{"CODE_IN", "TXO21800L6"}}, 0},
    {"AboveTheQuantityLimitWhateverTheOrderType", Cond("UserLimitQuantity", {"10"}),
     {{"QUANTITY_IN", "11"}, {"ORDTYPE_IN", "2"}}, 3},
    {"AMarketOrderOfAnExceptedMarket", Cond("UserExceptMarketPrcALL", {"1"}), {{"PRICETYPE_IN", "M"}}, 5},
    {"ALimitOrderOfAnExceptedMarket", Cond("UserExceptMarketPrcALL", {"1"}), {{"PRICETYPE_IN", "L"}}, 0},
};

class OrderConditionRuleTest : public OrderConditionTest, public ::testing::WithParamInterface<CRuleCase> {};

TEST_P(OrderConditionRuleTest, StockLinesBreakTheRuleOfTheirList) {
    const CRuleCase& rule = GetParam();
    if (!rule.conditions.empty()) WriteConditions(rule.conditions);
    CZelOrderBtn& button = StockOrder({"2330  "});
    for (const auto& [name, value] : rule.line)
        Set(name, {value});
    EXPECT_EQ(Checked(button), rule.rule);
}

INSTANTIATE_TEST_SUITE_P(Stock, OrderConditionRuleTest, ::testing::ValuesIn(kStockRules),
                         [](const ::testing::TestParamInfo<CRuleCase>& info) { return info.param.name; });

class OrderFOConditionRuleTest : public OrderConditionTest, public ::testing::WithParamInterface<CRuleCase> {};

TEST_P(OrderFOConditionRuleTest, FuturesAndOptionsLinesBreakTheRuleOfTheirList) {
    const CRuleCase& rule = GetParam();
    WriteConditions(rule.conditions);
    CZelOrderBtn& button = StockOrder({"TXFL6     "}, "F");
    Set("PRICETYPE_IN", {"L"});
    for (const auto& [name, value] : rule.line)
        Set(name, {value});
    EXPECT_EQ(Checked(button), rule.rule);
}

INSTANTIATE_TEST_SUITE_P(FuturesAndOptions, OrderFOConditionRuleTest, ::testing::ValuesIn(kFuturesRules),
                         [](const ::testing::TestParamInfo<CRuleCase>& info) { return info.param.name; });

// The stock check sends the lines that keep the rules; the one that breaks one gets the message.
TEST_F(OrderConditionTest, ALineThatBreaksARuleStaysOutAndTheOthersGo) {
    WriteConditions(Cond("UserExceptBuyCODE", {"2317"}) + Cond("UserTotalAmount", {"5000000"}));
    CZelOrderBtn& button = StockOrder({"2330  ", "2317  ", "2454  "});
    EXPECT_EQ(button.OrderNow(), 1);
    ASSERT_EQ(m_main->sent.size(), 1u);
    EXPECT_EQ(button.GetSendList(), (std::vector<std::string>{"0", "2"}));
    EXPECT_EQ(Values("MESSAGE_OUT"), (std::vector<std::string>{"", Exceeded(), ""}));
    EXPECT_EQ(Values("ORDCNT_IN_AUTO"), std::vector<std::string>{"002"});
    // The account's total reaches the lines that go.
    EXPECT_EQ(Values("TOTAMOUNT_AUTO"), (std::vector<std::string>{"5000000", "", "5000000"}));
    EXPECT_TRUE(Dialogs().empty());
}

// With every line dropped nothing goes: the warning form shows the order, the button answers the
// rule the last line broke.
TEST_F(OrderConditionTest, NoLineLeftShowsTheWarningAndSendsNothing) {
    WriteConditions(Cond("UserExceptBuyCODE", {"2317"}) + Cond("UserLimitQuantity", {"1"}));
    CZelOrderBtn& button = StockOrder({"2330  ", "2317  "});
    EXPECT_EQ(button.OrderNow(), 0);
    EXPECT_TRUE(m_main->sent.empty());
    EXPECT_EQ(Dialogs(), std::vector<std::string>{Warned("OrderWarn.xml")});
    EXPECT_EQ(Values("MESSAGE_OUT"), (std::vector<std::string>{Exceeded(), Exceeded()}));
    EXPECT_EQ(Checked(button), 1);

    // A futures or options line stops the whole send, and no line gets a message.
    WriteConditions(Cond("UserLimitQuantity", {"1"}));
    CZelOrderBtn& futures = StockOrder({"TXFL6     ", "TXFA7     "}, "F");
    Set("QUANTITY_IN", {"1", "2"});
    EXPECT_EQ(futures.OrderNow(), 0);
    EXPECT_TRUE(m_main->sent.empty());
    EXPECT_EQ(Dialogs(), (std::vector<std::string>{Warned("OrderWarn.xml"), Warned("OrderFOWarn.xml")}));
    EXPECT_EQ(Values("MESSAGE_OUT"), (std::vector<std::string>{"", ""}));
}

// The file is looked for at every order until it is there; once read, it changes for the orders
// only when RELOADCOND reads it again.
TEST_F(OrderConditionTest, AFileIsFoundWhenAddedAndReadAgainOnReload) {
    CZelOrderBtn& button = StockOrder({"2330  "});
    EXPECT_EQ(Checked(button), 0);
    WriteConditions(Cond("UserLimitQuantity", {"1"}));
    EXPECT_EQ(Checked(button), 3);
    WriteConditions(Cond("UserLimitQuantity", {"5"}));
    EXPECT_EQ(Checked(button), 3);
    // Another spelling of the same account reloads the same file.
    EXPECT_TRUE(button.ExecProp("RELOADCOND", " s9a95   0012345 "));
    EXPECT_EQ(Checked(button), 0);

    EXPECT_TRUE(button.ExecProp("RELOADCOND", ""));
    EXPECT_EQ(PromptTexts(), std::vector<std::string>{"No Account sent"});
}

// A file that is there but cannot be read stops the account's orders, saying which file, until
// a sound one is read again.
TEST_F(OrderConditionTest, AnUnreadableFileBlocksTheAccountUntilASoundOneIsRead) {
    const std::string file = CEnvMgr::GetDataUserDir() + "/" + kAccount + "ORDCOND.xml";
    m_root.Write("Data/UserDef/" + std::string(kAccount) + "ORDCOND.xml", "<USRDEFDATA><UserLimitQuantity>");
    CZelOrderBtn& button = StockOrder({"2330  "});
    EXPECT_EQ(button.OrderNow(), 0);
    EXPECT_TRUE(m_main->sent.empty());
    EXPECT_TRUE(Dialogs().empty());
    ASSERT_FALSE(PromptTexts().empty());
    EXPECT_NE(PromptTexts().back().find(file), std::string::npos) << PromptTexts().back();

    // Another root is no condition file either.
    m_root.Write("Data/UserDef/" + std::string(kAccount) + "ORDCOND.xml", "<SETTINGS/>");
    EXPECT_TRUE(button.ExecProp("RELOADCOND", kAccount));
    EXPECT_EQ(button.OrderNow(), 0);
    WriteConditions(Cond("UserLimitQuantity", {"5"}));
    EXPECT_TRUE(button.ExecProp("RELOADCOND", kAccount));
    EXPECT_EQ(button.OrderNow(), 1);
    EXPECT_EQ(m_main->sent.size(), 1u);
}

// An account that is no plain file name has no file to look for: its orders cannot be checked.
TEST_F(OrderConditionTest, AnAccountThatLeadsOutOfTheUserFolderIsRefused) {
    m_root.Write("Data/UserDef/../S9A95ORDCOND.xml", "<USRDEFDATA/>");
    m_user.m_nLoginKind = 2; // staff may order for accounts of no list
    CZelOrderBtn& button = StockOrder({"2330  "});
    Set("ACCOUNT_IN", {"../S9A95"});
    EXPECT_EQ(button.OrderNow(), 0);
    EXPECT_TRUE(m_main->sent.empty());
    ASSERT_FALSE(PromptTexts().empty());
    EXPECT_NE(PromptTexts().back().find("../S9A95ORDCOND.xml"), std::string::npos);
}

// The check-only run stops where the send would: the warning shows and the result reads 0.
TEST_F(OrderConditionTest, TheCheckOnlyRunStopsAtABrokenCondition) {
    WriteConditions(Cond("UserLimitQuantity", {"1"}));
    CZelOrderBtn& button = StockOrder({"2330  "});
    ASSERT_TRUE(button.ExecProp("CHECKANDSETVAL", ""));
    std::string result;
    EXPECT_TRUE(button.GetPropA("RESULT_CHECKANDSETVAL", result));
    EXPECT_EQ(result, "0");
    EXPECT_EQ(Dialogs(), std::vector<std::string>{Warned("OrderWarn.xml")});
    EXPECT_TRUE(m_main->sent.empty());
}

} // namespace

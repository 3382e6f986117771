// The input check as an order screen meets it: the button's ORDERNOW with the variables a case
// fills in, and the "code,line" text the form's ORDSENDBEFORE script receives.
#include "OrderRoadFixture.h"

namespace {

struct CInputCase {
    const char* name;
    std::string market;
    // Variables bound and filled in over the defaults of the order below.
    std::vector<std::pair<std::string, std::vector<std::string>>> values;
    // Variables the form leaves unbound.
    std::vector<std::string> unbound;
    std::string expected;
    // Staff may order for any account, so an empty one reaches the input check.
    bool staff = false;
};

// A one-line board-lot buy of 25 at 12.5 that passes every check.
const std::vector<std::pair<std::string, std::vector<std::string>>> kOrder = {
    {"ACCOUNT_IN", {"S9A95   0012345"}}, {"PWD_IN", {""}},      {"CODE_IN", {"2330"}},
    {"QUANTITY_IN", {"25"}},             {"PRICE_IN", {"12.5"}}, {"PRICETYPE_IN", {"L"}},
};

const std::vector<CInputCase> kCases = {
    {"AValidOrderPasses", "S", {}, {}, "0,0"},
    {"SelectedLinesStillNeedEveryCode", "S",
     {{"CODE_IN", {"2330", "", "2454"}}, {"CHECKFORORDER", {"1", "0", "1"}}}, {}, "6,1"},
    {"TwoFlagsForThreeCodesSelectNothing", "S",
     {{"CODE_IN", {"2330", "2317", "2454"}}, {"CHECKFORORDER", {"1", "1"}}}, {}, "3,0"},
    {"FourFlagsForThreeCodesReadTheFirstThree", "S",
     {{"CODE_IN", {"2330", "2317", "2454"}}, {"CHECKFORORDER", {"0", "0", "1", "x"}}}, {}, "0,0"},
    {"AFlagOtherThanOneOrZero", "S",
     {{"CODE_IN", {"2330", "2317"}}, {"CHECKFORORDER", {"1", "Y"}}}, {}, "3,1"},
    {"AnEmptySingleAccount", "S", {{"ACCOUNT_IN", {""}}}, {}, "1,0", true},
    {"AnEmptyAccountAtASelectedLine", "S",
     {{"ACCOUNT_IN", {"S9A95   0012345", "S9A95   0012345", ""}},
      {"CODE_IN", {"2330", "2330", "2330"}},
      {"CHECKFORORDER", {"1", "1", "1"}}},
     {}, "1,2", true},
    {"AnUnboundAccount", "S", {}, {"ACCOUNT_IN"}, "-1,0"},
    {"AnUnboundPassword", "S", {}, {"PWD_IN"}, "-2,0"},
    {"AnUnboundSide", "S", {}, {"ORDSEC_IN"}, "-4,0"},
    {"AnEmptySide", "S", {{"ORDSEC_IN", {""}}}, {}, "4,0"},
    {"AnEmptyStockMarket", "S", {{"MARKET_IN", {""}}}, {}, "5,0"},
    {"AFuturesOrderNeedsNoStockMarket", "F", {{"MARKET_IN", {""}}}, {}, "0,0"},
    {"ANonPositiveQuantity", "S", {{"QUANTITY_IN", {"0"}}}, {}, "7,0"},
    {"AFirstLineOfSide04SkipsThePositiveQuantityTest", "S",
     {{"ORDSEC_IN", {"04", "01"}}, {"CODE_IN", {"2330", "2317"}}, {"QUANTITY_IN", {"0", "-3"}},
      {"CHECKFORORDER", {"1", "1"}}},
     {}, "0,0"},
    {"ABoardLotBelowTheLotMaximum", "S", {{"QUANTITY_IN", {"499"}}}, {}, "0,0"},
    {"ABoardLotAtTheLotMaximum", "S", {{"QUANTITY_IN", {"500"}}, {"ORDTYPE_IN", {"P"}}}, {}, "19,0"},
    {"TheFirstLineTellsABoardLotOrder", "S",
     {{"CODE_IN", {"2330", "2317"}}, {"QUANTITY_IN", {"1", "500"}}, {"CHECKFORORDER", {"1", "1"}}}, {}, "19,1"},
    {"AnOddLotBelowTheUnit", "S", {{"QUANTITY_IN", {"999"}}, {"ORDTYPE_IN", {"2"}}}, {}, "0,0"},
    {"AnOddLotOfTheUnit", "S", {{"QUANTITY_IN", {"1000"}}, {"ORDTYPE_IN", {"C"}}}, {}, "20,0"},
    {"AnEmptyOrderType", "S", {{"ORDTYPE_IN", {""}}}, {}, "9,0"},
    {"AnEmptyStockCondition", "S", {{"ORDCOND_IN", {""}}}, {}, "10,0"},
    {"AnUnboundPriceType", "S", {}, {"PRICETYPE_IN"}, "-11,0"},
    {"AnEmptyLimitPrice", "S", {{"PRICE_IN", {"   "}}}, {}, "8,0"},
    {"AZeroLimitPrice", "S", {{"PRICE_IN", {"0"}}}, {}, "8,0"},
    {"AZeroPriceOfACombinationOrder", "F", {{"PRICE_IN", {"0"}}, {"FUT_COMPOSIT_IN", {"01"}}}, {}, "0,0"},
    {"AZeroPriceOfASingleFuture", "F", {{"PRICE_IN", {"0"}}}, {}, "8,0"},
    {"AnEmptyPriceTypeIsALimit", "S", {{"PRICE_IN", {""}}, {"PRICETYPE_IN", {" "}}}, {}, "8,0"},
    {"FourDecimals", "S", {{"PRICE_IN", {"12.1234 "}}}, {}, "0,0"},
    {"FiveDecimals", "S", {{"PRICE_IN", {"12.12345"}}}, {}, "18,0"},
    {"AMarketPriceIsNotTested", "S", {{"PRICE_IN", {""}}, {"PRICETYPE_IN", {"M"}}}, {}, "0,0"},
    {"AnEmptyFuturesCallPut", "O", {{"FUT_CALLPUT_IN", {""}}}, {}, "13,0"},
    {"AnUnboundCombinationMark", "F", {}, {"FUT_COMPOSIT_IN"}, "-16,0"},
};

class OrderInputCheckTest : public OrderRoadTest, public ::testing::WithParamInterface<CInputCase> {};

TEST_P(OrderInputCheckTest, TheFormLearnsCodeAndLine) {
    const CInputCase& input = GetParam();
    std::vector<std::string> bound;
    for (const auto& [name, values] : kOrder)
        bound.push_back(name);
    for (const auto& [name, values] : input.values)
        if (std::ranges::find(bound, name) == bound.end()) bound.push_back(name);
    for (const std::string& name : input.unbound)
        std::erase(bound, name);
    CZelOrderBtn& button = Button(bound, input.market, input.unbound);
    // Every line of a case is the order's line unless the case says otherwise.
    size_t lines = 1;
    for (const auto& [name, values] : input.values)
        if (name != "CHECKFORORDER") lines = std::max(lines, values.size());
    for (const auto& [name, values] : kOrder)
        if (std::ranges::find(bound, name) != bound.end()) Set(name, std::vector<std::string>(lines, values[0]));
    if (input.staff) m_user.m_nLoginKind = 2;
    for (const auto& [name, values] : input.values)
        Set(name, values);

    button.OrderNow();
    EXPECT_EQ(Events("ORDSENDBEFORE"), std::vector<std::string>{"ORDSENDBEFORE(" + input.expected + ")"});
}

INSTANTIATE_TEST_SUITE_P(Cases, OrderInputCheckTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<CInputCase>& info) { return info.param.name; });

// The check-only run a screen calls before it shows its own confirmation: every check of a send,
// the line count written, nothing sent; the result is read once.
TEST_F(OrderRoadTest, CheckAndSetValRunsTheChecksWithoutSending) {
    CZelOrderBtn& button = Button({"ACCOUNT_IN", "PWD_IN", "CODE_IN", "CHECKFORORDER", "QUANTITY_IN", "PRICE_IN",
                                   "ORDCNT_IN_AUTO"});
    Set("ACCOUNT_IN", {"S9A95   0012345"});
    Set("CODE_IN", {"2330", "2317", "2454"});
    Set("CHECKFORORDER", {"1", "0", "1"});
    Set("QUANTITY_IN", {"1", "1", "1"});
    Set("PRICE_IN", {"12.5", "12.5", "12.5"});
    auto result = [&] {
        std::string text;
        EXPECT_TRUE(button.GetPropA("RESULT_CHECKANDSETVAL", text));
        return text;
    };
    ASSERT_TRUE(button.ExecProp("CHECKANDSETVAL", ""));
    EXPECT_EQ(result(), "1");
    EXPECT_EQ(result(), "0");
    EXPECT_EQ(Values("ORDCNT_IN_AUTO"), std::vector<std::string>{"002"});
    EXPECT_TRUE(m_main->sent.empty());

    Set("QUANTITY_IN", {"1", "1", "0"});
    ASSERT_TRUE(button.ExecProp("CHECKANDSETVAL", ""));
    EXPECT_EQ(result(), "0");
    EXPECT_EQ(Events("ORDSENDBEFORE"), (std::vector<std::string>{"ORDSENDBEFORE(0,0)", "ORDSENDBEFORE(7,2)"}));

    // Acting under a customer's identity stops it before the input check.
    m_user.m_strUserID = "OTHER";
    ASSERT_TRUE(button.ExecProp("CHECKANDSETVAL", ""));
    EXPECT_EQ(result(), "0");
    EXPECT_EQ(PromptTexts(), std::vector<std::string>{CUtilLib::UTF8toANSI("不可用客戶身分下單")});
    EXPECT_EQ(Events("ORDSENDBEFORE").size(), 2u);
}

TEST(OrderPriceValid, CountsDecimalsOnTheKnownMarketsOnly) {
    EXPECT_TRUE(CZelOrderBtn::PriceValid("G", "12"));
    EXPECT_TRUE(CZelOrderBtn::PriceValid("E", "12.1234"));
    EXPECT_FALSE(CZelOrderBtn::PriceValid("O", "1.12345"));
    EXPECT_FALSE(CZelOrderBtn::PriceValid("", "12.5"));
}

} // namespace

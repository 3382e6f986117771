// The order summary handed to the forms the button shows, the market-data lookups of the checks
// and the account matcher of the user's accounts.
#include "OrderFixture.h"

#include "IZelFormVar.h"

namespace {

class OrderSummary : public OrderTest {
protected:
    void SetUp() override {
        OrderTest::SetUp();
        m_view = std::make_unique<CDesignForm>(m_frame);
        m_view->runMode = 1;
        m_button = std::make_unique<CZelOrderBtn>();
        m_button->SetForm(m_view.get());
    }
    void TearDown() override {
        m_button.reset();
        m_view.reset();
        OrderTest::TearDown();
    }
    void Bind(const std::string& property, std::vector<std::string> values) {
        m_view->AddVar("ORDER." + property, std::move(values));
        ASSERT_TRUE(m_button->SetPropA(property, "ORDER." + property));
    }
    std::vector<std::string> Summary() {
        std::vector<std::string> summary;
        m_button->GetNecessaryData(summary);
        return summary;
    }

    std::unique_ptr<CDesignForm> m_view;
    std::unique_ptr<CZelOrderBtn> m_button;
};

TEST_F(OrderSummary, TagsInTheirOrderWithTheExtraCodesOfStockLines) {
    Bind("CODE_IN", {"2330", "2317", "1101"});
    Bind("ORDSEC_IN", {"01", "02", "02"});
    Bind("ORDCOND_IN", {"0", "4", "0"});
    Bind("QUANTITY_IN", {"1000"});
    Bind("PRICE_IN", {"580"});
    Bind("BUYSELL_IN", {"B"});
    Bind("FIRSTSELL_IN", {"N"});
    m_button->SetMarketLetter("S");
    EXPECT_EQ(Summary(), (std::vector<std::string>{"ORS|01", "QTY|1000", "PRC|580", "CON|0", "COD|2330,2317,", "BUS|B",
                                                   "SEL|N", "FLG|2", "KND|0"}));

    // The account the input check found, bound flags as they stand.
    CFormVarDouble account({"S9A95000123456"});
    m_button->SetAccountVar(&account);
    Bind("PRICEFLAG_IN", {"1"});
    Bind("ORDKND_IN", {"3"});
    const std::vector<std::string> summary = Summary();
    EXPECT_EQ(summary[1], "ACC|S9A95000123456");
    EXPECT_EQ(std::vector<std::string>(summary.end() - 2, summary.end()),
              (std::vector<std::string>{"FLG|1", "KND|3"}));

    // Other markets list the first code only.
    m_button->SetMarketLetter("F");
    EXPECT_EQ(Summary()[5], "COD|2330");
}

TEST_F(OrderSummary, ACodeInsideAnEarlierOneIsNotAddedAndLongListsStayWhole) {
    Bind("CODE_IN", {"2330", "233"});
    Bind("ORDSEC_IN", {"01", "01"});
    Bind("ORDCOND_IN", {"0", "3"});
    m_button->SetMarketLetter("S");
    EXPECT_EQ(Summary()[2], "COD|2330,");

    // No line of a listed kind: the first code without a trailing comma.
    Bind("ORDSEC_IN", {"02", "01"});
    Bind("ORDCOND_IN", {"0", "4"});
    EXPECT_EQ(Summary()[2], "COD|2330");

    std::vector<std::string> codes, sides, conditions;
    std::string expected = "COD|100000";
    for (int i = 0; i < 40; ++i) {
        codes.push_back(std::to_string(100000 + i));
        sides.push_back("01");
        conditions.push_back("0");
        if (i) expected += "," + codes.back();
    }
    Bind("CODE_IN", codes);
    Bind("ORDSEC_IN", sides);
    Bind("ORDCOND_IN", conditions);
    EXPECT_EQ(Summary()[2], expected + ","); // far past the design's 128 bytes
}

TEST_F(OrderSummary, NothingBoundStillEndsWithTheTwoFlags) {
    EXPECT_EQ(Summary(), (std::vector<std::string>{"FLG|2", "KND|0"}));
}

void AddCode(CCodeMarket* market, const std::string& code, const std::vector<std::pair<std::string, std::string>>& fields) {
    CCodeFields* entry = CCodeTable::AddNewCode(market, code);
    for (const auto& [name, value] : fields)
        entry->Set(name, value);
}

TEST_F(OrderTest, MarketDataOfTheChecks) {
    CZelOrderBtn empty;
    EXPECT_EQ(empty.GetRecentOption("TXO", "C"), nullptr); // no market loaded
    EXPECT_EQ(empty.GetStockUnit("2330"), 1000);
    EXPECT_EQ(empty.GetSpotCode("TXFA4", "future"), "");

    CCodeMarket* options = CCodeTable::AddNewMarket("option");
    AddCode(options, "TXO18000L4", {{"Market", "TXO"}, {"CPFlag", "P"}, {"ExpDay", "20241218"}});
    AddCode(options, "TXO18000C5", {{"Market", "TXO"}, {"CPFlag", "C"}, {"ExpDay", "20250115"}});
    AddCode(options, "TXO18000D5", {{"Market", "TXO"}, {"CPFlag", "C"}, {"ExpDay", "20241218"}});
    AddCode(options, "TXO18100D5", {{"Market", "TXO"}, {"CPFlag", "C"}, {"ExpDay", "20241218"}});
    AddCode(options, "TEO500C4", {{"Market", "TEO"}, {"CPFlag", "C"}, {"ExpDay", "20240101"}});
    AddCode(options, "TXO17000C4", {{"Market", "txo"}, {"CPFlag", "C"}, {"ExpDay", "20240101"}});
    CCodeMarket* stocks = CCodeTable::AddNewMarket("stock");
    AddCode(stocks, "2330", {{"BaseQty", "00000"}});
    AddCode(stocks, "2317", {{"Name", "x"}});
    AddCode(stocks, "1101", {{"BaseQty", "500"}});
    AddCode(stocks, "9958", {{"BaseQty", ""}});
    CCodeMarket* futures = CCodeTable::AddNewMarket("future");
    AddCode(futures, "TXFA4", {{"SpotCode", "TX"}});
    AddCode(futures, "MXFA4", {});
    CCodeMarket* notify = CCodeTable::AddNewMarket("fonotify");
    AddCode(notify, "TXO", {{"Code", "TXO"}, {"Name", "n1"}});
    AddCode(notify, "MXF", {{"Code", "MXF"}, {"Name", "n2"}});

    CZelOrderBtn button;
    // The smallest expiry of the product and letter, the first met on a tie, letters exact.
    const CCodeFields* nearest = button.GetRecentOption("TXO", "C");
    ASSERT_NE(nearest, nullptr);
    EXPECT_EQ(nearest, CCodeTable::GetCodeList("option", "TXO18000D5"));
    EXPECT_EQ(button.GetRecentOption("TXO", "c"), nullptr);
    EXPECT_EQ(button.GetRecentOption("TXF", "C"), nullptr);

    for (auto [code, unit] : {std::pair{"2330", 1000}, {"2317", 1000}, {"1101", 500}, {"9958", 0}, {"0050", 1000}})
        EXPECT_EQ(button.GetStockUnit(code), unit) << code;
    EXPECT_EQ(button.GetSpotCode("TXFA4", "future"), "TX");
    EXPECT_EQ(button.GetSpotCode("MXFA4", "future"), "");
    EXPECT_EQ(button.GetSpotCode("TXFA4", "option"), "");
    // The notification list is taken when the button is made.
    EXPECT_EQ(button.GetNotifyCodes(), (std::vector<std::string>{"TXO", "MXF"}));
    EXPECT_TRUE(empty.GetNotifyCodes().empty());
}

TEST(OrderAccounts, OneMatcherForEveryAccountTest) {
    ZelUserInfo user;
    auto add = [&user](const char* market, const char* broker, const char* number, const char* owner, const char* flag) {
        ZelAccInfo info;
        info[ZelAccInfo::Market] = market;
        info[ZelAccInfo::BrokerID] = broker;
        info[ZelAccInfo::AccntNum] = number;
        info[ZelAccInfo::PersonID] = owner;
        info[ZelAccInfo::FlagB] = flag;
        user.m_arrAccInfo.push_back(info);
    };
    add("S", "9A95", "0001234", " A123456789 ", "N");
    add("F", "F008", "0004321", "B223456789", "Y");
    add("S", "9A95", "0001234", "C323456789", "Y"); // a later row of the same key is never met
    struct Case {
        const char* account;
        const char* id;
        const char* flag;
    } cases[] = {
        {"S9A950001234", "A123456789", "N"},
        {"s9a950001234", "A123456789", "N"},   // other letters
        {" S9A950001234 ", "A123456789", "N"}, // blanks around it
        {"F008F0004321", "", "Y"},             // market letter and broker id in another order
        {"FF0080004321", "B223456789", "Y"},
        {"S9A95000123", "", "Y"}, // a prefix is no account
        {"", "", "Y"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(user.GetIdByAccount(c.account), c.id) << c.account;
        EXPECT_EQ(user.GetEAccFlagByAccount(c.account), c.flag) << c.account;
    }
}

} // namespace

// The option chain data: expiry slots, chains by strike, strike list and centring, product list,
// display names and the underlying map, built from option markets made in the code tables.

#include "OptionChain.h"
#include "ZelCode/CodeTable.h"
#include "ZelCommon/UtilLib.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Opt {
    Opt(std::string code, std::string product, std::string strike, std::string expDay, std::string cp = "C",
        std::string atm = "0", std::string spot = "", std::string name = "Name 1")
        : code(std::move(code)), product(std::move(product)), strike(std::move(strike)),
          expDay(std::move(expDay)), cp(std::move(cp)), atm(std::move(atm)), spot(std::move(spot)),
          name(std::move(name)) {}
    std::string code, product, strike, expDay, cp, atm, spot, name;
};

class OptionChainTest : public ::testing::Test {
protected:
    void SetUp() override { CCodeTable::Reset(); }
    void TearDown() override { CCodeTable::Reset(); }

    static void Market(const std::vector<Opt>& options) {
        CCodeMarket* market = CCodeTable::AddNewMarket("opt");
        for (const Opt& o : options) {
            CCodeFields* fields = CCodeTable::AddNewCode(market, o.code);
            fields->Set("Code", o.code);
            fields->Set("Name", o.name);
            fields->Set("Market", o.product);
            fields->Set("Strikeprice", o.strike);
            fields->Set("ExpDay", o.expDay);
            fields->Set("CPFlag", o.cp);
            fields->Set("ATM", o.atm);
            fields->Set("SpotCode", o.spot);
        }
    }
    // The codes in a row's call (put) slots, "" where empty.
    static std::vector<std::string> Codes(const std::array<COptData, kExpirySlots>& slots) {
        std::vector<std::string> codes;
        for (const COptData& o : slots)
            codes.push_back(o.code);
        return codes;
    }
};

TEST_F(OptionChainTest, ExpirySlotsAscendAndKeepTheNearestSeven) {
    Market({{"ABO00100C6", "ABO", "100", "20260318"},
            {"ABO00100A6", "ABO", "100", "20260121"},
            {"ABO00100B6", "ABO", "100", "20260218"}});
    COptionChain chain;
    chain.SetMarket("opt");
    ASSERT_NE(chain.Slots("ABO"), nullptr);
    EXPECT_EQ(*chain.Slots("ABO"), (std::vector<std::string>{"2601", "2602", "2603", "0", "0", "0", "0"}));
    // The row is placed by expiry: A in slot 0, B in 1, C in 2.
    const auto& row = chain.GetChain("ABO").at(0);
    EXPECT_EQ(Codes(row.call),
              (std::vector<std::string>{"ABO00100A6", "ABO00100B6", "ABO00100C6", "", "", "", ""}));

    // Nine expiries met farthest first: the seven nearest stay, ascending.
    std::vector<Opt> many;
    for (int month = 9; month >= 1; --month)
        many.push_back({"XYO" + std::to_string(month), "XYO", "100", "20270" + std::to_string(month) + "15"});
    Market(many);
    chain.SetMarket("opt");
    EXPECT_EQ(*chain.Slots("XYO"),
              (std::vector<std::string>{"2701", "2702", "2703", "2704", "2705", "2706", "2707"}));
    EXPECT_EQ(Codes(chain.GetChain("XYO").at(0).call)[6], "XYO7");
}

TEST_F(OptionChainTest, RowsJoinByStrikeValueAndCallsMeetTheirPuts) {
    Market({{"ABO00100L6", "ABO", "100", "202612", "C"},
            {"ABO00100X6", "ABO", " 100 ", "202612", "P", "1"},
            {"ABO00200L6", "ABO", "200", "202612", "C"},
            // Longer codes are placed by their expiry too, also into an existing row.
            {"ABO00200L6XY", "ABO", "200", "202701", "C"}});
    COptionChain chain;
    chain.SetMarket("opt");
    const auto& rows = chain.GetChain("ABO");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].key, "100");
    EXPECT_EQ(rows[0].call[0].code, "ABO00100L6");
    EXPECT_EQ(rows[0].put[0].code, "ABO00100X6");
    EXPECT_EQ(rows[0].put[0].kind, 2);
    EXPECT_EQ(rows[0].atm, "1");
    EXPECT_EQ(rows[1].call[1].code, "ABO00200L6XY");
    EXPECT_EQ(chain.BuildStrikeList("ABO"), 2);
    EXPECT_EQ(chain.Strikes(), (std::vector<std::string>{"100", "200"}));
    EXPECT_EQ(chain.AtmStrike(), "100");
}

TEST_F(OptionChainTest, WeeklyStrikesJoinTheMonthlyListButNotTheProducts) {
    Market({{"TXO00100L6", "TXO", "100", "20261216"},
            {"TXO00300L6", "TXO", "300", "20261216"},
            {"TX400200L6", "TX4", "200", "20261223"},
            {"TX400300L6", "TX4", "300", "20261223"},
            {"ZZO00100L6", "ZZO", "100", "20261216"},
            {"TEO00100L6", "TEO", "100", "20261216"},
            {"TXO00500L6", "TXO", "500", "20261216"}});
    COptionChain chain;
    chain.SetMarket("opt");
    EXPECT_EQ(chain.WeeklyCount(), 1);
    // The strike only the weekly series has still gets a row; the monthly chain lacks it.
    EXPECT_EQ(chain.BuildStrikeList("TXO"), 4);
    EXPECT_EQ(chain.Strikes(), (std::vector<std::string>{"100", "200", "300", "500"}));
    EXPECT_EQ(chain.GetChain("TXO").size(), 3u);
    // The main products lead; a product spread over the keys appears once; no weekly product.
    EXPECT_EQ(chain.Products(), (std::vector<std::string>{"TXO", "TEO", "ZZO"}));
}

TEST_F(OptionChainTest, DisplayNamesAndTheUnderlyingMap) {
    const std::string big5Name = CUtilLib::UTF8toANSI("台積電選擇權 202612");
    Market({{"CDO01450L6", "CDO", "1450", "20261216", "C", "0", "2330", big5Name},
            {"CDO01500L6", "CDO", "1500", "20261216", "C", "0", CUtilLib::UTF8toANSI("　2330 "), big5Name},
            {"DHO00200L6", "DHO", "200", "20261216", "C", "0", "2317", "NameAt@Part"},
            {"QQO00200L6", "QQO", "200", "20261216", "C", "0", "", "ABCDEFGHIJKLMN"}});
    COptionChain chain;
    chain.SetMarket("opt");
    EXPECT_EQ(chain.DisplayName("CDO"), CUtilLib::UTF8toANSI("台積電選擇權"));
    EXPECT_EQ(chain.DisplayName("DHO"), "NameAt");
    EXPECT_EQ(chain.DisplayName("QQO"), "ABCDEFGHIJ");
    EXPECT_EQ(chain.DisplayName("NONE"), "NONE");
    ASSERT_NE(chain.UnderlyingProducts("2330"), nullptr);
    EXPECT_EQ(*chain.UnderlyingProducts("2330"), (std::vector<std::string>{"CDO"}));
    EXPECT_EQ(chain.StockOptionProducts(), (CSortStringArray{"CDO", "DHO"}));

    Market({{"QQO00200L6", "QQO", "200", "20261216"}});
    chain.SetMarket("opt");
    EXPECT_TRUE(chain.StockOptionProducts().empty());
    chain.SetMarket("nosuchmarket");
    EXPECT_TRUE(chain.Products().empty());
    EXPECT_EQ(chain.BuildStrikeList("QQO"), 0);
}

TEST_F(OptionChainTest, TheCentredTopRowShowsTheAtTheMoneyStrikeInTheMiddle) {
    struct Case {
        int strikes, atm, visible, top;
    };
    const Case cases[] = {
        {20, 10, 8, 6},  // i - v/2
        {20, 2, 8, 0},   // not above the first row
        {20, 18, 8, 12}, // not past the last full page
        {20, -1, 8, 0},  // no strike at the money
        {5, 4, 8, 0},    // fewer strikes than rows
    };
    for (const Case& c : cases) {
        std::vector<Opt> options;
        for (int i = 0; i < c.strikes; ++i)
            options.push_back({"ABO" + std::to_string(1000 + i), "ABO", std::to_string(1000 + i), "20261216",
                               "C", i == c.atm ? "1" : "0"});
        Market(options);
        COptionChain chain;
        chain.SetMarket("opt");
        chain.BuildStrikeList("ABO");
        EXPECT_EQ(chain.GetCentredTopRow(c.visible), c.top) << c.strikes << " " << c.atm << " " << c.visible;
    }
}

} // namespace

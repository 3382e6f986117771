#include "CodeTableFixture.h"

namespace {

using Parts = std::vector<std::string>;

class CodeQueryTest : public CodeTableFixture {
protected:
    void SetUp() override {
        CodeTableFixture::SetUp();
        WriteData("Q.xml",
                  "<R>"
                  "<CODE FILENAME='stock.txt' TYPE='FIXED'><KEY START='0' SIZE='6'>stock</KEY>"
                  "<FIELD START='0' SIZE='6'>Code</FIELD><FIELD START='6' SIZE='8'>Name</FIELD>"
                  "<FIELD START='14' SIZE='1'>TseOtc</FIELD><FIELD START='15' SIZE='6'>warranty</FIELD></CODE>"
                  "<CODE FILENAME='estock.txt'><KEY START='0' SIZE='6'>estock</KEY>"
                  "<FIELD START='14' SIZE='1'>TseOtc</FIELD></CODE>"
                  "<CODE FILENAME='future.txt'><KEY START='0' SIZE='10'>future</KEY>"
                  "<FIELD START='0' SIZE='10'>Code</FIELD><FIELD START='10' SIZE='3'>Market</FIELD>"
                  "<FIELD START='13' SIZE='8'>ExpDay</FIELD><FIELD START='21' SIZE='6'>StockCode</FIELD></CODE>"
                  "<CODE FILENAME='option.txt'><KEY START='0' SIZE='10'>option</KEY>"
                  "<FIELD START='0' SIZE='10'>Code</FIELD><FIELD START='10' SIZE='3'>Market</FIELD>"
                  "<FIELD START='13' SIZE='8'>ExpDay</FIELD><FIELD START='21' SIZE='1'>CPFlag</FIELD>"
                  "<FIELD START='22' SIZE='1'>ATM</FIELD><FIELD START='23' SIZE='6'>SpotCode</FIELD></CODE>"
                  "</R>");
        WriteData("stock.txt",
                  "2330  台積電  0      \n"
                  "8299  群聯    1      \n"
                  "030512台積購010 2330  \n"
                  "9999  雙重    0      \n"
                  "7777  怪異    9      \n"
                  "6666  無欄\n");
        WriteData("estock.txt",
                  "6690  安碁    2\n"
                  "9999  雙重    2\n"
                  "6666  無欄    2\n");
        WriteData("future.txt",
                  "TXFA7     TXF20270120      \n"
                  "TXFL6     TXF20261216      \n"
                  "TXFL6X    TXF20261216      \n"  // the same expiry: the first one met stays
                  "MXFL6     MXF20261216      \n"
                  "CDFL6     CDF202612162330  \n"
                  "QFFL6     QFF202612162330  \n"
                  "CDFA7     CDF202701202330  \n");
        WriteData("option.txt",
                  "TXO23000A7TXO20270120C1      \n"
                  "TXO23000L6TXO20261216C1      \n"
                  "TXO23000X6TXO20261216P1      \n"
                  "TXO22000K6TXO20261118C1      \n"  // an earlier month, calls only
                  "TXO23100L6TXO20261216C0      \n"
                  "TX423000L6TX420261223C1      \n"
                  "CDO01450L6CDO20261216C12330  \n"
                  "CDO01450X6CDO20261216P12330  \n");
        CCodeTable::LoadCodeTable("Q.xml");
        ASSERT_TRUE(m_prompts.prompts.empty());
    }
    static std::string CodeOf(const CCodeFields* fields) { return fields ? fields->Get("Code") : "(none)"; }
};

TEST_F(CodeQueryTest, MonthLetters) {
    for (int month = 1; month <= 12; ++month) {
        std::string call = CCodeTable::GetMonthAlph(month, 0), put = CCodeTable::GetMonthAlph(month, 1);
        EXPECT_EQ(call, std::string(1, static_cast<char>('A' + month - 1)));
        EXPECT_EQ(put, std::string(1, static_cast<char>('M' + month - 1)));
        EXPECT_EQ(CCodeTable::GetMonthNum(call), month);
        EXPECT_EQ(CCodeTable::GetMonthNum(put), month);
        EXPECT_EQ(CCodeTable::CallorPut(call), "C");
        EXPECT_EQ(CCodeTable::CallorPut(put), "P");
    }
    EXPECT_EQ(CCodeTable::GetMonthAlph(3, 0), "C");
    EXPECT_EQ(CCodeTable::GetMonthAlph(3, 1), "O");
    EXPECT_EQ(CCodeTable::GetMonthNum("O7"), 3);  // the first character decides
    EXPECT_EQ(CCodeTable::CallorPut("O"), "P");
    for (int bad : {0, 13, -1})
        EXPECT_EQ(CCodeTable::GetMonthAlph(bad, 0), "");
    for (const char* bad : {"", "Y", "a", "1"}) {
        EXPECT_EQ(CCodeTable::GetMonthNum(bad), 0) << bad;
        EXPECT_EQ(CCodeTable::CallorPut(bad), "") << bad;
    }
}

TEST_F(CodeQueryTest, ListedOverTheCounterAndEmerging) {
    struct Case {
        const char* code;
        int otc;
        const char* prefix;
    };
    const Case cases[] = {
        {"2330  ", 0, "S"}, {"8299  ", 1, "O"},
        {"9999  ", 0, "S"},   // listed and emerging: the stock wins
        {"7777  ", 9, ""},    // an unknown TseOtc
        {"6666  ", -1, "R"},  // a stock without TseOtc falls back to the emerging market
        {"6690  ", -1, "R"}, {"1234  ", -1, ""}, {"2330", -1, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CCodeTable::IsOTC(c.code), c.otc) << c.code;
        EXPECT_EQ(CCodeTable::GetOTCPrefix(c.code), c.prefix) << c.code;
    }
}

TEST_F(CodeQueryTest, NearestFuture) {
    EXPECT_EQ(CodeOf(CCodeTable::GetRecentFuture("TXF")), "TXFL6     ");
    EXPECT_EQ(CodeOf(CCodeTable::GetRecentFuture("CDF")), "CDFL6     ");
    EXPECT_EQ(CCodeTable::GetRecentFuture("TX"), nullptr);  // the product is compared exactly
    CCodeTable::UnLoadCodeTable();
    EXPECT_EQ(CCodeTable::GetRecentFuture("TXF"), nullptr);
}

TEST_F(CodeQueryTest, AtTheMoneyOption) {
    EXPECT_EQ(CodeOf(CCodeTable::GetOptionATM("TXO", nullptr, "C")), "TXO22000K6");
    EXPECT_EQ(CodeOf(CCodeTable::GetOptionATM("TXO", nullptr, "P")), "TXO23000X6");
    // A given month ignores the nearer months.
    EXPECT_EQ(CodeOf(CCodeTable::GetOptionATM("TXO", "20270120", "C")), "TXO23000A7");
    EXPECT_EQ(CodeOf(CCodeTable::GetOptionATM("TXO", "20261216", "C")), "TXO23000L6");
    EXPECT_EQ(CCodeTable::GetOptionATM("TXO", "20270120", "P"), nullptr);
    EXPECT_EQ(CodeOf(CCodeTable::GetOptionATM("TX4", nullptr, "C")), "TX423000L6");
    EXPECT_EQ(CCodeTable::GetOptionATM("TXF", nullptr, "C"), nullptr);
    CCodeTable::UnLoadCodeTable();
    EXPECT_EQ(CCodeTable::GetOptionATM("TXO", nullptr, "C"), nullptr);
}

TEST_F(CodeQueryTest, ProductsOfAStock) {
    Parts codes{"old"};
    CCodeTable::GetStockOptionList("2330  ", codes);
    EXPECT_EQ(codes, (Parts{"CDO01450L6", "CDO01450X6"}));
    CCodeTable::GetStockOptionList("2330", codes);
    EXPECT_TRUE(codes.empty());

    struct Case {
        const char* code;
        const char* product;
        Parts products;
    };
    const Case cases[] = {
        {"2330", "CDF", {"CDF", "QFF"}},  // the first product met, and every product once
        {"2330  ", "CDF", {"CDF", "QFF"}},
        {"2330o", "CDO", {"CDO"}},  // both search the options by the first four characters
        {"2330O ", "2330O ", {"2330O "}},  // six characters are taken whole
        {"2330ab", "2330AB", {"2330AB"}},
        {"abcd", "ABCD", {"ABCD"}},
        {"", "", {""}},
        {"  ", "  ", {"  "}},  // index futures have a blank underlying; a blank code is no stock
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CCodeTable::GetFOStockCode(c.code), c.product) << c.code;
        Parts products{"old"};
        CCodeTable::GetFOStockCodeArray(c.code, products);
        EXPECT_EQ(products, c.products) << c.code;
    }
}

TEST_F(CodeQueryTest, WholeMarketsAsArrays) {
    CCodeMarket* market = CCodeTable::AddNewMarket("m");
    CCodeTable::AddNewCode(market, "k1")->Set("Code", "c1");
    CCodeFields* second = CCodeTable::AddNewCode(market, "k2");
    second->Set("Code", "c2");
    second->Set("Name", "n2");
    second->Set("Sequence", "s2");
    CCodeTable::AddNewCode(market, "k3")->Set("Name", "n3");
    EXPECT_EQ(CCodeTable::AddNewCode(market, "k1"), CCodeTable::GetCodeList("m", "k1"));

    // A field the entry lacks repeats the one read before it.
    Parts codes{"x"}, names{"x"}, sequences{"x"};
    CCodeTable::LoadCodeDataArray("m", codes, names, sequences);
    EXPECT_EQ(codes, (Parts{"c1", "c2", ""}));
    EXPECT_EQ(names, (Parts{"c1", "n2", "n3"}));
    EXPECT_EQ(sequences, (Parts{"c1", "s2", "n3"}));

    CCodeTable::LoadCodeDataArray("STOCKONLY", codes, names);
    EXPECT_EQ(codes, (Parts{"2330  ", "8299  ", "9999  ", "7777  ", "6666  "}));
    EXPECT_EQ(names[0], B5("台積電  "));
    CCodeTable::LoadCodeDataArray("stock", codes, names);
    EXPECT_EQ(codes.size(), 6u);
    CCodeTable::LoadCodeDataArray("nomarket", codes, names);
    EXPECT_TRUE(codes.empty());
    EXPECT_TRUE(names.empty());
    CCodeTable::LoadCodeDataArray("nomarket", codes, names, sequences);
    EXPECT_TRUE(sequences.empty());
}

TEST_F(CodeQueryTest, MarketOfACode) {
    EXPECT_EQ(CCodeTable::GetMarketType("9999  "), "stock");  // loaded before "estock"
    EXPECT_EQ(CCodeTable::GetMarketType("6690  "), "estock");
    EXPECT_EQ(CCodeTable::GetMarketType("TXFL6     "), "future");
    EXPECT_EQ(CCodeTable::ChkMarket("TXFL6     ", "future"), 1);
    EXPECT_EQ(CCodeTable::ChkMarket("2330  ", "stock"), 0);  // stocks have no Market field
    EXPECT_EQ(CCodeTable::GetWanted("option", "CDO01450L6", "SpotCode"), "2330  ");
}

}  // namespace

// A user who signs every order, in the whole chain: the certificate password stored through
// screen 3303, an order from 2101 confirmed in 2109, signed by the real signing component over
// the order's content and checked by the demo broker against the demo CA; the order number comes
// back into the screen, the fill into the open positions screen. The order screen's price then
// follows a stock chosen on the quote board.
#include "SignedOrderChain.h"

#include <sstream>

namespace {

constexpr const char* kUser = "DEMO00023";
constexpr const char* kPersonId = "B223456781";

std::vector<std::string> Values(const std::string& text) {
    std::vector<std::string> values;
    std::istringstream in(text);
    for (std::string value; std::getline(in, value, '\t');)
        values.push_back(value.substr(0, value.find_last_not_of(' ') + 1));
    return values;
}

} // namespace

class OrderChainTest : public CSignedOrderChainTest {
protected:
    void BeforeStart() override { LogInAs(kUser); }
};

TEST_F(OrderChainTest, ASignedOrderFromTheOrderScreenIsConfirmedAndFilled) {
    CScreenDriver& d = m_driver;
    auto nonEmpty = [](const std::string& v) { return !v.empty(); };

    // --- 3303: the certificate's folder and password are stored for the user's id. ---
    StoreCertificatePassword(kPersonId);
    ASSERT_FALSE(HasFatalFailure());

    // --- 3101 is open on the account, which holds no 2330. ---
    d({"open", "3101"});
    std::string held;
    ASSERT_TRUE(d.Until({"var", "3101", "190003_1.CODE"}, nonEmpty, 20000, &held)) << Log();
    EXPECT_EQ(held.find("2330"), std::string::npos) << held;

    // --- 2101: 2330 opens at its last trade; bought at the up limit, a board lot fills at once. ---
    d({"open", "2101"});
    ASSERT_TRUE(d.ChooseCode("2101", "2330")) << Log();
    ASSERT_TRUE(d.QuoteAnswered("2101")) << Log();
    const auto [price2330, quote2330] = d.PriceAndQuote("2101");
    EXPECT_GT(quote2330, 0);
    EXPECT_EQ(price2330, quote2330);
    const long long up2330 = std::atoll(d({"var", "2101", "190001_2.UPLMT"}).c_str());
    d({"set", "2101", "Price", QString::number(up2330 / 10000.0, 'f', 2)});
    d({"set", "2101", "Qty", "1000"});
    ASSERT_FALSE(PlaceSignedOrder("9A95-0023456", "signed_order").empty());

    // --- The fill reaches the positions screen open since before the order: 2330 joins it. ---
    EXPECT_TRUE(d.Until(
        {"var", "3101", "190003_1.CODE"},
        [](const std::string& codes) {
            const std::vector<std::string> v = Values(codes);
            return std::find(v.begin(), v.end(), "2330") != v.end();
        },
        20000, &held))
        << held << Log();
    const std::vector<std::string> codes = Values(held);
    const std::vector<std::string> quantities = Values(d({"var", "3101", "190003_1.QTY"}));
    const size_t row = std::find(codes.begin(), codes.end(), "2330") - codes.begin();
    ASSERT_LT(row, quantities.size());
    EXPECT_EQ(quantities[row], "1000");
    d.Picture("3101", "3101_after_fill");

    // --- A double click on 2454 on the quote board: 2101 follows it, its price too. ---
    d({"open", "1001"});
    std::string board;
    ASSERT_TRUE(d.Until(
        {"var", "1001", "190004_1.CODE"}, [](const std::string& v) { return Values(v).size() == 30; }, 30000, &board))
        << Log();
    const std::vector<std::string> rows = Values(board);
    const size_t at = std::find(rows.begin(), rows.end(), "2454") - rows.begin();
    ASSERT_LT(at, rows.size()) << board;
    const int cellHeight = std::atoi(d({"prop", "1001", "Board.CELLHEIGHT"}).c_str());
    ASSERT_GT(cellHeight, 0);
    // Only the rows above the board's bottom edge can be clicked without scrolling.
    ASSERT_LT(int(at + 2) * cellHeight, 448) << "2454 is row " << at;
    d({"dblclick", "1001", "Board", QString("20 %1").arg(cellHeight * int(at + 1) + cellHeight / 2)});
    ASSERT_TRUE(d.Until(
        {"var", "2101", "EXFORMVAR.CODE"}, [](const std::string& c) { return c.starts_with("2454"); }, 20000))
        << Log();
    ASSERT_TRUE(d.QuoteAnswered("2101")) << Log();
    const auto [price, quote] = d.PriceAndQuote("2101");
    EXPECT_EQ(price, quote);
    // Inside the day's limits of 2454 as the board has them (prices x 10000 there, cents here).
    const long long up = std::atoll(Values(d({"var", "1001", "190004_1.UPLMT"})).at(at).c_str()) / 100;
    const long long down = std::atoll(Values(d({"var", "1001", "190004_1.DNLMT"})).at(at).c_str()) / 100;
    EXPECT_GT(down, 0);
    EXPECT_GE(price, down);
    EXPECT_LE(price, up);
    d.Picture("2101", "2101_price_of_2454");
}

// The trading screens in the whole chain, headless, against the demo broker with its bus: the
// demo user logs in, the main client opens each screen by its number and the test acts on it
// through the client's test channel, as run.sh --offscreen does, and keeps their pictures.

#include "ScreenChain.h"

namespace {

int Count(const std::string& values) {
    return values.empty() ? 0 : int(std::count(values.begin(), values.end(), '\t')) + 1;
}

class ScreensChain : public CScreenChainTest {};

TEST_F(ScreensChain, QuoteOrderAndPositionsAgainstTheDemoBroker) {
    CScreenDriver& d = m_driver;
    auto nonEmpty = [](const std::string& v) { return !v.empty(); };

    // --- 1101: the quote fills, then trade ticks move the last price and the volume. ---
    d({"open", "1101"});
    std::string name;
    ASSERT_TRUE(d.Until({"var", "1101", "190001_1.NAME"}, nonEmpty, 20000, &name)) << Log();
    EXPECT_EQ(name.substr(0, name.find_last_not_of(' ') + 1), "台積電");
    EXPECT_EQ(d({"var", "1101", "190001_1.REF"}), "14500000");
    std::string volume = d({"var", "1101", "190001_1.TOTVOL"});
    int updates = 0;
    for (int i = 0; i < 2; ++i) {
        std::string next;
        if (d.Until(
                {"var", "1101", "190001_1.TOTVOL"}, [&](const std::string& v) { return v != volume; }, 30000,
                &next))
            ++updates;
        volume = next;
    }
    EXPECT_EQ(updates, 2) << "the trade ticks did not reach the screen";
    EXPECT_FALSE(d({"var", "1101", "EXFORMVAR.TIMETEXT"}).empty());
    d.Picture("1101", "1101_quote_live");

    // An unknown code: the error in the caption, the fields emptied.
    d({"set", "1101", "Code", "9999"});
    d({"click", "1101", "Query"});
    EXPECT_TRUE(d.Until(
        {"caption", "1101"}, [](const std::string& c) { return c.find("80002") != std::string::npos; },
        20000));
    EXPECT_EQ(d({"var", "1101", "190001_1.NAME"}), "");
    EXPECT_EQ(d({"var", "1101", "190001_1.LAST"}), "");
    d.Picture("1101", "1101_unknown_code");

    // --- 2101: each check shows its text and sends nothing. ---
    d({"open", "2101"});
    auto status = [&] { return d({"prop", "2101", "Status.TEXT"}); };
    const struct {
        const char* control;
        const char* value;
        const char* text;
    } refused[] = {
        {"Code", "", "請輸入股票代碼"},
        {"Qty", "0", "委託股數須大於零"},
        {"Qty", "1500", "委託股數須為整張"},
        {"Price", "1452", "委託價格不符升降單位"},
        {"Price", "1700", "委託價格超過漲跌停價"},
    };
    for (const auto& c : refused) {
        d({"set", "2101", "Code", "2330"});
        d({"set", "2101", "Qty", "1000"});
        d({"set", "2101", "Price", "1450"});
        d({"set", "2101", c.control, c.value});
        d({"click", "2101", "Send"});
        std::string shown;
        EXPECT_TRUE(d.Until(
            {"prop", "2101", "Status.TEXT"}, [&](const std::string& s) { return s.starts_with(c.text); },
            20000, &shown))
            << c.text << " / " << shown;
        EXPECT_TRUE(LoggedBox(c.text)) << c.text;
        std::string dialog;
        EXPECT_FALSE(d.Ask({"caption", "dialog"}, dialog)) << c.text;
    }
    EXPECT_EQ(d({"var", "2101", "190002_1.ORDNO"}), "");
    d({"set", "2101", "Price", "1450"});
    d({"set", "2101", "Qty", "2000"});

    // A valid order opens the confirmation; Cancel sends nothing.
    std::string caption;
    d({"click", "2101", "Send"});
    ASSERT_TRUE(d.Until({"caption", "dialog"}, nonEmpty, 20000, &caption)) << Log();
    EXPECT_EQ(caption, "委託確認");
    EXPECT_EQ(d({"prop", "dialog", "Qty.TEXT"}), "2,000");
    d.Picture("dialog", "2109_confirm");
    d({"click", "dialog", "Cancel"});
    EXPECT_TRUE(d.Until(
        {"prop", "2101", "Status.TEXT"}, [](const std::string& s) { return s == "已取消委託，未送出"; },
        20000));
    EXPECT_EQ(d({"var", "2101", "190002_1.ORDNO"}), "");

    // OK sends it; the order number shows in the screen.
    d({"click", "2101", "Send"});
    ASSERT_TRUE(d.Until({"caption", "dialog"}, nonEmpty, 20000));
    d({"click", "dialog", "OK"});
    std::string number;
    ASSERT_TRUE(d.Until({"var", "2101", "190002_1.ORDNO"}, nonEmpty, 20000, &number)) << Log();
    EXPECT_NE(status().find(number.substr(0, number.find(' '))), std::string::npos) << status();
    // The broker's order report reaches the main window's fill ticker.
    std::string ticker;
    EXPECT_TRUE(d.Until({"ticker"}, [](const std::string& s) { return s.find("[現買]台積電 量:2,000 價:1450[") != std::string::npos;
                        },
                        20000, &ticker))
        << ticker;
    d.Picture("2101", "2101_order_sent");

    // --- 3101: the user's accounts, the first one's positions, another account's. ---
    d({"open", "3101"});
    EXPECT_EQ(Count(d({"var", "3101", "EXFORMVAR.ACCOUNTS"})), 2);
    std::string codes;
    ASSERT_TRUE(d.Until({"var", "3101", "190003_1.CODE"}, nonEmpty, 20000, &codes)) << Log();
    EXPECT_GE(Count(codes), 4);
    EXPECT_NE(codes.find("2330"), std::string::npos);
    EXPECT_FALSE(d({"var", "3101", "EXFORMVAR.TOTALPL"}).empty());
    d.Picture("3101", "3101_positions");
    d({"set", "3101", "Account", "F"});
    EXPECT_TRUE(d.Until(
        {"var", "3101", "190003_1.CODE"},
        [](const std::string& v) { return v.find("TXF") != std::string::npos; }, 20000));
    d.Picture("3101", "3101_futures_account");
}

} // namespace

// The trading screens in the whole chain, headless, against the demo broker with its bus: the
// demo user logs in, the main client opens each screen by its number and the test acts on it
// through the client's test channel, as run.sh --offscreen does, and keeps their pictures.

#include "ScreenChain.h"

#include <QDeadlineTimer>
#include <QThread>

#include <array>
#include <fstream>
#include <regex>
#include <sstream>

namespace {

int Count(const std::string& values) {
    return values.empty() ? 0 : int(std::count(values.begin(), values.end(), '\t')) + 1;
}

std::vector<long long> Numbers(const std::string& values) {
    std::vector<long long> numbers;
    std::istringstream in(values);
    for (std::string value; std::getline(in, value, '\t');)
        numbers.push_back(std::stoll(value));
    return numbers;
}

class ScreensChain : public CScreenChainTest {
protected:
    // An order through the order screen at one of the day's limits of the code (the quote's
    // variable named by limit), confirmed; at the up limit a buy fills at once at the best ask.
    void PlaceAtLimit(const std::string& code, const char* limit, const char* qty) {
        CScreenDriver& d = m_driver;
        ASSERT_TRUE(d.ChooseCode("2101", code)) << Log();
        ASSERT_TRUE(d.QuoteAnswered("2101")) << Log();
        d({"set", "2101", "Qty", qty});
        d({"set", "2101", "Price", "1"});
        // The first check asks for the day's limits, which the order is then priced at.
        d({"click", "2101", "Send"});
        ASSERT_TRUE(d.Until(
            {"prop", "2101", "Status.TEXT"}, [](const std::string& s) { return s.starts_with("委託價格超過漲跌停價"); },
            20000));
        const long long price = std::stoll(d({"var", "2101", limit}));
        d({"set", "2101", "Price", QString::number(price / 10000.0, 'f', 2)});
        d({"click", "2101", "Send"});
        ASSERT_TRUE(d.Until({"caption", "dialog"}, [](const std::string& v) { return !v.empty(); }, 20000)) << Log();
        d({"click", "dialog", "OK"});
        ASSERT_TRUE(d.Until(
            {"prop", "2101", "Status.TEXT"}, [](const std::string& s) { return s.starts_with("委託成功"); }, 20000))
            << Log();
    }
};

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

    // A minute of ticks: the best bid/ask records move the bid and ask with the trades, which
    // take place at one of them.
    // The three in one read (the channel reads the names together, between two ticks).
    int beside = 0, samples = 0;
    for (QDeadlineTimer minute(60000); !minute.hasExpired(); QThread::msleep(1000)) {
        std::istringstream values(d({"var", "1101", "190001_1.BID 190001_1.LAST 190001_1.ASK"}));
        std::array<long, 3> quote{};
        for (long& value : quote) {
            std::string text;
            std::getline(values, text, '\x1e');
            value = std::atol(text.c_str());
        }
        ++samples;
        beside += quote[0] > 0 && quote[0] <= quote[1] && quote[1] <= quote[2];
    }
    // 2330 moves a tick in minutes, not seconds: the bid and ask are checked against the trades
    // rather than for a change. A quote may move off the last trade once in a while.
    EXPECT_GE(beside * 10, samples * 8) << beside << " of " << samples;
    d.Picture("1101", "1101_quote_minute");

    // The code input completes what is typed from the code tables; Enter takes the first match
    // and the quote of that code comes in.
    d({"set", "1101", "Code", "23"});
    d.Picture("1101", "1101_code_completion");
    ASSERT_TRUE(d.ChooseCode("1101", "2317")) << Log();
    ASSERT_TRUE(d.Until(
        {"var", "1101", "190001_1.NAME"}, [](const std::string& n) { return n.starts_with("鴻海"); }, 20000))
        << Log();
    EXPECT_EQ(d({"var", "1101", "190001_1.CODE"}).substr(0, 4), "2317");

    // A code the tables do not know is refused in the input: the quote stays as it was.
    d({"set", "1101", "Code", "9999"});
    d({"key", "1101", "Code", "Return"});
    EXPECT_TRUE(WaitFor([&] { return LoggedBox("沒有此代碼"); }, 20000)) << Log();
    EXPECT_EQ(d({"var", "1101", "EXFORMVAR.CODE"}).substr(0, 4), "2317");
    EXPECT_TRUE(d({"var", "1101", "190001_1.NAME"}).starts_with("鴻海"));
    d.Picture("1101", "1101_unknown_code");

    // --- 2101: it starts at the code chosen last; each check shows its text and sends nothing. ---
    d({"open", "2101"});
    EXPECT_TRUE(d.Until(
        {"var", "2101", "EXFORMVAR.CODE"}, [](const std::string& c) { return c.starts_with("2317"); }, 20000));
    ASSERT_TRUE(d.ChooseCode("2101", "2330")) << Log();
    ASSERT_TRUE(d.QuoteAnswered("2101")) << Log();
    // The code reaches the other stock code inputs open: the quote screen follows it.
    EXPECT_TRUE(d.Until(
        {"var", "1101", "190001_1.NAME"}, [](const std::string& n) { return n.starts_with("台積電"); }, 20000))
        << Log();
    auto status = [&] { return d({"prop", "2101", "Status.TEXT"}); };
    const struct {
        const char* control;
        const char* value;
        const char* text;
    } refused[] = {
        {"Qty", "0", "委託股數須大於零"},
        {"Qty", "1500", "委託股數須為整張"},
        {"Price", "1452", "委託價格不符升降單位"},
        {"Price", "1700", "委託價格超過漲跌停價"},
    };
    for (const auto& c : refused) {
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
    EXPECT_EQ(d({"var", "2101", "ORDER.ORDNO_OUT"}), "");
    // Priced at the day's up limit (the checks above asked for the limits), the buy fills at once
    // at the best ask, wherever the demo market's walk has taken it by now.
    const long long upLimit = std::stoll(d({"var", "2101", "190001_1.UPLMT"}));
    d({"set", "2101", "Price", QString::number(upLimit / 10000.0, 'f', 2)});
    d({"set", "2101", "Qty", "2000"});

    // A valid order goes to the order button, whose confirmation shows it; Cancel sends nothing.
    std::string caption;
    d({"click", "2101", "Send"});
    ASSERT_TRUE(d.Until({"caption", "dialog"}, nonEmpty, 20000, &caption)) << Log();
    EXPECT_EQ(caption, "下單");
    EXPECT_EQ(d({"prop", "dialog", "Code.TEXT"}), "2330 台積電");
    EXPECT_EQ(d({"prop", "dialog", "Qty.TEXT"}), "2,000");
    d.Picture("dialog", "2109_confirm");
    d({"click", "dialog", "Cancel"});
    EXPECT_TRUE(d.Until(
        {"prop", "2101", "Status.TEXT"}, [](const std::string& s) { return s == "已取消委託，未送出"; },
        20000));
    EXPECT_EQ(d({"var", "2101", "ORDER.ORDNO_OUT"}), "");

    // OK sends it (this user's orders carry the empty signature block); the order number shows
    // in the screen.
    d({"click", "2101", "Send"});
    ASSERT_TRUE(d.Until({"caption", "dialog"}, nonEmpty, 20000));
    d({"click", "dialog", "OK"});
    std::string number;
    ASSERT_TRUE(d.Until({"var", "2101", "ORDER.ORDNO_OUT"}, nonEmpty, 20000, &number)) << Log();
    EXPECT_NE(status().find(number.substr(0, number.find(' '))), std::string::npos) << status();
    // The broker's order report reaches the main window's fill ticker, at the ask it filled at.
    std::string ticker;
    const std::regex fill(R"(\[現買\]台積電 量:2,000 價:([0-9.]+)\[)");
    EXPECT_TRUE(d.Until(
        {"ticker"}, [&](const std::string& s) { return std::regex_search(s, fill); }, 20000, &ticker))
        << ticker;
    if (std::smatch price; std::regex_search(ticker, price, fill)) {
        EXPECT_GT(std::stod(price[1].str()), 0) << ticker;
        EXPECT_LE(std::stod(price[1].str()), upLimit / 10000.0) << ticker;
    }
    d.Picture("2101", "2101_order_sent");

    // Order insurance conditions for the account, written after its first order, hold from the
    // next one: above the quantity limit the warning shows and nothing is sent.
    std::ofstream(m_root + "/Data/UserDef/S9A95   0012345ORDCOND.xml")
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<USRDEFDATA><UserLimitQuantity><ITEM>1</ITEM>"
           "</UserLimitQuantity></USRDEFDATA>\n";
    d({"set", "2101", "Qty", "2000"});
    d({"click", "2101", "Send"});
    ASSERT_TRUE(d.Until({"caption", "dialog"}, nonEmpty, 20000, &caption)) << Log();
    EXPECT_EQ(caption, " 警告!");
    EXPECT_EQ(d({"prop", "dialog", "Qty.TEXT"}), "2,000");
    d.Picture("dialog", "2101_order_warning");
    d({"click", "dialog", "OK"});
    EXPECT_TRUE(d.Until(
        {"var", "2101", "ORDER.MESSAGE_OUT"}, [](const std::string& s) { return s == "超過設定條件請參閱下單保險設定"; },
        20000))
        << Log();
    EXPECT_EQ(d({"var", "2101", "ORDER.ORDNO_OUT"}), "");

    // --- 3101: the account combo offers the user's accounts; the first one's positions, then the
    // second account's. ---
    d({"open", "3101"});
    const std::string all = d({"prop", "3101", "Account.ALLACCFORMVAR"});
    EXPECT_EQ(std::count(all.begin(), all.end(), ',') + 1, 4) << all;
    EXPECT_EQ(d({"var", "3101", "EXFORMVAR.ACCOUNT"}), "S9A95   0012345");
    std::string codes;
    ASSERT_TRUE(d.Until({"var", "3101", "190003_1.CODE"}, nonEmpty, 20000, &codes)) << Log();
    EXPECT_GE(Count(codes), 4);
    EXPECT_NE(codes.find("2330"), std::string::npos);
    EXPECT_FALSE(d({"var", "3101", "EXFORMVAR.TOTALPL"}).empty());
    d.Picture("3101", "3101_positions");
    d({"set", "3101", "Account", "F029000-0100201"});
    EXPECT_EQ(d({"var", "3101", "EXFORMVAR.ACCOUNT"}), "FF0290000100201");
    EXPECT_TRUE(d.Until(
        {"var", "3101", "190003_1.CODE"},
        [](const std::string& v) { return v.find("TXF") != std::string::npos; }, 20000));
    d.Picture("3101", "3101_futures_account");
}

// Screen 2102 lists the account's orders of the day and follows them as their order and fill
// reports come; its query gives the same rows; a double click opens the order screen on the code.
TEST_F(ScreensChain, OrderReportsListTheDaysOrdersAndFollowTheirReports) {
    CScreenDriver& d = m_driver;
    d({"open", "2102"});
    ASSERT_TRUE(d.Until(
        {"prop", "2102", "Status.TEXT"}, [](const std::string& s) { return s.find("0 筆") != std::string::npos; },
        20000))
        << Log();
    EXPECT_EQ(d({"var", "2102", "190005_1.ORDNO"}), "");

    // Two orders through the order screen: one resting at the down limit, one at the up limit,
    // which fills at once at the best ask.
    d({"open", "2101"});
    PlaceAtLimit("2317", "190001_1.DNLMT", "2000");
    ASSERT_FALSE(HasFatalFailure());
    PlaceAtLimit("2330", "190001_1.UPLMT", "1000");
    ASSERT_FALSE(HasFatalFailure());

    // The reports bring both rows, the second one filled.
    auto states = [&] { return d({"var", "2102", "190005_1.STATE"}); };
    ASSERT_TRUE(d.Until({"var", "2102", "190005_1.STATE"}, [](const std::string& v) { return v == "R\tF"; }, 30000))
        << states() << Log();
    auto rows = [&] {
        std::string text;
        for (const char* name : {"ORDNO", "CODE", "QTY", "FILLQTY", "FILLPRICE", "STATE"})
            text += d({"var", "2102", QString("190005_1.") + name}) + "|";
        return text + d({"var", "2102", "EXFORMVAR.STATETEXT"});
    };
    const std::string reported = rows();
    const std::vector<long long> filled = Numbers(d({"var", "2102", "190005_1.FILLQTY"}));
    EXPECT_EQ(filled, (std::vector<long long>{0, 1000})) << reported;
    EXPECT_EQ(Numbers(d({"var", "2102", "190005_1.QTY"})), (std::vector<long long>{2000, 1000}));
    EXPECT_GT(Numbers(d({"var", "2102", "190005_1.FILLPRICE"}))[1], 0);
    EXPECT_EQ(d({"var", "2102", "EXFORMVAR.STATETEXT"}), "委託成功\t完全成交");
    EXPECT_EQ(d({"var", "2102", "190005_1.CODE"}).substr(0, 11), "2317  \t2330");

    // The query answers the same rows.
    d({"click", "2102", "Query"});
    ASSERT_TRUE(d.Until(
        {"prop", "2102", "Status.TEXT"}, [](const std::string& s) { return s.find("2 筆，成交 1 筆") != std::string::npos; },
        20000))
        << Log();
    EXPECT_EQ(rows(), reported);
    d.Picture("2102", "2102_order_reports");

    // A double click on the first row opens the order screen on its code.
    d({"dblclick", "2102", "List", "60 24"});
    EXPECT_TRUE(d.Until(
        {"var", "2101", "EXFORMVAR.CODE"}, [](const std::string& c) { return c.starts_with("2317"); }, 20000))
        << Log();
}

} // namespace

namespace {

// The bars the chart screen's request holds, newest first, as the chart reads them. Ticks keep
// arriving between the reads: the close is read before the high and the low, which only move
// outwards, so that a read bar still holds its close.
struct SBars {
    std::vector<long long> date, open, high, low, close, volume;
};

SBars ReadBars(CScreenDriver& d) {
    SBars bars;
    const std::pair<const char*, std::vector<long long>*> series[] = {
        {"DATE", &bars.date},     {"OPEN", &bars.open}, {"CLOSE", &bars.close},
        {"VOLUME", &bars.volume}, {"HIGH", &bars.high}, {"LOW", &bars.low}};
    for (const auto& [name, values] : series)
        *values = Numbers(d({"var", "1201", QString("190010_1.") + name}));
    return bars;
}

TEST_F(ScreensChain, ChartScreenFollowsTheTicksAndKeepsItsBarsOnAnUnknownCode) {
    CScreenDriver& d = m_driver;
    auto fullHistory = [](const std::string& dates) { return Count(dates) > 500; };

    // --- Opened by number: the default code's history and today's bar. ---
    d({"open", "1201"});
    ASSERT_TRUE(d.Until({"var", "1201", "190010_1.DATE"}, fullHistory, 30000)) << Log();
    EXPECT_EQ(d({"var", "1201", "190010_1.CODE"}).substr(0, 4), "2330");
    SBars before = ReadBars(d);
    const size_t count = before.date.size();
    for (auto* series : {&before.open, &before.high, &before.low, &before.close, &before.volume})
        ASSERT_EQ(series->size(), count);
    for (size_t i = 0; i < count; ++i) {
        SCOPED_TRACE(i);
        if (i) {
            ASSERT_LT(before.date[i], before.date[i - 1]) << "newest first, one bar a day";
        }
        ASSERT_GE(before.high[i], std::max(before.open[i], before.close[i]));
        ASSERT_LE(before.low[i], std::min(before.open[i], before.close[i]));
        ASSERT_GT(before.volume[i], 0);
    }
    d.Picture("1201", "1201_chart");

    // --- A trade tick rewrites today's bar only. ---
    SBars after;
    ASSERT_TRUE(WaitFor(
        [&] {
            after = ReadBars(d);
            return !after.volume.empty() && after.volume[0] != before.volume[0];
        },
        30000))
        << "no trade tick reached the chart screen\n" << Log();
    ASSERT_EQ(after.date.size(), count) << "a tick of today adds no bar";
    EXPECT_EQ(after.date[0], before.date[0]);
    EXPECT_GT(after.volume[0], before.volume[0]);
    EXPECT_GE(after.high[0], before.high[0]);
    EXPECT_LE(after.low[0], before.low[0]);
    EXPECT_GE(after.high[0], after.close[0]);
    EXPECT_LE(after.low[0], after.close[0]);
    for (size_t i = 1; i < count; ++i)
        ASSERT_EQ(after.close[i], before.close[i]) << i;
    // The close follows the ticks: within a few of them it leaves the price it had (on a loaded
    // machine the market's steps come slower, hence the long bound).
    EXPECT_TRUE(d.Until(
        {"var", "1201", "190010_1.CLOSE"},
        [&](const std::string& v) { return !v.empty() && Numbers(v).front() != before.close[0]; }, 90000))
        << "close " << before.close[0] << ", today's volume " << after.volume[0] << " then "
        << Numbers(d({"var", "1201", "190010_1.VOLUME"})).front();

    // --- An unknown code is refused in the code input: the chart keeps its code and bars. ---
    d({"set", "1201", "Code", "9999"});
    d({"key", "1201", "Code", "Return"});
    EXPECT_TRUE(WaitFor([&] { return LoggedBox("沒有此代碼"); }, 20000)) << Log();
    d({"click", "1201", "Query"});
    EXPECT_TRUE(d.Until(
        {"prop", "1201", "Status.TEXT"}, [](const std::string& s) { return s.find("2330") != std::string::npos; },
        20000));
    EXPECT_EQ(d({"var", "1201", "190010_1.CODE"}).substr(0, 4), "2330");
    EXPECT_EQ(Count(d({"var", "1201", "190010_1.DATE"})), int(count));
    d.Picture("1201", "1201_unknown_code");

    // --- Opened with a code, as a quote board's double-click does. ---
    d({"open", "1201", "2317"});
    EXPECT_TRUE(d.Until(
        {"var", "1201", "190010_1.CODE"}, [](const std::string& v) { return v.substr(0, 4) == "2317"; }, 30000))
        << Log();
    EXPECT_EQ(d({"var", "1201", "EXFORMVAR.CODE"}).substr(0, 4), "2317");
    ASSERT_TRUE(d.Until({"var", "1201", "190010_1.DATE"}, fullHistory, 30000));
    EXPECT_NE(ReadBars(d).close, after.close);
    d.Picture("1201", "1201_opened_with_code");
}

// A new user's first minutes: a screen number typed into the main tool bar's screen box opens
// its screen, the order screen opens at its stock's last trade and a board lot, a good reply's
// caption reads in words, and the main window holds four screens on its desk.
TEST_F(ScreensChain, FirstStartTheScreenBoxAndFourScreensOnTheDesk) {
    CScreenDriver& d = m_driver;
    d({"screenbox", "1201"});
    ASSERT_TRUE(d.Until({"var", "1201", "190010_1.CODE"}, [](const std::string& v) { return !v.empty(); }, 30000))
        << Log();

    d({"open", "2101"});
    ASSERT_TRUE(d.QuoteAnswered("2101")) << Log();
    const auto [price, quote] = d.PriceAndQuote("2101");
    EXPECT_GT(quote, 0);
    EXPECT_EQ(price, quote);
    EXPECT_EQ(d({"prop", "2101", "Qty.TEXT"}), "1000");
    d.Picture("2101", "2101_as_opened");

    d({"open", "1101"});
    d({"open", "1001"});
    std::string caption;
    EXPECT_TRUE(d.Until(
        {"caption", "1001"}, [](const std::string& c) { return c.find("(0)查詢完成 TR<190004_1>") != std::string::npos; },
        30000, &caption))
        << caption;
    ASSERT_TRUE(d.Until({"var", "1201", "190010_1.DATE"}, [](const std::string& v) { return Count(v) > 500; }, 30000));
    d.Picture("1201", "1201_volume_pane");
    d.Picture("main", "main_window_four_screens");
}

// A user who saved a layout group under a number of their own: the quote screen on the left, the
// chart on the right.
class LayoutGroupChain : public CScreenChainTest {
protected:
    void BeforeStart() override {
        const std::filesystem::path folder = std::filesystem::path(m_root) / "Data" / "UserDef";
        std::filesystem::create_directories(folder);
        std::ofstream(folder / "ZelLayoutGrp.xml")
            << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<LAYOUTROOT>\r\n"
               "\t<LAYOUT TRCODE='9101' NAME='盤中看盤'>\r\n"
               "\t\t<FORM TRCODE='1101' CMD='SHOWNORMAL'>\r\n\t\t\t<RECT>0,0,560,420</RECT>\r\n\t\t</FORM>\r\n"
               "\t\t<FORM TRCODE='1201' CMD='SHOWNORMAL'>\r\n\t\t\t<RECT>570,0,1170,420</RECT>\r\n\t\t</FORM>\r\n"
               "\t</LAYOUT>\r\n</LAYOUTROOT>\r\n";
    }
};

// The group's number typed into the screen box opens both of its screens; the box's dropped list,
// which then holds the group by number and name, is pictured over the main window.
TEST_F(LayoutGroupChain, ALayoutGroupNumberInTheScreenBoxOpensItsScreens) {
    CScreenDriver& d = m_driver;
    d({"screenbox", "9101"});
    const auto open = [](const std::string&) { return true; };
    std::string answer;
    EXPECT_TRUE(d.Until({"caption", "1101"}, open, 30000, &answer)) << answer << Log();
    EXPECT_TRUE(d.Until({"caption", "1201"}, open, 30000, &answer)) << answer << Log();
    ASSERT_TRUE(d.Until({"var", "1201", "190010_1.CODE"}, [](const std::string& v) { return !v.empty(); }, 30000))
        << Log();
    d({"key", "main", "ScreenBox", "F4"});
    d.Picture("main", "main_screen_box_layout_group");
    d({"key", "main", "ScreenBox", "Escape"});
}

// The positions screen with the client's packet dumps on: each request it sends leaves its
// dump in Log, so a query that went out shows.
class PositionsChain : public ScreensChain {
protected:
    void BeforeStart() override {
        std::ofstream(m_root + "/Data/Connect.ini") << "[Log]\nLevel=0\nPacketDump=1\n[Script]\nTimeLimit=5\n";
    }
};

// The rows of 3101 read together, between two trades.
struct SPositions {
    std::vector<std::string> codes;
    std::vector<long long> qty, cost, last, pl;
    long long totalQty = 0, totalPl = 0;
};

SPositions ReadPositions(CScreenDriver& d) {
    std::istringstream values(d({"var", "3101",
                                 "190003_1.CODE 190003_1.QTY 190003_1.COST 190003_1.LAST 190003_1.PL "
                                 "EXFORMVAR.TOTALQTY EXFORMVAR.TOTALPL"}));
    std::vector<std::string> texts;
    for (std::string text; std::getline(values, text, '\x1e');)
        texts.push_back(text);
    SPositions p;
    if (texts.size() != 7) return p;
    std::istringstream codes(texts[0]);
    for (std::string code; std::getline(codes, code, '\t');)
        p.codes.push_back(code.substr(0, code.find_last_not_of(' ') + 1));
    p.qty = Numbers(texts[1]);
    p.cost = Numbers(texts[2]);
    p.last = Numbers(texts[3]);
    p.pl = Numbers(texts[4]);
    p.totalQty = std::atoll(texts[5].c_str());
    p.totalPl = std::atoll(texts[6].c_str());
    return p;
}

// Between fills the rows follow the trades of their codes: the price is the last trade, the
// profit the holding's value at it less its cost (a futures point is worth 200), and the totals
// follow; no trade asks the broker for the positions again.
TEST_F(PositionsChain, RowsAndTotalsFollowTheTradesWithoutAskingAgain) {
    CScreenDriver& d = m_driver;
    d({"open", "3101"});
    // A fill first: its report asks for the positions again, and the trades after it must not.
    d({"open", "2101"});
    PlaceAtLimit("2330", "190001_1.UPLMT", "1000");
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(WaitFor(
        [&] {
            const SPositions held = ReadPositions(d);
            const size_t row = std::find(held.codes.begin(), held.codes.end(), "2330") - held.codes.begin();
            return row < held.qty.size() && held.qty[row] == 3000;
        },
        30000))
        << "the fill did not reach 3101" << Log();
    const std::filesystem::path sent = std::filesystem::path(m_root) / "Log" / "190003-send.bin";
    struct Case {
        const char* account; // as the combo takes it; empty: the one it opens on
        long long perPoint;
    };
    for (const Case& c : {Case{"", 1}, Case{"F029000-0100201", 200}}) {
        SCOPED_TRACE(c.account);
        if (*c.account) d({"set", "3101", "Account", c.account});
        ASSERT_TRUE(d.Until({"prop", "3101", "Status.TEXT"},
                            [](const std::string& s) { return s.find(" 筆") != std::string::npos; }, 20000))
            << Log();
        ASSERT_TRUE(std::filesystem::exists(sent)) << "the query's dump";
        std::filesystem::remove(sent);
        std::filesystem::remove(std::filesystem::path(m_root) / "Log" / "190003-send.log");
        const SPositions answered = ReadPositions(d);
        ASSERT_FALSE(answered.codes.empty());
        SPositions moved;
        ASSERT_TRUE(WaitFor(
            [&] {
                moved = ReadPositions(d);
                return moved.codes == answered.codes && moved.last.size() == answered.last.size() &&
                       moved.last != answered.last;
            },
            120000))
            << "no trade of a held code reached 3101" << Log();
        ASSERT_EQ(moved.qty.size(), moved.codes.size());
        ASSERT_EQ(moved.pl.size(), moved.codes.size());
        long long qty = 0, pl = 0;
        for (size_t row = 0; row < moved.codes.size(); ++row) {
            // Half away from zero, prices x 10000.
            const long long value = moved.qty[row] * (moved.last[row] - moved.cost[row]) * c.perPoint;
            const long long expected = (value >= 0 ? value + 5000 : value - 5000) / 10000;
            EXPECT_EQ(moved.pl[row], expected) << moved.codes[row];
            qty += moved.qty[row];
            pl += moved.pl[row];
        }
        EXPECT_EQ(moved.totalQty, qty);
        EXPECT_EQ(moved.totalPl, pl);
        EXPECT_NE(moved.pl, answered.pl) << "the profit of the moved row";
        EXPECT_FALSE(std::filesystem::exists(sent)) << "a trade asked for the positions again";
        d.Picture("3101", c.perPoint == 1 ? "3101_following_trades" : "3101_futures_following_trades");
    }
}

} // namespace

// The JSON services as the communications process asks them: request texts in the client's own
// layout, replies read back as JSON, against the shipped demo market on a clock the test moves.

#include "JsonServices.h"
#include "DemoBroker/DemoUsers.h"
#include "Requester.h"
#include "market/ReferenceFile.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// A request text as the client writes it: "{ ", each entry as "name":"value" , and " }".
std::string RequestText(const std::vector<std::pair<std::string, std::string>>& entries,
                        const std::string& query = {}) {
    std::string text = "{ ";
    for (const auto& [name, value] : entries)
        text += "\"" + name + "\":\"" + value + "\" ,";
    if (!query.empty()) return text + "\"query\":{" + query + " } }";
    text.pop_back();
    return text + " }";
}

QJsonObject Parsed(const SJsonReply& reply) {
    return QJsonDocument::fromJson(QByteArray::fromStdString(reply.rep)).object();
}

class JsonServicesTest : public ::testing::Test {
protected:
    JsonServicesTest()
        : market(
              CReferenceFile::Shipped(), [this] { return now; }, CDemoUsers::TradingAccounts) {}

    void Step(int steps) {
        for (int i = 0; i < steps; ++i) {
            now = now.addSecs(20);
            market.Step();
        }
    }
    SJsonReply Ask(const std::string& user, const std::string& text, const std::string& queue = "backlog") {
        return services.Answer(user, queue, text);
    }
    SJsonReply Ohlc(const std::string& user, const std::string& query, const std::string& count) {
        return Ask(user, RequestText({{"func", "fetchohlc"},
                                      {"from", "_INBOX/" + user + "/x"},
                                      {"correlationid", "FFFFFFFF0001E2400001"},
                                      {"nest", "jobdone"},
                                      {"query", query},
                                      {"code", query.substr(0, query.find(':'))},
                                      {"datacnt", count}}));
    }

    QDateTime now{QDate(2026, 12, 14), QTime(9, 0)};
    CDemoMarket market;
    CJsonServices services{market, [this] { return now; }};
};

TEST_F(JsonServicesTest, OhlcGivesTheWalksBarsOldestFirst) {
    Step(60); // twenty minutes of the day
    const std::vector<SBar> minutes = market.MinuteBars("2330");
    ASSERT_GE(minutes.size(), 20u);
    const SJsonReply reply = Ohlc("DEMO01", "2330:M:1:20181001:1:ONLYDAY", "-1");
    EXPECT_EQ(reply.func, "fetchohlc");
    EXPECT_EQ(reply.trCode, "jobdone");
    const QJsonObject rep = Parsed(reply);
    EXPECT_EQ(rep["code"].toString(), "2330");
    EXPECT_EQ(rep["datacnt"].toString(), "-1");
    EXPECT_EQ(rep["errCode"].toInt(-1), 0);
    const QJsonArray data = rep["data"].toArray();
    ASSERT_EQ(data.size(), qsizetype(minutes.size()));
    for (size_t i = 0; i < minutes.size(); ++i) {
        const QJsonObject bar = data[i].toObject();
        EXPECT_EQ(bar["d"].toString(), "20261214");
        EXPECT_EQ(bar["t"].toString(), minutes[i].time.toString("HHmmss"));
        EXPECT_DOUBLE_EQ(bar["o"].toDouble(), minutes[i].open / 100.0);
        EXPECT_DOUBLE_EQ(bar["h"].toDouble(), minutes[i].high / 100.0);
        EXPECT_DOUBLE_EQ(bar["l"].toDouble(), minutes[i].low / 100.0);
        EXPECT_DOUBLE_EQ(bar["c"].toDouble(), minutes[i].close / 100.0);
        EXPECT_EQ(bar["v"].toInteger(), minutes[i].volume);
    }

    // Five-minute bars merge the minutes; a count keeps the newest bars.
    const QJsonArray five = Parsed(Ohlc("DEMO01", "2330:M:5:20181001:1:ONLYDAY", "-1"))["data"].toArray();
    ASSERT_EQ(five.size(), qsizetype((minutes.size() + 4) / 5));
    EXPECT_EQ(five[1].toObject()["t"].toString(), "090500");
    qint64 high = 0, volume = 0;
    for (int i = 5; i < 10; ++i) {
        high = std::max(high, minutes[i].high);
        volume += minutes[i].volume;
    }
    EXPECT_DOUBLE_EQ(five[1].toObject()["o"].toDouble(), minutes[5].open / 100.0);
    EXPECT_DOUBLE_EQ(five[1].toObject()["h"].toDouble(), high / 100.0);
    EXPECT_DOUBLE_EQ(five[1].toObject()["c"].toDouble(), minutes[9].close / 100.0);
    EXPECT_EQ(five[1].toObject()["v"].toInteger(), volume);
    const QJsonArray last3 = Parsed(Ohlc("DEMO01", "2330:M:1:20181001:1:ONLYDAY", "3  "))["data"].toArray();
    ASSERT_EQ(last3.size(), 3);
    EXPECT_EQ(last3[2].toObject()["t"].toString(), minutes.back().time.toString("HHmmss"));

    // Daily bars: the generated days from the start date, then today's so far.
    const SPriceHistory history = *market.History("2330", 5);
    const QJsonArray days = Parsed(Ohlc("DEMO01", "2330:D:1:20261207:0:ONLYDAY", "-1"))["data"].toArray();
    ASSERT_EQ(days.size(), 6);
    EXPECT_EQ(days[0].toObject()["d"].toString(), "20261207");
    EXPECT_DOUBLE_EQ(days[4].toObject()["c"].toDouble(), history.daily.back().close / 100.0);
    EXPECT_EQ(days[5].toObject()["d"].toString(), "20261214");
    EXPECT_DOUBLE_EQ(days[5].toObject()["c"].toDouble(), market.Quote("2330")->close / 100.0);
    // Weekly bars: last week's five days in one bar, this week's day in another.
    const QJsonArray weeks = Parsed(Ohlc("DEMO01", "2330:W:1:20261207:0:ONLYDAY", "-1"))["data"].toArray();
    ASSERT_EQ(weeks.size(), 2);
    EXPECT_DOUBLE_EQ(weeks[0].toObject()["o"].toDouble(), history.daily.front().open / 100.0);
}

TEST_F(JsonServicesTest, FuturesBarsAreWholeNumbersOfTheNearMonth) {
    Step(30);
    const SJsonReply reply = Ohlc("DEMO01", "TXF:M:1:20181001:1:ALLDAY", "-1");
    const QJsonObject rep = Parsed(reply);
    EXPECT_EQ(rep["code"].toString(), "TXFL6");
    ASSERT_FALSE(rep["data"].toArray().isEmpty());
    // Every price and volume is written as a JSON integer.
    static const QRegularExpression number("\"[ohlcv]\":(-?[0-9.eE+]+)");
    int seen = 0;
    for (auto it = number.globalMatch(QString::fromStdString(reply.rep)); it.hasNext(); ++seen)
        EXPECT_FALSE(it.next().captured(1).contains(QRegularExpression("[.eE]"))) << reply.rep;
    EXPECT_EQ(seen, 5 * rep["data"].toArray().size());

    const QJsonObject near = Parsed(Ask(
        "DEMO01", RequestText({{"func", "fetchnearmonth"}, {"nest", "jobdone_nearmonth"}, {"query", "TXF"}}),
        "backlog_nearmonth"));
    EXPECT_EQ(near["result"].toString(), "TXFL6");
}

TEST_F(JsonServicesTest, BookAndLimitsOfTheMarket) {
    Step(10);
    const SQuote quote = *market.Quote("2330");
    const QJsonObject sise = Parsed(Ask(
        "DEMO01",
        RequestText({{"func", "fetchsise"}, {"nest", "jobdone_sise"}, {"query", "2330"}, {"code", "2330  "}}),
        "backlog_sise"));
    EXPECT_EQ(sise["code"].toString(), "2330");
    const QJsonObject result = sise["result"].toObject();
    for (int level = 0; level < 5; ++level) {
        EXPECT_DOUBLE_EQ(result["AskPrice"].toArray()[level].toDouble(), quote.ask[level].price / 100.0);
        EXPECT_EQ(result["BidVolume"].toArray()[level].toInteger(), quote.bid[level].volume);
        EXPECT_EQ(result["DiffAskVol"].toArray()[level].toInteger(), quote.ask[level].diff);
    }
    EXPECT_EQ(result["AskVolSum"].toInteger(), quote.askVolumeSum);
    EXPECT_EQ(result["Time"].toString(), quote.time.toString("HH:mm:ss"));

    const QJsonObject mstr = Parsed(Ask("DEMO01",
                                        RequestText({{"func", "fetchmstr"},
                                                     {"nest", "jobdone_mstr"},
                                                     {"query", "TXFL6"},
                                                     {"code", "TXFL6"},
                                                     {"codetype", "F"}}),
                                        "backlog_mstr"))["result"]
                                 .toObject();
    const CDemoInstrument& txf = *market.Instrument("TXFL6");
    EXPECT_EQ(mstr["Reference"].toInteger(), txf.Reference() / 100);
    EXPECT_EQ(mstr["Upper"].toInteger(), txf.UpLimit() / 100);
    EXPECT_EQ(mstr["Lower"].toInteger(), txf.DownLimit() / 100);
    EXPECT_EQ(mstr["codetype"].toString(), "F");
}

TEST_F(JsonServicesTest, RequestsOutOfFormGetErrorCode400) {
    struct Case {
        const char* queue;
        std::string text;
        const char* func;
        const char* errorMember;
    };
    const Case cases[] = {
        {"backlog_sise", "{ \"func\":\"fetchsise\" ,", "fetchsise", "errcode"},
        {"backlog", "not json", "fetchohlc", "errCode"},
        {"backlog_bill", "[1, 2]", "fetchbill", "errcode"},
        {"elsewhere", "", "", "errcode"},
        {"backlog", RequestText({{"func", "fetchquotes"}, {"nest", "jobdone"}}), "fetchquotes", "errcode"},
        {"backlog", RequestText({{"func", "fetchohlc"}, {"query", "2330:D:1"}, {"datacnt", "-1"}}),
         "fetchohlc", "errCode"},
        {"backlog", RequestText({{"func", "fetchohlc"}, {"query", "9999:D:1:20240101:0:ONLYDAY"}}),
         "fetchohlc", "errCode"},
        {"backlog", RequestText({{"func", "fetchohlc"}, {"query", "2330:Q:1:20240101:0:ONLYDAY"}}),
         "fetchohlc", "errCode"},
        {"backlog",
         RequestText({{"func", "fetchohlc"}, {"query", "2330:D:1:20240101:0:ONLYDAY"}, {"datacnt", "x"}}),
         "fetchohlc", "errCode"},
        {"backlog_sise", RequestText({{"func", "fetchsise"}, {"code", "9999"}}), "fetchsise", "errcode"},
        {"backlog_nearmonth", RequestText({{"func", "fetchnearmonth"}, {"query", "2330"}}), "fetchnearmonth",
         "errcode"},
    };
    for (const Case& c : cases) {
        const SJsonReply reply = Ask("DEMO01", c.text, c.queue);
        EXPECT_EQ(reply.func, c.func) << c.text;
        const QJsonObject rep = Parsed(reply);
        EXPECT_EQ(rep[c.errorMember].toInt(), 400) << c.text;
        EXPECT_TRUE(rep["data"].toArray().isEmpty() && rep["result"].toObject().isEmpty()) << c.text;
    }
    // A text that does not parse still names the function its queue serves, with its "nest".
    EXPECT_EQ(Ask("DEMO01", "{", "backlog_HisFu").trCode, "jobdone_HisFu");
}

TEST_F(JsonServicesTest, StatementOnlyOfTheRequestersOwnAccount) {
    auto bill = [&](const std::string& user, const std::string& account) {
        return Parsed(Ask(user,
                          RequestText({{"func", "fetchbill"}, {"nest", "jobdone_bill"}, {"account", account}},
                                      "\"StartDate_In\":\"20261101\" ,\"EndDate_In\":\"20261213\" "),
                          "backlog_bill"));
    };
    const QJsonObject own = bill("DEMO01", "9A95   0012345 ");
    const QJsonArray rows = own["result"].toArray();
    ASSERT_FALSE(rows.isEmpty());
    double amount = 0;
    for (const QJsonValue& value : rows) {
        const QJsonObject row = value.toObject();
        const QDate day = QDate::fromString(row["TDATE"].toString(), "yyyyMMdd");
        EXPECT_TRUE(day >= QDate(2026, 11, 1) && day <= QDate(2026, 12, 11) && day.dayOfWeek() <= 5);
        const CDemoInstrument* stock = market.Instrument(row["STOCK"].toString());
        ASSERT_NE(stock, nullptr);
        EXPECT_FALSE(row["NAME"].toString().isEmpty());
        EXPECT_DOUBLE_EQ(row["AMT"].toDouble(), row["PRICE"].toDouble() * row["QTY"].toDouble());
        EXPECT_TRUE(row["GTAMT"].isDouble() && row["GTAMT"].toInteger(-1) == 0);
        amount += row["AMT"].toDouble();
    }
    EXPECT_NEAR(own["AMT"].toDouble(), amount, 0.01);
    EXPECT_EQ(rows[0].toObject()["NAME"].toString().isEmpty(), false);
    // 2330's name arrives as UTF-8 text, not as the code file's Big5 bytes.
    for (const QJsonValue& value : rows) {
        if (value.toObject()["STOCK"].toString() == "2330") {
            EXPECT_EQ(value.toObject()["NAME"].toString(), "台積電");
        }
    }
    // The same text asked again gives the same statement.
    EXPECT_EQ(bill("DEMO01", "0012345")["result"], own["result"]);

    // Another user's account, a futures account, nothing: no rows.
    for (const auto& [user, account] :
         std::vector<std::pair<std::string, std::string>>{{"DEMO00023", "9A95   0012345"},
                                                          {"DEMO01", "F029000 0100201"},
                                                          {"DEMO01", ""},
                                                          {"DEMO01", "0023456"}})
        EXPECT_TRUE(bill(user, account)["result"].toArray().isEmpty()) << user << " " << account;
}

TEST_F(JsonServicesTest, FuturesOrdersOfTheRequestersAccount) {
    Step(1);
    SOrderRequest order;
    order.user = "DEMO01";
    order.account = "F0290000100201";
    order.code = "TXFL6";
    order.priceType = EPriceType::Limit;
    order.price = 21000; // far below the market: stays resting
    order.quantity = 2;
    ASSERT_NE(market.PlaceOrder(order).number, 0);
    order.code = "2330";
    order.account = "9A950012345";
    order.price = 1400;
    order.quantity = 1000;
    ASSERT_NE(market.PlaceOrder(order).number, 0);

    auto orders = [&](const std::string& user, const std::string& userid, const std::string& account) {
        return Parsed(Ask(user,
                          RequestText({{"func", "fetchNightMarketFu"},
                                       {"nest", "jobdone_HisFu"},
                                       {"userid", userid},
                                       {"account", account}},
                                      "\"IP\":\"127.0.0.1\" ,\"RedisMarket\":\"TSE\" "),
                          "backlog_HisFu"));
    };
    const QJsonObject own = orders("DEMO01", "DEMO01", "F0290000100201");
    EXPECT_EQ(own["length"].toInt(), 1);
    const QJsonObject row = own["result"].toArray()[0].toObject();
    EXPECT_EQ(row["ST_COMNO"].toString(), "TXFL6");
    EXPECT_EQ(row["ST_ACCOUNT"].toString(), "F0290000100201");
    EXPECT_EQ(row["ST_PRICE1"].toString(), "21000.00");
    EXPECT_EQ(row["ST_ORDQTY"].toString(), "2");
    EXPECT_EQ(row["ST_PS"].toString(), "B");
    // A six-character id field holds the start of a longer id.
    EXPECT_EQ(orders("DEMO000052", "DEMO00", "F0290000100302")["length"].toInt(), 0);
    for (const auto& [user, userid, account] : std::vector<std::tuple<std::string, std::string, std::string>>{
             {"DEMO000052", "DEMO01", "F0290000100201"}, // names another user and their account
             {"DEMO01", "DEMO00", "F0290000100201"},     // the body's id is not the sender's
             {"DEMO01", "DEMO01", "F0290000100302"},     // another user's account
             {"DEMO01", "DEMO01", "9A950012345"}})       // a securities account
        EXPECT_EQ(orders(user, userid, account)["length"].toInt(-1), 0) << user << " " << account;
}

TEST_F(JsonServicesTest, FormOpeningsAreRecordedPerUser) {
    auto record = [&](const std::string& user, const std::string& userid, const std::string& form) {
        const std::string query = "\"Start_Date\":\"20261201\" ,\"End_Date\":\"20261231\" ";
        return Parsed(Ask(user,
                          RequestText({{"func", "recordUserInfo"},
                                       {"nest", "jobdone_recorduserinfo"},
                                       {"userid", userid},
                                       {"formno", form}},
                                      query),
                          "backlog_recorduserinfo"));
    };
    EXPECT_EQ(record("DEMO01", "DEMO01", "1101")["result"].toArray().size(), 1);
    now = now.addSecs(65);
    const QJsonObject two = record("DEMO01", "DEMO01    ", "2330");
    EXPECT_EQ(two["errcode"].toInt(-1), 0);
    const QJsonArray rows = two["result"].toArray();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[1].toObject()["FORMNO"].toString(), "2330");
    EXPECT_EQ(rows[1].toObject()["USERID"].toString(), "DEMO01");
    EXPECT_EQ(rows[1].toObject()["LAST_OPEN_DATE"].toString(), "20261214");
    EXPECT_EQ(rows[1].toObject()["LAST_OPEN_TIME"].toString(), "090105");
    // Opening a form again moves it to the end instead of adding it twice.
    EXPECT_EQ(record("DEMO01", "DEMO01", "1101")["result"].toArray().last().toObject()["FORMNO"].toString(),
              "1101");
    EXPECT_EQ(record("DEMO01", "DEMO01", "")["result"].toArray().size(), 2);

    // Another user's id in the body: refused, and nothing recorded for anyone.
    const QJsonObject refused = record("DEMO00023", "DEMO01", "9999");
    EXPECT_EQ(refused["errcode"].toInt(), 403);
    EXPECT_TRUE(refused["result"].toArray().isEmpty());
    EXPECT_TRUE(record("DEMO00023", "DEMO00023", "")["result"].toArray().isEmpty());
    EXPECT_EQ(record("DEMO01", "DEMO01", "")["result"].toArray().size(), 2);
}

TEST(RequesterTest, OnlyADemoUsersInboxNamesARequester) {
    const std::pair<const char*, const char*> cases[] = {
        {"_INBOX.DEMO01.0123abcd", "DEMO01"},
        {"_INBOX.DEMO00023.0123abcd.7", "DEMO00023"},
        {"_INBOX.DEMO01", ""},
        {"_INBOX.DEMO01.", ""},
        {"_INBOX.demobus.0123abcd", ""},
        {"_INBOX.NOBODY.0123abcd", ""},
        {"BST.M.DEMO01", ""},
        {"QUO.v1.TSE.2330", ""},
        {"", ""},
    };
    for (const auto& [subject, user] : cases)
        EXPECT_EQ(RequesterOf(subject), user) << subject;
}

} // namespace

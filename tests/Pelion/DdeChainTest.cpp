// DDE hot links in the whole chain, headless, against the demo broker and its bus: the real main
// client serves "ZELDDE" through its plug-in; zeldde and clients of this process link the quote
// of 2330, get the query's reply, then the trade ticks' changes, and stop.

#include "ScreenChain.h"
#include "dde/DdeClient.h"

#include <QDate>

#include <set>
#include <sstream>

namespace {

using Result = dde::CDdeClient::Result;

const std::string kTopic = "STOCK<Quote>2330  ";

// Every price the demo walk gives 2330 today, as the display format writes it.
std::set<std::string> WalkPrices() {
    QProcess dump;
    dump.start(QString(ZEL_BINARY_DIR) + "/Bin/DemoMarketDump",
               {"2330", "32400", QDate::currentDate().toString(Qt::ISODate)});
    EXPECT_TRUE(dump.waitForFinished(60000));
    std::set<std::string> prices;
    std::istringstream lines(dump.readAllStandardOutput().toStdString());
    std::string line;
    if (std::getline(lines, line)) {  // "2330 DAY reference PRICE limits LOW HIGH"
        std::istringstream words(line);
        std::string word, reference;
        while (words >> word)
            if (word == "reference") words >> reference;
        prices.insert(reference);
    }
    std::getline(lines, line);  // the column names
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string step, time, close;
        if (words >> step >> time >> close) prices.insert(close);
    }
    return prices;
}

long long Number(std::string text) {
    std::erase(text, ',');
    return std::atoll(text.c_str());
}

class DdeChain : public CScreenChainTest {
protected:
    // How many times the main client has released a topic's keys.
    size_t Stops() const {
        const std::string log = Log();
        size_t count = 0;
        for (size_t at = 0; (at = log.find("ZelDDE: topic <Quote>2330   stopped", at)) != std::string::npos; ++at)
            ++count;
        return count;
    }
    // The next value of a link, waiting for it with the event loop running.
    static bool Next(dde::CDdeClient& client, std::string& item, std::string& value) {
        return client.NextAdvise(item, value, 30000) == Result::Ok;
    }
};

TEST_F(DdeChain, AHotLinkGetsTheQuoteThenTheTicksAndStopsWithItsTopic) {
    // The reference and at least two closes; how many closes a day's walk visits depends on the
    // day (nine on some), so no more is asked.
    const std::set<std::string> prices = WalkPrices();
    ASSERT_GE(prices.size(), 3u);

    // --- zeldde as the README shows it: the reply's last price, then two changes. ---
    QProcess tool;
    tool.start(QString(ZEL_BINARY_DIR) + "/Bin/zeldde",
               {"advise", "ZELDDE", QString::fromStdString(kTopic), "LAST", "--count", "3", "--timeout", "30"});
    ASSERT_TRUE(WaitFor([&] { return tool.state() == QProcess::NotRunning; }, 60000)) << Log();
    EXPECT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString() << Log();
    std::vector<std::string> printed;
    std::istringstream lines(tool.readAllStandardOutput().toStdString());
    for (std::string line; std::getline(lines, line);) printed.push_back(line);
    ASSERT_EQ(printed.size(), 3u) << Log();
    for (size_t i = 0; i < printed.size(); ++i) {
        EXPECT_TRUE(prices.count(printed[i])) << printed[i] << " is no price of the walk";
        if (i > 0) {
            EXPECT_NE(printed[i], printed[i - 1]) << "only changes are posted";
        }
    }
    // Its stop was the topic's last: the keys are released.
    ASSERT_TRUE(WaitFor([&] { return Stops() == 1; }, 20000)) << Log();

    // --- One client starts the topic twice, another links it too; the first stops. ---
    dde::CDdeClient first, second;
    ASSERT_EQ(first.Connect("ZELDDE", kTopic, 10000), Result::Ok);
    ASSERT_EQ(first.StartAdvise("LAST", 10000), Result::Ok);
    ASSERT_EQ(first.StartAdvise("TOTVOL", 10000), Result::Ok);
    ASSERT_EQ(second.Connect("ZELDDE", kTopic, 10000), Result::Ok);
    ASSERT_EQ(second.StartAdvise("TOTVOL", 10000), Result::Ok);
    std::string item, value;
    std::set<std::string> firstItems;
    while (firstItems.size() < 2 && Next(first, item, value)) {
        firstItems.insert(item);
        if (item == "LAST") {
            EXPECT_TRUE(prices.count(value)) << value;
        }
    }
    EXPECT_EQ(firstItems, (std::set<std::string>{"LAST", "TOTVOL"}));
    // The total volume moves with every trade tick: the reply's value, then the ticks'.
    for (int ticks = 0; ticks < 3; ++ticks) {
        ASSERT_TRUE(Next(second, item, value)) << "no tick reached the link\n" << Log();
        EXPECT_EQ(item, "TOTVOL");
        EXPECT_GT(Number(value), 0) << value;
    }
    ASSERT_EQ(first.StopAdvise("LAST", 10000), Result::Ok);
    ASSERT_EQ(first.StopAdvise("TOTVOL", 10000), Result::Ok);
    while (first.NextAdvise(item, value, 0) == Result::Ok) {}  // what came before the stops
    EXPECT_EQ(Stops(), 1u) << "the other client still links the topic";
    // The ticks go on reaching the second client, and no longer the first.
    for (int ticks = 0; ticks < 2; ++ticks) ASSERT_TRUE(Next(second, item, value)) << Log();
    EXPECT_EQ(first.NextAdvise(item, value, 0), Result::TimedOut);
    ASSERT_EQ(second.StopAdvise("TOTVOL", 10000), Result::Ok);
    ASSERT_TRUE(WaitFor([&] { return Stops() == 2; }, 20000)) << Log();

    // --- A client that goes away mid-link ends its link; the service goes on. ---
    QProcess killed;
    killed.start(QString(ZEL_BINARY_DIR) + "/Bin/zeldde", {"advise", "ZELDDE", QString::fromStdString(kTopic), "LAST"});
    ASSERT_TRUE(WaitFor([&] { return killed.canReadLine(); }, 30000)) << Log();
    killed.kill();
    killed.waitForFinished(10000);
    ASSERT_TRUE(WaitFor([&] { return Stops() == 3; }, 20000)) << Log();
    dde::CDdeClient third;
    ASSERT_EQ(third.Connect("ZELDDE", kTopic, 10000), Result::Ok);
    ASSERT_EQ(third.StartAdvise("LAST", 10000), Result::Ok);
    ASSERT_TRUE(Next(third, item, value)) << Log();
    EXPECT_TRUE(prices.count(value)) << value;
}

}  // namespace

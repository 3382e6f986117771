// The market as the broker drives it: its own stepping thread, readers on other threads and
// subscribers that act from their callbacks.

#include "MarketFixture.h"
#include "market/MarketOrigin.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>

namespace {

using namespace std::chrono_literals;

class DemoMarketTest : public ::testing::Test, public MarketFixture {};

// Waits (up to a generous bound, for a busy machine) until the condition holds.
template <typename F> bool WaitFor(F condition) {
    const auto end = std::chrono::steady_clock::now() + 20s;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

TEST_F(DemoMarketTest, KnowsItsCodesAndNothingElse) {
    EXPECT_EQ(market.Codes(), (QStringList{"2330", "TXFL6", "TXO24200L6"}));
    EXPECT_EQ(market.TradingDay(), QDate(2026, 12, 14));
    EXPECT_FALSE(market.Quote(QStringLiteral("9999")));
    EXPECT_FALSE(market.History(QStringLiteral("9999"), 5));
    EXPECT_EQ(market.Instrument(QStringLiteral("9999")), nullptr);
    EXPECT_TRUE(market.MinuteBars(QStringLiteral("9999")).empty());
    ASSERT_TRUE(market.History(QStringLiteral("2330"), 5));
    EXPECT_EQ(market.History(QStringLiteral("2330"), 5)->daily.back().close, 145000);

    // Each code walks on its own: the market's 2330 is the lone walk's 2330.
    CQuoteWalk alone(*market.Instrument(QStringLiteral("2330")), market.TradingDay());
    for (int i = 0; i < 10; ++i) {
        Step();
        alone.Step(now);
    }
    EXPECT_EQ(Quote().close, alone.Quote().close);
    EXPECT_EQ(Quote().time, now);
    EXPECT_EQ(market.MinuteBars(QStringLiteral("2330")).size(), alone.MinuteBars().size());
}

TEST_F(DemoMarketTest, StepsOnItsOwnThreadUntilStopped) {
    EXPECT_FALSE(market.IsRunning());
    market.Start(2ms);
    market.Start(1h); // already running: no second thread, no new interval
    EXPECT_TRUE(market.IsRunning());
    // Readers on this thread see whole steps only: the sums always match the levels.
    std::atomic<int> wrong = 0;
    ASSERT_TRUE(WaitFor([&] {
        const SQuote q = Quote();
        qint64 bids = 0;
        qint64 asks = 0;
        for (int i = 0; i < 5; ++i) {
            bids += q.bid[i].volume;
            asks += q.ask[i].volume;
        }
        wrong += bids != q.bidVolumeSum || asks != q.askVolumeSum || q.ask[0].price <= q.bid[0].price;
        return q.steps >= 20;
    }));
    EXPECT_EQ(wrong, 0);
    market.Stop();
    EXPECT_FALSE(market.IsRunning());
    const qint64 steps = Quote().steps;
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(Quote().steps, steps);

    // It starts again, and destroying a running market stops it.
    market.Start(2ms);
    EXPECT_TRUE(WaitFor([&] { return Quote().steps > steps; }));
}

TEST_F(DemoMarketTest, QuoteSubscribersHearEveryStepUntilTheyLeave) {
    std::vector<QStringList> heard;
    int selfRemoving = 0;
    const int id = market.SubscribeQuotes([&](const std::vector<SQuote>& quotes) {
        QStringList codes;
        for (const SQuote& q : quotes)
            codes << q.code;
        heard.push_back(codes);
        EXPECT_EQ(quotes.front().steps, static_cast<qint64>(heard.size()));
    });
    int once = 0;
    once = market.SubscribeQuotes([&](const std::vector<SQuote>&) {
        ++selfRemoving;
        market.UnsubscribeQuotes(once);
    });
    Step(3);
    market.UnsubscribeQuotes(id);
    Step(2);
    ASSERT_EQ(heard.size(), 3u);
    EXPECT_EQ(heard[0], market.Codes());
    EXPECT_EQ(selfRemoving, 1);
}

// A subscriber that orders again from its callback is heard in order, without a deadlock.
TEST_F(DemoMarketTest, OrdersPlacedFromACallbackFollowInOrder) {
    Step();
    std::vector<std::pair<EOrderEventKind, qint64>> heard;
    SOrderRequest request;
    request.user = QStringLiteral("alice");
    request.account = QStringLiteral("S9A95-0000001");
    request.code = QStringLiteral("2330");
    request.priceType = EPriceType::Market;
    request.quantity = 1000;
    market.SubscribeOrders(QStringLiteral("alice"), [&](const SOrderEvent& event) {
        heard.emplace_back(event.kind, event.number);
        if (event.kind == EOrderEventKind::Filled && event.number == 1) market.PlaceOrder(request);
    });
    market.PlaceOrder(request);
    using K = EOrderEventKind;
    EXPECT_EQ(heard, (std::vector<std::pair<K, qint64>>{
                         {K::Accepted, 1}, {K::Filled, 1}, {K::Accepted, 2}, {K::Filled, 2}}));
}

} // namespace

namespace {

// The broker's and the bus's markets, started at other moments of one day, agree at every moment:
// both count their steps from the day's origin the state folder keeps.
TEST(DemoMarketClock, MarketsOfOneOriginAgreeWhenEverTheyStarted) {
    const QDateTime origin(QDate(2026, 12, 14), QTime(8, 30));
    QDateTime now = origin.addMSecs(5200);
    auto make = [&now] {
        return std::make_unique<CDemoMarket>(FixtureInstruments(), [&now] { return now; },
                                             [](const QString&) { return QStringList{}; });
    };
    auto broker = make();
    broker->SetStepOrigin(origin, std::chrono::milliseconds(500));
    broker->StepToClock();
    EXPECT_EQ(broker->Quote(QStringLiteral("2330"))->steps, 10);

    now = origin.addSecs(3600).addMSecs(300);
    auto bus = make();
    bus->SetStepOrigin(origin, std::chrono::milliseconds(500));
    bus->StepToClock();
    broker->StepToClock();
    const SQuote a = *broker->Quote(QStringLiteral("2330"));
    const SQuote b = *bus->Quote(QStringLiteral("2330"));
    EXPECT_EQ(a.steps, 7200);
    EXPECT_EQ(b.steps, 7200);
    EXPECT_EQ(a.totalVolume, b.totalVolume);
    EXPECT_EQ(a.close, b.close);
    EXPECT_EQ(a.time, origin.addSecs(3600));
    EXPECT_EQ(b.time, a.time);
    // The missed steps keep their own minutes: the day's bars are whole, not one late lump.
    EXPECT_EQ(bus->MinuteBars(QStringLiteral("2330")).size(), 61u);
    EXPECT_EQ(broker->MinuteBars(QStringLiteral("2330")).size(), 61u);
}

// A market started late (a restarted broker or bus) takes the steps it missed without a word: its
// subscribers first hear the clock's step, once, and its day so far is that of a market that ran
// all along. From there on it is heard step by step like the other.
TEST(DemoMarketClock, AMarketStartedLateIsHeardFromTheClocksStepOnly) {
    const QDateTime origin(QDate(2026, 12, 14), QTime(9, 0));
    QDateTime now = origin;
    auto make = [&now, &origin] {
        auto market = std::make_unique<CDemoMarket>(
            FixtureInstruments(), [&now] { return now; }, [](const QString&) { return QStringList{}; });
        market->SetStepOrigin(origin, std::chrono::milliseconds(500));
        return market;
    };
    const auto allAlong = make();
    constexpr int kMissed = 18 * 60 * 2;
    for (int i = 0; i < kMissed; ++i) {
        now = now.addMSecs(500);
        allAlong->StepToClock();
    }
    now = now.addMSecs(300); // between two steps
    const QDateTime clockStep = origin.addSecs(18 * 60);

    const auto late = make();
    std::vector<std::vector<SQuote>> heard;
    late->SubscribeQuotes([&heard](const std::vector<SQuote>& quotes) { heard.push_back(quotes); });
    late->StepToClock();
    ASSERT_EQ(heard.size(), 1u);
    auto sameDay = [&](const std::vector<SQuote>& quotes, const QDateTime& step) {
        ASSERT_EQ(quotes.size(), size_t(allAlong->Codes().size()));
        for (const SQuote& q : quotes) {
            SCOPED_TRACE(q.code.toStdString());
            const SQuote other = *allAlong->Quote(q.code);
            EXPECT_EQ(q.time, step);
            EXPECT_EQ(q.totalVolume, other.totalVolume);
            EXPECT_GT(q.totalVolume, 0);
            EXPECT_EQ(q.totalAmount, other.totalAmount);
            EXPECT_EQ(q.open, other.open);
            EXPECT_EQ(q.high, other.high);
            EXPECT_EQ(q.low, other.low);
            EXPECT_EQ(q.close, other.close);
            EXPECT_EQ(late->MinuteBars(q.code).size(), allAlong->MinuteBars(q.code).size());
        }
    };
    sameDay(heard.back(), clockStep);

    // No new step, nothing new heard; each later step is heard once.
    late->StepToClock();
    EXPECT_EQ(heard.size(), 1u);
    now = now.addMSecs(500);
    allAlong->StepToClock();
    late->StepToClock();
    ASSERT_EQ(heard.size(), 2u);
    sameDay(heard.back(), clockStep.addMSecs(500));
}

TEST(DemoMarketClock, TheOriginIsTheDaysFirstStartAndANewDayReplacesIt) {
    const QTemporaryDir state;
    ASSERT_TRUE(state.isValid());
    const QDateTime first(QDate(2026, 12, 14), QTime(8, 30, 0, 250));
    EXPECT_EQ(MarketOrigin(state.path(), first), first);
    EXPECT_EQ(MarketOrigin(state.path(), first.addSecs(7200)), first);
    const QDateTime tomorrow(QDate(2026, 12, 15), QTime(9, 0));
    EXPECT_EQ(MarketOrigin(state.path(), tomorrow), tomorrow);
    EXPECT_EQ(MarketOrigin(state.path(), tomorrow.addSecs(60)), tomorrow);
}

} // namespace

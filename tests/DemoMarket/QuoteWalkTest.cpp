// The random walk of one code: the same on every machine, never outside the limits, with a
// sound book and bars.

#include "MarketFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

const QDate kDay(2026, 12, 14);

CDemoInstrument Shipped(const char* code) {
    for (const CDemoInstrument& instrument : CReferenceFile::Shipped())
        if (instrument.Code() == QLatin1String(code)) return instrument;
    throw std::runtime_error(code);
}

// close, volume, best bid and best ask after each step.
QStringList Walk(const char* code, int steps) {
    CQuoteWalk walk(Shipped(code), kDay);
    QStringList lines;
    QDateTime time(kDay, QTime(9, 0));
    for (int i = 0; i < steps; ++i) {
        walk.Step(time = time.addMSecs(500));
        const SQuote& q = walk.Quote();
        lines << QStringLiteral("%1 %2 %3 %4")
                     .arg(Text(q.close))
                     .arg(q.volume)
                     .arg(Text(q.bid[0].price), Text(q.ask[0].price));
    }
    return lines;
}

// Committed from the first run: any change to the seeding, the draws or their mapping fails it.
TEST(QuoteWalkTest, FirstTwentyStepsAreFixed) {
    const std::pair<const char*, QStringList> golden[] = {
        {"2330",
         {"1445.00 7 1445.00 1450.00", "1450.00 11 1445.00 1450.00", "1445.00 18 1445.00 1450.00",
          "1455.00 2 1450.00 1455.00", "1455.00 14 1450.00 1455.00", "1455.00 11 1450.00 1455.00",
          "1450.00 19 1450.00 1455.00", "1455.00 19 1450.00 1455.00", "1450.00 10 1450.00 1455.00",
          "1455.00 8 1450.00 1455.00", "1455.00 11 1450.00 1455.00", "1450.00 2 1450.00 1455.00",
          "1450.00 5 1450.00 1455.00", "1455.00 18 1450.00 1455.00", "1450.00 2 1450.00 1455.00",
          "1450.00 2 1450.00 1455.00", "1455.00 8 1450.00 1455.00", "1455.00 18 1450.00 1455.00",
          "1450.00 17 1450.00 1455.00", "1455.00 6 1450.00 1455.00"}},
        {"TXFL6",
         {"22999.00 19 22999.00 23000.00", "22999.00 14 22999.00 23000.00", "23000.00 2 22999.00 23000.00",
          "23004.00 6 23004.00 23005.00", "23008.00 17 23008.00 23009.00", "23009.00 6 23008.00 23009.00",
          "23009.00 4 23008.00 23009.00", "23009.00 1 23009.00 23010.00", "23009.00 11 23008.00 23009.00",
          "23011.00 17 23010.00 23011.00", "23008.00 17 23007.00 23008.00", "23009.00 1 23009.00 23010.00",
          "23011.00 2 23011.00 23012.00", "23011.00 10 23011.00 23012.00", "23009.00 10 23009.00 23010.00",
          "23010.00 1 23009.00 23010.00", "23006.00 1 23006.00 23007.00", "23008.00 6 23008.00 23009.00",
          "23007.00 12 23007.00 23008.00", "23006.00 8 23006.00 23007.00"}},
        {"TXO23000L6",
         {"122.00 17 121.00 122.00", "122.00 14 122.00 123.00", "122.00 1 122.00 123.00",
          "122.00 20 122.00 123.00", "122.00 17 122.00 123.00", "122.00 3 121.00 122.00",
          "122.00 3 122.00 123.00", "122.00 6 122.00 123.00", "123.00 16 122.00 123.00",
          "122.00 2 122.00 123.00", "123.00 11 122.00 123.00", "122.00 17 122.00 123.00",
          "123.00 7 122.00 123.00", "122.00 2 122.00 123.00", "122.00 20 122.00 123.00",
          "123.00 19 122.00 123.00", "122.00 19 122.00 123.00", "122.00 16 121.00 122.00",
          "122.00 1 121.00 122.00", "122.00 3 122.00 123.00"}},
    };
    for (const auto& [code, steps] : golden)
        EXPECT_EQ(Walk(code, 20).join(QLatin1Char('\n')), steps.join(QLatin1Char('\n'))) << code;
}

// Every step keeps the quote inside the limits, on the ladder, with the ask above the bid and a
// book that runs outwards; the lowest-priced option trades at its down limit, the lowest price.
TEST(QuoteWalkTest, NeverLeavesTheLimits) {
    // 2330 lies in the top band, 5347 crosses the 100 band, the option sits at the lowest price.
    const std::pair<const char*, int> cases[] = {{"2330", 100000}, {"5347", 100000}, {"TXO24200L6", 20000}};
    for (const auto& [code, steps] : cases) {
        CQuoteWalk walk(Shipped(code), kDay);
        const CTickLadder& ladder = walk.Instrument().Ladder();
        const SQuote& q = walk.Quote();
        EXPECT_EQ(q.close, q.reference);
        qint64 total = 0;
        bool sawDown = false;
        QDateTime time(kDay, QTime(9, 0));
        for (int i = 0; i < steps; ++i) {
            walk.Step(time);
            total += q.volume;
            sawDown |= q.close == q.downLimit;
            ASSERT_TRUE(q.close >= q.downLimit && q.close <= q.upLimit && ladder.IsOnLadder(q.close))
                << code << " step " << i << " " << q.close;
            ASSERT_TRUE(q.low <= q.close && q.close <= q.high && q.low >= q.downLimit && q.high <= q.upLimit);
            ASSERT_GT(q.ask[0].price, q.bid[0].price) << code << " step " << i;
            ASSERT_TRUE(q.bid[0].price == q.close || q.ask[0].price == q.close);
            for (int level = 0; level < 5; ++level) {
                for (const SBookLevel& l : {q.bid[level], q.ask[level]}) {
                    ASSERT_GE(l.volume, 0);
                    ASSERT_EQ(l.price == 0, l.volume == 0);
                    ASSERT_TRUE(l.price == 0 || (l.price >= q.downLimit && l.price <= q.upLimit));
                }
                if (level > 0 && q.ask[level].price) {
                    ASSERT_EQ(q.ask[level].price, ladder.Up(q.ask[level - 1].price));
                }
                if (level > 0 && q.bid[level].price) {
                    ASSERT_EQ(q.bid[level].price, ladder.Down(q.bid[level - 1].price));
                }
            }
        }
        EXPECT_EQ(q.totalVolume, total);
        EXPECT_EQ(q.steps, steps);
        if (ladder.Lowest() == q.reference) {
            EXPECT_TRUE(sawDown) << code;
        }
    }
}

// A trading day of the thirty regular stocks, on several days: the day's range (high to low) is
// typically 1 to 3 % of the reference, a limit is touched by at most two stocks, and a few end
// the day well away from their reference while most end near it.
TEST(QuoteWalkTest, ADayMovesLikeAMarketDay) {
    std::vector<CDemoInstrument> stocks;
    for (const CDemoInstrument& instrument : CReferenceFile::Shipped())
        if (instrument.Kind() == EInstrumentKind::Stock) stocks.push_back(instrument);
    ASSERT_EQ(stocks.size(), 30u);
    int trending = 0, days = 0;
    for (QDate day = kDay; day < kDay.addDays(5); day = day.addDays(1), ++days) {
        int atLimit = 0;
        std::vector<double> ranges;
        for (const CDemoInstrument& stock : stocks) {
            CQuoteWalk walk(stock, day);
            const SQuote& q = walk.Quote();
            bool touched = false;
            const QDateTime open(day, QTime(9, 0));
            for (int i = 0; i < CQuoteWalk::kDaySteps; ++i) {
                walk.Step(open.addMSecs(500LL * i));
                touched |= q.close == q.upLimit || q.close == q.downLimit;
            }
            atLimit += touched;
            const double reference = static_cast<double>(q.reference);
            ranges.push_back(static_cast<double>(q.high - q.low) * 100 / reference);
            trending += std::abs(static_cast<double>(q.change)) * 100 / reference >= 1.5;
        }
        EXPECT_LE(atLimit, 2) << day.toString().toStdString();
        std::sort(ranges.begin(), ranges.end());
        const double median = ranges[ranges.size() / 2];
        EXPECT_TRUE(median >= 1 && median <= 3) << day.toString().toStdString() << " median range " << median << " %";
        // Three in four stocks keep to a range within 1 to 3 %.
        const auto typical = std::count_if(ranges.begin(), ranges.end(), [](double r) { return r >= 0.8 && r <= 3.5; });
        EXPECT_GE(typical, 22) << day.toString().toStdString();
    }
    EXPECT_GE(trending, days) << "a few stocks end the day away from their reference";
    EXPECT_LE(trending, days * 30 / 4) << "most stocks end the day near their reference";
}

TEST(QuoteWalkTest, SameCodeAndDaySameWalkAnotherDayAnother) {
    CQuoteWalk a(Shipped("2330"), kDay), b(Shipped("2330"), kDay), c(Shipped("2330"), kDay.addDays(1));
    QList<qint64> pa, pb, pc;
    for (int i = 0; i < 50; ++i) {
        // The time of a step stamps it and nothing more.
        a.Step(QDateTime(kDay, QTime(9, 0)).addSecs(i));
        b.Step(QDateTime(kDay, QTime(12, 0)).addSecs(7 * i));
        c.Step(QDateTime(kDay, QTime(9, 0)).addSecs(i));
        pa << a.Quote().close << a.Quote().bid[3].volume;
        pb << b.Quote().close << b.Quote().bid[3].volume;
        pc << c.Quote().close << c.Quote().bid[3].volume;
    }
    EXPECT_EQ(pa, pb);
    EXPECT_NE(pa, pc);
}

TEST(QuoteWalkTest, QuoteAndBarsFollowTheTrades) {
    CQuoteWalk walk(Shipped("2330"), kDay);
    const SQuote& q = walk.Quote();
    EXPECT_EQ(q.open, 0);
    EXPECT_EQ(q.totalVolume, 0);
    qint64 firstPrice = 0;
    qint64 amount = 0;
    // Steps every 20 seconds from 09:00:10: three per minute, ten minutes.
    for (int i = 0; i < 30; ++i) {
        const qint64 before = q.ask[0].volume;
        walk.Step(QDateTime(kDay, QTime(9, 0, 10)).addSecs(20 * i));
        firstPrice = firstPrice ? firstPrice : q.close;
        amount += q.close * q.volume * 1000;
        EXPECT_EQ(q.ask[0].diff, q.ask[0].volume - before);
        EXPECT_EQ(q.amount, q.close * q.volume * 1000);
        EXPECT_EQ(q.change, q.close - 145000);
        EXPECT_DOUBLE_EQ(q.changeRate, (q.close - 145000) * 100.0 / 145000);
    }
    EXPECT_EQ(q.open, firstPrice);
    EXPECT_EQ(q.totalAmount, amount);
    EXPECT_EQ(q.bidVolumeSum,
              q.bid[0].volume + q.bid[1].volume + q.bid[2].volume + q.bid[3].volume + q.bid[4].volume);

    const std::vector<SBar>& bars = walk.MinuteBars();
    ASSERT_EQ(bars.size(), 10u);
    qint64 volume = 0;
    for (size_t i = 0; i < bars.size(); ++i) {
        EXPECT_EQ(bars[i].date, kDay);
        EXPECT_EQ(bars[i].time, QTime(9, static_cast<int>(i)));
        EXPECT_TRUE(bars[i].low <= std::min(bars[i].open, bars[i].close) &&
                    bars[i].high >= std::max(bars[i].open, bars[i].close));
        volume += bars[i].volume;
    }
    EXPECT_EQ(bars.front().open, q.open);
    EXPECT_EQ(bars.back().close, q.close);
    EXPECT_EQ(volume, q.totalVolume);
}

} // namespace

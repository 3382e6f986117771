// Bars before today, walked back from today's reference.

#include "MarketFixture.h"

#include <gtest/gtest.h>

namespace {

TEST(PriceHistoryTest, DaysEndAtTodaysReference) {
    const std::vector<CDemoInstrument> instruments = FixtureInstruments();
    const QDate monday(2026, 12, 14);
    for (const CDemoInstrument& instrument : instruments) {
        const SPriceHistory history = CPriceHistory::Make(instrument, monday, 5);
        ASSERT_EQ(history.daily.size(), 5u);
        EXPECT_EQ(history.daily.back().close, instrument.Reference()) << qPrintable(instrument.Code());
        // The five weekdays before Monday, oldest first.
        const QDate days[] = {{2026, 12, 7}, {2026, 12, 8}, {2026, 12, 9}, {2026, 12, 10}, {2026, 12, 11}};
        const int minutes = CPriceHistory::SessionMinutes(instrument);
        ASSERT_EQ(history.minutes.size(), static_cast<size_t>(5 * minutes));
        for (int d = 0; d < 5; ++d) {
            const SBar& daily = history.daily[d];
            EXPECT_EQ(daily.date, days[d]);
            const SBar* first = &history.minutes[d * minutes];
            const SBar* last = first + minutes - 1;
            EXPECT_EQ(first->time, CPriceHistory::SessionOpen(instrument));
            EXPECT_EQ(last->time, CPriceHistory::SessionOpen(instrument).addSecs(60 * (minutes - 1)));
            EXPECT_EQ(daily.open, first->open);
            EXPECT_EQ(daily.close, last->close);
            qint64 volume = 0;
            for (const SBar* bar = first; bar <= last; ++bar) {
                EXPECT_EQ(bar->date, days[d]);
                EXPECT_TRUE(bar->low >= daily.low && bar->high <= daily.high && bar->low > 0);
                EXPECT_TRUE(instrument.Ladder().IsOnLadder(bar->open) &&
                            instrument.Ladder().IsOnLadder(bar->close));
                if (bar > first) {
                    EXPECT_EQ(bar->open, (bar - 1)->close);
                }
                volume += bar->volume;
            }
            EXPECT_EQ(daily.volume, volume);
            // A day opens where the day before it closed.
            if (d > 0) {
                EXPECT_EQ(daily.open, history.daily[d - 1].close);
            }
        }
    }
}

TEST(PriceHistoryTest, ShorterHistoryIsTheNewestPartOfALongerOne) {
    const CDemoInstrument instrument = FixtureInstruments().front();
    const QDate today(2026, 12, 16);
    const SPriceHistory five = CPriceHistory::Make(instrument, today, 5);
    const SPriceHistory twelve = CPriceHistory::Make(instrument, today, 12);
    ASSERT_EQ(twelve.daily.size(), 12u);
    for (int d = 0; d < 5; ++d) {
        const SBar& a = five.daily[d];
        const SBar& b = twelve.daily[7 + d];
        EXPECT_TRUE(a.date == b.date && a.open == b.open && a.high == b.high && a.low == b.low &&
                    a.close == b.close && a.volume == b.volume)
            << d;
    }
    // The walk moves: not every day closes where it opened.
    EXPECT_TRUE(std::any_of(twelve.daily.begin(), twelve.daily.end(),
                            [](const SBar& bar) { return bar.open != bar.close; }));
    EXPECT_TRUE(CPriceHistory::Make(instrument, today, 0).daily.empty());
    EXPECT_TRUE(CPriceHistory::Make(instrument, today, -3).minutes.empty());
}

} // namespace

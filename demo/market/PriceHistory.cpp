#include "market/PriceHistory.h"

#include "market/WalkDraws.h"

#include <algorithm>

namespace {

constexpr int kMaxMinuteLots = 50;

bool IsFutureOrOption(const CDemoInstrument& instrument) {
    return instrument.Kind() == EInstrumentKind::Future || instrument.Kind() == EInstrumentKind::Option;
}

QDate PreviousWeekday(QDate day) {
    do
        day = day.addDays(-1);
    while (day.dayOfWeek() > 5);
    return day;
}

// One day's minute bars, oldest first, walked back from its close. A minute moves by -1, 0, 0
// or +1 units of about 0.05 % of the price (at least one tick) and stays within 10 % of the close.
std::vector<SBar> WalkDayBack(const CDemoInstrument& instrument, QDate day, qint64 close) {
    const CTickLadder& ladder = instrument.Ladder();
    const qint64 high = ladder.RoundDown(close + close / 10);
    const qint64 low = ladder.RoundUp(close - close / 10);
    const int minutes = CPriceHistory::SessionMinutes(instrument);
    const QTime open = CPriceHistory::SessionOpen(instrument);
    CWalkDraws draws(instrument.Code(), day);
    std::vector<SBar> bars(minutes);
    qint64 price = close;
    for (int i = minutes - 1; i >= 0; --i) {
        const int move = draws.Between(0, 3);
        const qint64 volume = draws.Between(1, kMaxMinuteLots);
        const int ticks = static_cast<int>(std::max<qint64>(1, price / 2000 / ladder.TickAt(price)));
        qint64 before = price;
        if (move == 0)
            before = ladder.Down(price, ticks);
        else if (move == 3)
            before = ladder.Up(price, ticks);
        before = std::clamp(before, low, high);
        bars[i] = {
            day,   open.addSecs(60 * i), before, std::max(before, price), std::min(before, price), price,
            volume};
        price = before;
    }
    return bars;
}

} // namespace

QTime CPriceHistory::SessionOpen(const CDemoInstrument& instrument) {
    return IsFutureOrOption(instrument) ? QTime(8, 45) : QTime(9, 0);
}

int CPriceHistory::SessionMinutes(const CDemoInstrument& instrument) {
    return IsFutureOrOption(instrument) ? 300 : 270;
}

SPriceHistory CPriceHistory::Make(const CDemoInstrument& instrument, QDate today, int days) {
    std::vector<std::vector<SBar>> byDay;
    qint64 close = instrument.Reference();
    QDate day = today;
    for (int i = 0; i < days; ++i) {
        day = PreviousWeekday(day);
        byDay.push_back(WalkDayBack(instrument, day, close));
        close = byDay.back().front().open;
    }
    SPriceHistory history;
    for (auto it = byDay.rbegin(); it != byDay.rend(); ++it) {
        const std::vector<SBar>& bars = *it;
        SBar daily{
            bars.front().date, QTime(0, 0), bars.front().open, 0, bars.front().low, bars.back().close, 0};
        for (const SBar& bar : bars) {
            daily.high = std::max(daily.high, bar.high);
            daily.low = std::min(daily.low, bar.low);
            daily.volume += bar.volume;
        }
        history.daily.push_back(daily);
        history.minutes.insert(history.minutes.end(), bars.begin(), bars.end());
    }
    return history;
}

#include "market/QuoteWalk.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kMaxTradeLots = 20;
constexpr int kMaxLevelLots = 200;
// The fair price's pull back to its anchor per step: half an hour to close most of a gap.
constexpr double kPull = 1.0 / 3600;
constexpr int kUniform = 1 << 20;

} // namespace

CQuoteWalk::CQuoteWalk(CDemoInstrument instrument, QDate day)
    : m_instrument(std::move(instrument)), m_draws(m_instrument.Code(), day) {
    m_quote.code = m_instrument.Code();
    m_quote.reference = m_instrument.Reference();
    m_quote.upLimit = m_instrument.UpLimit();
    m_quote.downLimit = m_instrument.DownLimit();
    m_quote.close = m_instrument.Reference();
    m_quote.tickType = 1;
    // Today's character of the code: how far it strays from its anchor (0.3 to 0.7 % of the
    // reference as the usual distance), and for about one code in ten a trend of 1.5 to 3 %
    // over the day, up or down.
    const double reference = static_cast<double>(m_quote.reference);
    const double spread = m_draws.Between(30, 70) / 10000.0 * reference;
    m_stepSpread = spread * std::sqrt(2 * kPull);
    const bool trends = m_draws.Between(0, 9) == 0;
    const double trend = m_draws.Between(150, 300) / 10000.0 * reference;
    m_trend = trends ? (m_draws.Between(0, 1) ? trend : -trend) : 0;
    m_fair = reference;
    LayBook(true);
}

double CQuoteWalk::Normal() {
    double sum = 0;
    for (int i = 0; i < 3; ++i)
        sum += m_draws.Between(0, kUniform - 1) + 0.5;
    // Three uniforms on [0, 1) have the mean 1.5 and the variance 1/4.
    return (sum / kUniform - 1.5) * 2;
}

void CQuoteWalk::Step(const QDateTime& time) {
    // Every step takes the same number of draws, whatever the state, so that step n is step n.
    const double noise = Normal();
    const bool atAsk = m_draws.Between(0, 1) == 1;
    const qint64 lots = m_draws.Between(1, kMaxTradeLots);

    SQuote& q = m_quote;
    const double progress = std::min<double>(static_cast<double>(q.steps), kDaySteps) / kDaySteps;
    const double anchor = static_cast<double>(q.reference) + m_trend * progress;
    m_fair += (anchor - m_fair) * kPull + m_stepSpread * noise;
    m_fair = std::clamp(m_fair, static_cast<double>(q.downLimit), static_cast<double>(q.upLimit));

    // The trade takes the bid or the ask that enclose the fair price.
    const CTickLadder& ladder = m_instrument.Ladder();
    const qint64 fair = std::llround(m_fair);
    const qint64 moved = atAsk ? ladder.RoundUp(fair) : ladder.RoundDown(fair);
    const qint64 price = std::clamp(moved, q.downLimit, q.upLimit);

    q.time = time;
    ++q.steps;
    q.open = q.open ? q.open : price;
    q.high = std::max(q.high, price);
    q.low = q.low ? std::min(q.low, price) : price;
    q.close = price;
    q.change = price - q.reference;
    q.changeRate = static_cast<double>(q.change) * 100 / static_cast<double>(q.reference);
    q.volume = lots;
    q.totalVolume += lots;
    q.amount = price * lots * m_instrument.LotSize();
    q.totalAmount += q.amount;
    LayBook(atAsk);
    AddToBar(time, price, lots);
}

// The best level on the side the trade took is the trade's price, the other side one tick away;
// at a limit the book lies inside it. Levels beyond a limit stay empty.
void CQuoteWalk::LayBook(bool tradeAtAsk) {
    const CTickLadder& ladder = m_instrument.Ladder();
    SQuote& q = m_quote;
    const qint64 price = q.close;
    tradeAtAsk = price == q.upLimit || (tradeAtAsk && price != q.downLimit);
    q.tickType = tradeAtAsk ? 1 : 2;
    qint64 ask = tradeAtAsk ? price : ladder.Up(price);
    qint64 bid = tradeAtAsk ? ladder.Down(price) : price;
    const auto set = [](SBookLevel& level, qint64 levelPrice, qint64 volume) {
        level.diff = volume - level.volume;
        level.price = levelPrice;
        level.volume = volume;
    };
    q.bidVolumeSum = q.askVolumeSum = 0;
    for (int i = 0; i < 5; ++i) {
        const qint64 askLots = m_draws.Between(1, kMaxLevelLots);
        const qint64 bidLots = m_draws.Between(1, kMaxLevelLots);
        const bool askOpen = ask <= q.upLimit;
        const bool bidOpen = bid >= q.downLimit;
        set(q.ask[i], askOpen ? ask : 0, askOpen ? askLots : 0);
        set(q.bid[i], bidOpen ? bid : 0, bidOpen ? bidLots : 0);
        q.askVolumeSum += q.ask[i].volume;
        q.bidVolumeSum += q.bid[i].volume;
        ask = ladder.Up(ask);
        // Below the lowest price there is no level.
        bid = bid > ladder.Lowest() ? ladder.Down(bid) : 0;
    }
}

void CQuoteWalk::AddToBar(const QDateTime& time, qint64 price, qint64 volume) {
    const QDate date = time.date();
    const QTime minute(time.time().hour(), time.time().minute());
    if (m_bars.empty() || m_bars.back().date != date || m_bars.back().time != minute) {
        m_bars.push_back({date, minute, price, price, price, price, volume});
        return;
    }
    SBar& bar = m_bars.back();
    bar.high = std::max(bar.high, price);
    bar.low = std::min(bar.low, price);
    bar.close = price;
    bar.volume += volume;
}

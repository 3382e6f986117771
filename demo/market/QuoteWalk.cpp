#include "market/QuoteWalk.h"

#include <algorithm>

namespace {

constexpr int kMaxTradeLots = 20;
constexpr int kMaxLevelLots = 200;

} // namespace

CQuoteWalk::CQuoteWalk(CDemoInstrument instrument, QDate day)
    : m_instrument(std::move(instrument)), m_draws(m_instrument.Code(), day) {
    m_quote.code = m_instrument.Code();
    m_quote.reference = m_instrument.Reference();
    m_quote.upLimit = m_instrument.UpLimit();
    m_quote.downLimit = m_instrument.DownLimit();
    m_quote.close = m_instrument.Reference();
    m_quote.tickType = 1;
    LayBook(true);
}

void CQuoteWalk::Step(const QDateTime& time) {
    // Every step takes the same number of draws, whatever the state, so that step n is step n.
    const int move = m_draws.Between(-2, 2);
    const qint64 lots = m_draws.Between(1, kMaxTradeLots);

    const CTickLadder& ladder = m_instrument.Ladder();
    const qint64 last = m_quote.close;
    const qint64 moved = move >= 0 ? ladder.Up(last, move) : ladder.Down(last, -move);
    const qint64 price = std::clamp(moved, m_quote.downLimit, m_quote.upLimit);

    SQuote& q = m_quote;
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
    // A rise trades at the ask, a fall at the bid, no change where the last trade did.
    LayBook(price > last || (price == last && q.tickType == 1));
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

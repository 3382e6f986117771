#pragma once
// One code's quote on the trading day, moved by a seeded random walk: each step trades once at a
// price -2..+2 ticks from the last, clamped to the limits, and lays a five-level book around it.
// The prices depend only on the code, the day and the number of steps; the time given to a step
// only stamps the quote and chooses its minute bar.

#include "market/DemoInstrument.h"
#include "market/Quote.h"
#include "market/WalkDraws.h"

#include <vector>

class CQuoteWalk {
public:
    CQuoteWalk(CDemoInstrument instrument, QDate day);

    void Step(const QDateTime& time);

    const CDemoInstrument& Instrument() const { return m_instrument; }
    const SQuote& Quote() const { return m_quote; }
    // Today's one-minute bars, oldest first.
    const std::vector<SBar>& MinuteBars() const { return m_bars; }

private:
    void LayBook(bool tradeAtAsk);
    void AddToBar(const QDateTime& time, qint64 price, qint64 volume);

    CDemoInstrument m_instrument;
    CWalkDraws m_draws;
    SQuote m_quote;
    std::vector<SBar> m_bars;
};

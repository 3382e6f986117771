#pragma once
// One code's quote on the trading day, moved by a seeded walk calibrated to look like a day on
// the exchange: a hidden fair price wanders back towards an anchor (the reference, or for the
// few codes that trend today a line drifting away from it) so that a day's range is typically
// 1-3 % of the reference and the limits are rarely touched. Each step trades once at the best
// bid or ask around the fair price, clamped to the limits, and lays a five-level book around it.
// The prices depend only on the code, the day and the number of steps; the time given to a step
// only stamps the quote and chooses its minute bar.

#include "market/DemoInstrument.h"
#include "market/Quote.h"
#include "market/WalkDraws.h"

#include <vector>

class CQuoteWalk {
public:
    // The steps of a trading day: 09:00 to 13:30 at one step every 500 ms.
    static constexpr int kDaySteps = 4 * 3600 * 2 + 30 * 60 * 2;

    CQuoteWalk(CDemoInstrument instrument, QDate day);

    void Step(const QDateTime& time);

    const CDemoInstrument& Instrument() const { return m_instrument; }
    const SQuote& Quote() const { return m_quote; }
    // Today's one-minute bars, oldest first.
    const std::vector<SBar>& MinuteBars() const { return m_bars; }

private:
    // A standard normal draw (the sum of three uniform draws, rescaled).
    double Normal();
    void LayBook(bool tradeAtAsk);
    void AddToBar(const QDateTime& time, qint64 price, qint64 volume);

    CDemoInstrument m_instrument;
    CWalkDraws m_draws;
    SQuote m_quote;
    std::vector<SBar> m_bars;
    double m_fair = 0;       // cents
    double m_stepSpread = 0; // standard deviation of one step's move, cents
    double m_trend = 0;      // the anchor's move over the whole day, cents
};

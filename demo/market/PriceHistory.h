#pragma once
// Bars of the trading days before today, made up backwards from today's reference: the newest
// day closes at the reference, each day's minutes are walked back from its close with the draws
// of that code and day, and a day opens where the day before it closed. So the history of n days
// is the newest n days of any longer history.

#include "market/DemoInstrument.h"
#include "market/Quote.h"

#include <vector>

struct SPriceHistory {
    std::vector<SBar> daily;   // oldest first
    std::vector<SBar> minutes; // oldest first
};

class CPriceHistory {
public:
    // The weekdays before today; none for days of 0 or less.
    static SPriceHistory Make(const CDemoInstrument& instrument, QDate today, int days);
    // Stocks trade 09:00 to 13:30, futures and options 08:45 to 13:45.
    static QTime SessionOpen(const CDemoInstrument& instrument);
    static int SessionMinutes(const CDemoInstrument& instrument);
};

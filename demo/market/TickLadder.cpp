#include "market/TickLadder.h"

#include <cmath>

std::optional<CTickLadder> CTickLadder::FromName(const QString& name) {
    if (name == QLatin1String("stock"))
        return CTickLadder({{1000, 1}, {5000, 5}, {10000, 10}, {50000, 50}, {100000, 100}, {0, 500}});
    if (name == QLatin1String("etf")) return CTickLadder({{5000, 1}, {0, 5}});
    if (name == QLatin1String("option"))
        return CTickLadder({{1000, 10}, {5000, 50}, {50000, 100}, {100000, 500}, {0, 1000}});
    bool ok = false;
    const double tick = name.toDouble(&ok);
    const std::optional<qint64> cents = ok ? ToCents(tick) : std::nullopt;
    if (!cents || *cents <= 0) return std::nullopt;
    return CTickLadder({{0, *cents}});
}

qint64 CTickLadder::TickAt(qint64 price) const {
    for (const SBand& band : m_bands)
        if (band.below == 0 || price < band.below) return band.tick;
    return m_bands.back().tick;
}

qint64 CTickLadder::TickBelow(qint64 price) const {
    return TickAt(price - 1);
}

bool CTickLadder::IsOnLadder(qint64 price) const {
    return price >= Lowest() && price % TickAt(price) == 0;
}

qint64 CTickLadder::Up(qint64 price, int ticks) const {
    for (int i = 0; i < ticks; ++i)
        price += TickAt(price);
    return price;
}

qint64 CTickLadder::Down(qint64 price, int ticks) const {
    for (int i = 0; i < ticks && price > Lowest(); ++i)
        price -= TickBelow(price);
    return price;
}

// Each band starts on a multiple of its own tick, so rounding by the tick of the band a price
// lies in stays on the ladder.
qint64 CTickLadder::RoundDown(qint64 price) const {
    if (price <= Lowest()) return Lowest();
    const qint64 tick = TickAt(price);
    return price / tick * tick;
}

qint64 CTickLadder::RoundUp(qint64 price) const {
    if (price <= Lowest()) return Lowest();
    const qint64 tick = TickAt(price);
    return (price + tick - 1) / tick * tick;
}

std::optional<qint64> CTickLadder::ToCents(double price) {
    if (!std::isfinite(price) || std::fabs(price) > 1e15) return std::nullopt;
    const double scaled = price * 100;
    const double whole = std::round(scaled);
    if (std::fabs(scaled - whole) > 1e-4) return std::nullopt;
    return static_cast<qint64>(whole);
}

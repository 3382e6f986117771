#pragma once
// A code's price ladder: the tick by which a price moves depends on the band the price lies in.
// Prices are whole cents, since every ladder's ticks are multiples of 0.01.

#include <QString>

#include <optional>
#include <vector>

class CTickLadder {
public:
    // "stock" (0.01 below 10, 0.05 to 50, 0.1 to 100, 0.5 to 500, 1 to 1000, 5 above), "etf"
    // (0.01 below 50, 0.05 above), "option" (0.1 below 10, 0.5 to 50, 1 to 500, 5 to 1000, 10
    // above) or one fixed tick such as "1" or "0.05"; nothing for any other text.
    static std::optional<CTickLadder> FromName(const QString& name);

    // The tick from a price to the next one up, and from the next one down to it.
    qint64 TickAt(qint64 price) const;
    qint64 TickBelow(qint64 price) const;
    bool IsOnLadder(qint64 price) const;
    // The smallest price of the ladder: one tick of its lowest band.
    qint64 Lowest() const { return m_bands.front().tick; }
    // Moves by whole ticks; going down stops at the lowest price.
    qint64 Up(qint64 price, int ticks = 1) const;
    qint64 Down(qint64 price, int ticks = 1) const;
    // The nearest ladder price at or below, at or above a price (at least the lowest price).
    qint64 RoundDown(qint64 price) const;
    qint64 RoundUp(qint64 price) const;

    // A price in cents; nothing when it is not a whole number of cents.
    static std::optional<qint64> ToCents(double price);
    static double ToPrice(qint64 cents) { return static_cast<double>(cents) / 100; }

private:
    struct SBand {
        qint64 below; // 0: no upper bound
        qint64 tick;
    };
    explicit CTickLadder(std::vector<SBand> bands) : m_bands(std::move(bands)) {}

    std::vector<SBand> m_bands;
};

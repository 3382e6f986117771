#pragma once
// One code the demo market trades: its code-table market, its kind, the reference price of the
// trading day and the price ladder, with the limits and lot size that follow from them.

#include "market/TickLadder.h"

#include <QString>

#include <optional>

enum class EInstrumentKind { Stock, Etf, Warrant, Emerging, Future, Option };

class CDemoInstrument {
public:
    // "stock", "etf", "warrant", "emerging", "future" or "option".
    static std::optional<EInstrumentKind> KindFromName(const QString& name);

    CDemoInstrument(QString code, QString market, EInstrumentKind kind, qint64 reference, CTickLadder ladder);

    const QString& Code() const { return m_code; }
    const QString& Market() const { return m_market; }
    EInstrumentKind Kind() const { return m_kind; }
    const CTickLadder& Ladder() const { return m_ladder; }
    // Prices in cents. The limits are the reference +-10 % on the ladder, and at least one tick
    // away from it so that a code at the lowest price can still trade.
    qint64 Reference() const { return m_reference; }
    qint64 UpLimit() const { return m_upLimit; }
    qint64 DownLimit() const { return m_downLimit; }
    // Shares of one lot for stocks (1000), contracts (1) for futures and options.
    qint64 LotSize() const { return IsStockMarket() ? 1000 : 1; }
    // Stocks also trade in odd lots.
    bool HasOddLots() const { return IsStockMarket(); }

private:
    bool IsStockMarket() const {
        return m_kind != EInstrumentKind::Future && m_kind != EInstrumentKind::Option;
    }

    QString m_code;
    QString m_market;
    EInstrumentKind m_kind;
    qint64 m_reference;
    CTickLadder m_ladder;
    qint64 m_upLimit;
    qint64 m_downLimit;
};

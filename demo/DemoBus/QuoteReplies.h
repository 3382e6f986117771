#pragma once
// The JSON services of the demo market's prices: the five-level book ("fetchsise"), price bars
// ("fetchohlc"), reference and limit prices ("fetchmstr") and the near-month futures contract
// ("fetchnearmonth"). Each takes the parsed request text and gives the reply object.

#include "market/DemoMarket.h"

#include <QJsonObject>

class CQuoteReplies {
public:
    explicit CQuoteReplies(const CDemoMarket& market) : m_market(market) {}

    QJsonObject Sise(const QJsonObject& request) const;
    QJsonObject Ohlc(const QJsonObject& request) const;
    QJsonObject Mstr(const QJsonObject& request) const;
    QJsonObject NearMonth(const QJsonObject& request) const;

    // Bars sent at most in one reply, the newest kept (a reply stays far below the bus's
    // message size).
    static constexpr int kMaxBars = 5000;

private:
    // A code of the market, or for a futures product ("TXF") its near-month contract.
    const CDemoInstrument* Resolve(const QString& code) const;
    QString NearMonthOf(const QString& product) const;

    const CDemoMarket& m_market;
};

#pragma once
// The JSON services of the demo users' accounts: the statement of trades ("fetchbill"), the
// futures orders ("fetchNightMarketFu") and the record of form openings ("recordUserInfo").
// Every answer is for the requester, the user the bus names as sender: an account or user id
// in the request that is not the requester's gets no rows.

#include "market/DemoMarket.h"

#include <QJsonObject>

#include <map>
#include <mutex>

class CAccountReplies {
public:
    CAccountReplies(const CDemoMarket& market, DemoClock clock)
        : m_market(market), m_clock(std::move(clock)) {}

    // Trades of the securities account over the requested dates (the days before today, at
    // most kStatementDays back): made up for each account and day from the market's history.
    QJsonObject Bill(const QString& requester, const QJsonObject& request) const;
    // The account's futures and options orders in the market.
    QJsonObject NightOrders(const QString& requester, const QJsonObject& request) const;
    // Records the opening of the form the request names (when it names one) and answers the
    // requester's openings between the query's start and end dates.
    QJsonObject RecordUserInfo(const QString& requester, const QJsonObject& request);

    static constexpr int kStatementDays = 92;
    static constexpr size_t kMaxFormsPerUser = 500;

private:
    struct Opening {
        QString form;
        QDateTime time;
    };

    const CDemoMarket& m_market;
    const DemoClock m_clock;
    std::mutex m_mutex;
    std::map<QString, std::vector<Opening>> m_openings; // by user, oldest first
};

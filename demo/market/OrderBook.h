#pragma once
// The orders of every user, bound to the user that sent them: a user finds, cancels and hears
// of only their own orders. An order fills whole, at once at the opposite best price when it
// reaches it, else at its own limit when a later book crosses it. Each call returns the events
// it caused; the book takes no lock (the market holds its own).

#include "market/Order.h"
#include "market/OrderJournal.h"
#include "market/Quote.h"

#include <QHash>

#include <algorithm>
#include <map>
#include <vector>

class COrderBook {
public:
    // Every later change is written to the journal first (none by default); the journal
    // outlives the book.
    void SetJournal(IOrderJournal* journal) { m_journal = journal; }
    // Before the first order: the number of the day's first order (1 by default). Two books of
    // one broker number from far apart, so a number names one order of either.
    void SetFirstNumber(qint64 number) { m_lastNumber = std::max(m_lastNumber, number - 1); }
    // Puts back the orders of the day a journal kept; numbering goes on after the highest.
    void Restore(const std::vector<SOrder>& orders);
    // The number of that user's order with that key; 0 for none or an empty key.
    qint64 FindByKey(const QString& user, const QString& key) const;

    // Takes a checked order for the code whose quote is given; limit in cents.
    std::vector<SOrderEvent> Place(const SOrderRequest& request, qint64 limit, const SQuote& quote,
                                   const QDateTime& time);
    // The resting order of that user and number, or nothing (an error event) when it is not one.
    std::vector<SOrderEvent> Cancel(const QString& user, qint64 number, const QDateTime& time);
    // Fills the resting orders of the quote's code that its book now crosses.
    std::vector<SOrderEvent> Match(const SQuote& quote, const QDateTime& time);
    // The user's orders, oldest first.
    std::vector<SOrder> Orders(const QString& user) const;

    static SOrderEvent Event(EOrderEventKind kind, const SOrder& order, qint64 price, EOrderError error);

private:
    SOrderEvent Fill(SOrder& order, qint64 price, const QDateTime& time);
    void Journal(const SOrder& order);
    // Files the order under its user (and its key, unless that key names an earlier order).
    void File(const SOrder& order);

    IOrderJournal* m_journal = nullptr;
    qint64 m_lastNumber = 0;
    std::map<qint64, SOrder> m_orders;
    QHash<QString, std::vector<qint64>> m_byUser;
    // user -> order key -> number, so that a key is found as fast after the day's 100,000th order.
    QHash<QString, QHash<QString, qint64>> m_byKey;
    QHash<QString, std::vector<qint64>> m_resting; // by code
};

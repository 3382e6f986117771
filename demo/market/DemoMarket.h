#pragma once
// The demo broker's market: one quote walk per code, the users' orders and the subscribers that
// hear of both. A step moves every code once and then fills the resting orders the new books
// cross. Tests call Step themselves; the broker calls Start, which steps on a thread of the
// market's own every interval until Stop. Readers get copies taken under the market's lock, so
// they never see a step half done. Subscribers are called on the stepping or ordering thread,
// after the lock is released.

#include "market/DemoInstrument.h"
#include "market/Order.h"
#include "market/OrderBook.h"
#include "market/OrderRules.h"
#include "market/PriceHistory.h"
#include "market/Quote.h"
#include "market/QuoteWalk.h"
#include "market/Subscribers.h"

#include <QHash>
#include <QStringList>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

// The time of a step or an order; tests give a clock they advance themselves.
using DemoClock = std::function<QDateTime()>;

struct SOrderResult {
    qint64 number = 0; // 0 when refused
    EOrderError error = EOrderError::None;
};

class CDemoMarket {
public:
    // The walks are seeded with the clock's date at construction.
    CDemoMarket(const std::vector<CDemoInstrument>& instruments, DemoClock clock, AccountLookup accounts);
    ~CDemoMarket();
    CDemoMarket(const CDemoMarket&) = delete;
    CDemoMarket& operator=(const CDemoMarket&) = delete;

    QDate TradingDay() const { return m_day; }
    QStringList Codes() const { return m_codes; }
    // Null for an unknown code.
    const CDemoInstrument* Instrument(const QString& code) const;

    // --- Stepping ------------------------------------------------------------------------
    void Step();
    // Before Start: the market follows the clock from origin on, at one step an interval, so
    // two markets of one origin (the broker's and the bus's) show the same quotes at every
    // moment however long each has run. Without an origin each Start steps from where it is.
    void SetStepOrigin(const QDateTime& origin, std::chrono::milliseconds interval);
    // With an origin: the steps the clock has reached and the market has not taken, each stamped
    // with its own time. Only the last of them (the clock's step) is heard by the quote
    // subscribers and fills orders; the ones before it move the walks silently.
    void StepToClock();
    // Steps every interval on the market's thread; a second Start changes nothing.
    static constexpr std::chrono::milliseconds kStepInterval{500};
    void Start(std::chrono::milliseconds interval = kStepInterval);
    // Ends the thread after the step it may be in; the market stays as it is.
    void Stop();
    bool IsRunning() const;

    // --- Readers -------------------------------------------------------------------------
    std::optional<SQuote> Quote(const QString& code) const;
    std::vector<SBar> MinuteBars(const QString& code) const;
    // Bars of the days before today (generated, not stepped, so it takes no lock).
    std::optional<SPriceHistory> History(const QString& code, int days) const;

    // --- Orders --------------------------------------------------------------------------
    // Before Start and the first order: the journal every order change is written to, and the
    // orders of the day it kept (those of other markets' codes are left to them); numbering
    // starts at firstNumber or after the highest kept.
    void SetJournal(IOrderJournal* journal, const std::vector<SOrder>& kept, qint64 firstNumber = 1);
    // An order whose key the user already used is not placed again: its number is returned.
    SOrderResult PlaceOrder(const SOrderRequest& request);
    EOrderError CancelOrder(const QString& user, qint64 number);
    std::vector<SOrder> Orders(const QString& user) const;

    // --- Subscribers ---------------------------------------------------------------------
    // Every quote after each step, in the order of Codes().
    int SubscribeQuotes(std::function<void(const std::vector<SQuote>&)> callback);
    void UnsubscribeQuotes(int id);
    // The changes of that user's orders only.
    int SubscribeOrders(const QString& user, std::function<void(const SOrderEvent&)> callback);
    void UnsubscribeOrders(int id);

private:
    // Queues order events under the market's lock; Report hands them to the subscribers.
    void Queue(const std::vector<SOrderEvent>& events);
    void Report();
    void Run(std::chrono::milliseconds interval);
    // One step of every walk at that time, heard by the quote subscribers; the resting orders its
    // books cross fill.
    void StepAt(const QDateTime& time);
    // With an origin: takes the missed steps up to until without a word to the subscribers.
    void CatchUp(qint64 until);
    // With an origin: the number of steps the clock has reached, and the time to the next one.
    qint64 ReachedStep() const;
    std::chrono::milliseconds UntilNextStep() const;

    const DemoClock m_clock;
    std::optional<QDateTime> m_origin;
    std::chrono::milliseconds m_originInterval{500};
    qint64 m_steps = 0; // taken since construction
    const QDate m_day;
    QStringList m_codes;
    QHash<QString, int> m_index;
    const COrderRules m_rules;

    mutable std::mutex m_mutex; // the walks and the order book
    std::vector<CQuoteWalk> m_walks;
    COrderBook m_book;
    std::vector<SOrderEvent> m_pending;

    std::recursive_mutex m_reportMutex;
    bool m_reporting = false;

    CSubscribers<std::vector<SQuote>> m_quoteSubscribers;
    CSubscribers<SOrderEvent> m_orderSubscribers;

    mutable std::mutex m_runMutex;
    std::condition_variable m_wake;
    bool m_stop = false;
    std::thread m_thread;
};

#include "market/DemoMarket.h"

#include <algorithm>

CDemoMarket::CDemoMarket(const std::vector<CDemoInstrument>& instruments, DemoClock clock,
                         AccountLookup accounts)
    : m_clock(std::move(clock)), m_day(m_clock().date()), m_rules(std::move(accounts)) {
    m_walks.reserve(instruments.size());
    for (const CDemoInstrument& instrument : instruments) {
        if (m_index.contains(instrument.Code())) continue;
        m_index.insert(instrument.Code(), static_cast<int>(m_walks.size()));
        m_codes.push_back(instrument.Code());
        m_walks.emplace_back(instrument, m_day);
    }
}

CDemoMarket::~CDemoMarket() {
    Stop();
}

const CDemoInstrument* CDemoMarket::Instrument(const QString& code) const {
    const auto it = m_index.find(code);
    return it == m_index.end() ? nullptr : &m_walks[*it].Instrument();
}

void CDemoMarket::Step() {
    StepAt(m_clock());
}

void CDemoMarket::SetStepOrigin(const QDateTime& origin, std::chrono::milliseconds interval) {
    m_origin = origin;
    m_originInterval = std::max(interval, std::chrono::milliseconds(1));
}

void CDemoMarket::StepToClock() {
    if (!m_origin) return;
    const qint64 reached = ReachedStep();
    // The steps the market missed (before it ran, or while its thread was held up) move the walks
    // only: the day's volume, range and bars come out as if it had run all along, but no
    // subscriber hears a quote of a moment that has passed, and no order of today fills at such a
    // moment. The clock's own step is heard, and matches, once.
    if (m_steps + 1 < reached) CatchUp(reached - 1);
    if (m_steps < reached) StepAt(m_origin->addMSecs(reached * m_originInterval.count()));
}

// The walks are independent of each other, so a long catch-up (a restart late in the day) shares
// them out among threads. The lock is taken a slice of steps at a time: readers wait for one slice,
// never for the whole day.
void CDemoMarket::CatchUp(qint64 until) {
    constexpr qint64 kSlice = 1200;
    // A step or two (a wake held up) is not worth a thread.
    const size_t threads =
        until - m_steps < 100 ? 1 : std::clamp<size_t>(std::thread::hardware_concurrency(), 1, 8);
    std::vector<QDateTime> times;
    while (m_steps < until) {
        const qint64 end = std::min(until, m_steps + kSlice);
        times.clear();
        for (qint64 step = m_steps + 1; step <= end; ++step)
            times.push_back(m_origin->addMSecs(step * m_originInterval.count()));
        std::lock_guard lock(m_mutex);
        const auto walk = [this, &times, threads](size_t first) {
            for (size_t i = first; i < m_walks.size(); i += threads)
                for (const QDateTime& time : times)
                    m_walks[i].Step(time);
        };
        std::vector<std::thread> helpers;
        for (size_t first = 1; first < threads; ++first)
            helpers.emplace_back(walk, first);
        walk(0);
        for (std::thread& helper : helpers)
            helper.join();
        m_steps = end;
    }
}

qint64 CDemoMarket::ReachedStep() const {
    return std::max<qint64>(0, m_origin->msecsTo(m_clock()) / m_originInterval.count());
}

void CDemoMarket::StepAt(const QDateTime& now) {
    ++m_steps;
    std::vector<SQuote> quotes;
    const bool wantQuotes = !m_quoteSubscribers.IsEmpty();
    {
        std::lock_guard lock(m_mutex);
        for (CQuoteWalk& walk : m_walks) {
            walk.Step(now);
            Queue(m_book.Match(walk.Quote(), now));
            if (wantQuotes) quotes.push_back(walk.Quote());
        }
    }
    if (wantQuotes) m_quoteSubscribers.Dispatch({}, quotes);
    Report();
}

void CDemoMarket::Start(std::chrono::milliseconds interval) {
    std::lock_guard lock(m_runMutex);
    if (m_thread.joinable()) return;
    m_stop = false;
    m_thread = std::thread([this, interval] { Run(interval); });
}

void CDemoMarket::Stop() {
    std::thread thread;
    {
        std::lock_guard lock(m_runMutex);
        m_stop = true;
        thread = std::move(m_thread);
    }
    m_wake.notify_all();
    if (thread.joinable()) thread.join();
}

bool CDemoMarket::IsRunning() const {
    std::lock_guard lock(m_runMutex);
    return m_thread.joinable();
}

// Steps keep to a steady beat; a step that overruns its interval is followed at once by the next.
// A market that follows the clock first catches up with it, then wakes just after each step's
// moment on the clock, so that each wake takes one step however the clock and the beat drift.
void CDemoMarket::Run(std::chrono::milliseconds interval) {
    if (m_origin) StepToClock();
    auto next = std::chrono::steady_clock::now() + (m_origin ? UntilNextStep() : interval);
    std::unique_lock lock(m_runMutex);
    while (!m_wake.wait_until(lock, next, [this] { return m_stop; })) {
        lock.unlock();
        if (m_origin) {
            StepToClock();
            next = std::chrono::steady_clock::now() + UntilNextStep();
        } else {
            Step();
            next = std::max(next + interval, std::chrono::steady_clock::now());
        }
        lock.lock();
    }
}

std::chrono::milliseconds CDemoMarket::UntilNextStep() const {
    const qint64 interval = m_originInterval.count();
    const qint64 due = (ReachedStep() + 1) * interval - m_origin->msecsTo(m_clock());
    // A millisecond late, so that the clock has surely reached the step.
    return std::chrono::milliseconds(std::clamp<qint64>(due, 0, interval) + 1);
}

std::optional<SQuote> CDemoMarket::Quote(const QString& code) const {
    const auto it = m_index.find(code);
    if (it == m_index.end()) return std::nullopt;
    std::lock_guard lock(m_mutex);
    return m_walks[*it].Quote();
}

std::vector<SBar> CDemoMarket::MinuteBars(const QString& code) const {
    const auto it = m_index.find(code);
    if (it == m_index.end()) return {};
    std::lock_guard lock(m_mutex);
    return m_walks[*it].MinuteBars();
}

std::optional<SPriceHistory> CDemoMarket::History(const QString& code, int days) const {
    const CDemoInstrument* instrument = Instrument(code);
    if (!instrument) return std::nullopt;
    return CPriceHistory::Make(*instrument, m_day, days);
}

void CDemoMarket::SetJournal(IOrderJournal* journal, const std::vector<SOrder>& kept, qint64 firstNumber) {
    std::vector<SOrder> own;
    for (const SOrder& order : kept)
        if (m_index.contains(order.request.code)) own.push_back(order);
    std::lock_guard lock(m_mutex);
    m_book.SetFirstNumber(firstNumber);
    m_book.Restore(own);
    m_book.SetJournal(journal);
}

SOrderResult CDemoMarket::PlaceOrder(const SOrderRequest& request) {
    const QDateTime now = m_clock();
    const CDemoInstrument* instrument = Instrument(request.code);
    SOrderResult result;
    result.error = m_rules.Check(request, instrument);
    {
        std::lock_guard lock(m_mutex);
        if (const qint64 placed = m_book.FindByKey(request.user, request.key))
            return {placed, EOrderError::None};
        if (result.error != EOrderError::None) {
            const SOrder refused{0, request, 0, EOrderState::Cancelled, 0, now};
            Queue({COrderBook::Event(EOrderEventKind::Rejected, refused, 0, result.error)});
        } else {
            const qint64 limit =
                request.priceType == EPriceType::Limit ? *CTickLadder::ToCents(request.price) : 0;
            const std::vector<SOrderEvent> events =
                m_book.Place(request, limit, m_walks[m_index.value(request.code)].Quote(), now);
            result.number = events.front().number;
            Queue(events);
        }
    }
    Report();
    return result;
}

EOrderError CDemoMarket::CancelOrder(const QString& user, qint64 number) {
    EOrderError error;
    {
        std::lock_guard lock(m_mutex);
        const std::vector<SOrderEvent> events = m_book.Cancel(user, number, m_clock());
        error = events.front().error;
        Queue(events);
    }
    Report();
    return error;
}

std::vector<SOrder> CDemoMarket::Orders(const QString& user) const {
    std::lock_guard lock(m_mutex);
    return m_book.Orders(user);
}

int CDemoMarket::SubscribeQuotes(std::function<void(const std::vector<SQuote>&)> callback) {
    return m_quoteSubscribers.Add({}, std::move(callback));
}

void CDemoMarket::UnsubscribeQuotes(int id) {
    m_quoteSubscribers.Remove(id);
}

int CDemoMarket::SubscribeOrders(const QString& user, std::function<void(const SOrderEvent&)> callback) {
    return m_orderSubscribers.Add(user, std::move(callback));
}

void CDemoMarket::UnsubscribeOrders(int id) {
    m_orderSubscribers.Remove(id);
}

void CDemoMarket::Queue(const std::vector<SOrderEvent>& events) {
    m_pending.insert(m_pending.end(), events.begin(), events.end());
}

// One thread at a time reports, in the order the events were queued; an order placed from a
// subscriber's callback is reported by the loop that called it, after the events before it.
void CDemoMarket::Report() {
    std::lock_guard reporting(m_reportMutex);
    if (m_reporting) return;
    m_reporting = true;
    for (;;) {
        std::vector<SOrderEvent> events;
        {
            std::lock_guard lock(m_mutex);
            events.swap(m_pending);
        }
        if (events.empty()) break;
        for (const SOrderEvent& event : events)
            m_orderSubscribers.Dispatch(event.user, event);
    }
    m_reporting = false;
}

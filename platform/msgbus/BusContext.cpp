/*
 * Runs one thread that takes items from a queue and hands each to its session's callback: a
 * message, an event or a cache completion. NATS's threads and the sessions add items with Post;
 * Run swaps the whole queue out, looks up each session by id and calls Dispatch, and between
 * batches it expires overdue cache requests. The queue and the session table have separate locks,
 * so posting does not wait for a callback. A session must be detached before it is freed, since
 * the table holds a plain pointer.
 */
#include "BusInternal.h"
#include "BusSessionImpl.h"

#include <utility>

namespace {
// Both the longest wait on an empty queue and the least gap between two sweeps. A wake-up after 50
// ms skips the sweep, so the next one may come only at about 150 ms.
constexpr auto kSweepInterval = std::chrono::milliseconds(100);
}

int CBusLibrary::Initialize() {
    // A function-local static runs its initializer once, even when several threads call, so later
    // calls return the first result.
    static const natsStatus status = [] {
        natsStatus s = nats_Open(-1);
        if (s == NATS_OK) s = nats_SetMessageDeliveryPoolSize(1);
        return s;
    }();
    return status == NATS_OK ? kBusOk : kBusFail;
}

CBusContext::CBusContext() : m_hub(std::make_shared<BusHub>()) {
    CBusLibrary::Initialize();
}

CBusContext::~CBusContext() {
    m_hub->Stop();
}

bool CBusContext::IsContextThread() const {
    return m_hub->OnThread();
}

BusHub::BusHub() {
    // Started in the body, when all members exist, because Run uses them at once.
    m_thread = std::thread([this] { Run(); });
    m_threadId = m_thread.get_id();
}

BusHub::~BusHub() {
    Stop();
}

void BusHub::Stop() {
    {
        std::lock_guard lock(m_mutex);
        if (m_stop) return;
        m_stop = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable()) {
        // A callback can lead here, and a thread cannot join itself.
        if (OnThread())
            m_thread.detach();
        else
            m_thread.join();
    }
    std::lock_guard lock(m_mutex);
    for (Item& item : m_queue)
        Drop(item);
    m_queue.clear();
}

void BusHub::Post(Item item) {
    {
        std::lock_guard lock(m_mutex);
        if (!m_stop) {
            m_queue.push_back(std::move(item));
            // Run waits only while the queue is empty, so the step from zero to one item is the
            // one that needs a wake-up.
            if (m_queue.size() == 1) m_wake.notify_one();
            return;
        }
    }
    Drop(item);
}

void BusHub::Attach(uint64_t id, CBusSession* session) {
    std::lock_guard lock(m_sessionsMutex);
    m_sessions[id] = session;
}

void BusHub::Detach(uint64_t id) {
    {
        // Items already taken by the thread find the session gone and are dropped there.
        std::lock_guard lock(m_sessionsMutex);
        m_sessions.erase(id);
    }
    std::vector<Item> dropped;
    {
        std::lock_guard lock(m_mutex);
        std::vector<Item> kept;
        for (Item& item : m_queue)
            (item.sessionId == id ? dropped : kept).push_back(std::move(item));
        m_queue.swap(kept);
    }
    // On the context thread the running callback is the caller itself, so waiting for it would
    // never end.
    if (!OnThread()) {
        std::unique_lock lock(m_sessionsMutex);
        m_idle.wait(lock, [&] { return m_running != id; });
    }
    for (Item& item : dropped)
        Drop(item);
}

void BusHub::Run() {
    // The whole queue is taken at once: the two vectors trade places and keep their capacity, so
    // a steady stream of messages allocates nothing here.
    std::vector<Item> batch;
    std::unique_lock lock(m_mutex);
    while (!m_stop) {
        if (m_queue.empty()) m_wake.wait_for(lock, kSweepInterval);
        batch.swap(m_queue);
        lock.unlock();
        size_t next = 0;
        while (next < batch.size() && !m_stop) {
            Item& item = batch[next++];
            CBusSession* session = nullptr;
            {
                // Lookup and m_running change under one lock: Detach either removes the session
                // first or sees it running and waits.
                std::lock_guard guard(m_sessionsMutex);
                if (auto it = m_sessions.find(item.sessionId); it != m_sessions.end()) {
                    session = it->second;
                    m_running = item.sessionId;
                }
            }
            if (!session) {
                Drop(item);
                continue;
            }
            Dispatch(*session, item);
            {
                std::lock_guard guard(m_sessionsMutex);
                m_running = 0;
            }
            m_idle.notify_all();
        }
        // Items are left here only when m_stop was set in mid-batch; they still own their
        // messages.
        for (; next < batch.size(); ++next)
            Drop(batch[next]);
        batch.clear();
        if (BusClock::now() - m_lastSweep >= kSweepInterval) ExpireCacheRequests();
        lock.lock();
    }
    CBusMsg::Free(std::exchange(m_spare, nullptr));
}

// Frees what the item owns without calling anything, so a dropped cache completion is not
// reported.
void BusHub::Drop(Item& item) {
    CBusMsg::Free(item.msg);
    if (item.received) natsMsg_Destroy(item.received);
}

void BusHub::Recycle(CBusMsg* msg) {
    if (m_spare) return CBusMsg::Free(msg);
    BusMsgAccess::Reset(*msg);
    m_spare = msg;
}

void BusHub::Dispatch(CBusSession& session, Item& item) {
    const CBusSession::Impl& impl = *session.m_impl;
    if (item.received) {
        // A received message becomes a CBusMsg here, in the one its callback gave back last time
        // when there is one: a stream of messages that their callbacks do not keep allocates none.
        CBusMsg* msg = m_spare ? std::exchange(m_spare, nullptr) : CBusMsg::Alloc();
        if (!msg) return natsMsg_Destroy(std::exchange(item.received, nullptr));
        BusMsgAccess::Fill(*msg, std::exchange(item.received, nullptr));
        BusMsgAccess::SetReply(*msg, item.reply);
        BusSessionShared& shared = *impl.shared;
        if (item.subscription && shared.wildcardSubscriptions > 0 && shared.IsOverlapCopy(item.subscription, *msg))
            return Recycle(msg);
        item.msg = msg;
    }
    if (item.msg) {
        // A callback returning 1 takes the message over and must free it; with any other value, or
        // no callback, it is recycled.
        const int kept =
            impl.callbacks.rxMsg ? impl.callbacks.rxMsg(&session, item.msg, impl.callbacks.rxMsgUser) : 0;
        if (kept != 1) Recycle(item.msg);
    } else if (item.isEvent) {
        if (impl.callbacks.event) impl.callbacks.event(&session, item.event, impl.callbacks.eventUser);
    } else if (item.done) {
        item.done(&session, item.requestId, item.result, item.user);
    }
}

// A session's lock is taken inside the sessions' lock, never the other way round.
void BusHub::ExpireCacheRequests() {
    const BusClock::time_point now = BusClock::now();
    m_lastSweep = now;
    // Collected first, because the queue's lock may not be taken inside the sessions' lock.
    std::vector<Item> expired;
    {
        std::lock_guard lock(m_sessionsMutex);
        for (auto& [id, session] : m_sessions)
            session->m_impl->shared->ExpireCacheRequests(now, expired);
    }
    if (expired.empty()) return;
    // Only the context thread sweeps, and it looks at the queue next.
    std::lock_guard lock(m_mutex);
    for (Item& item : expired)
        m_queue.push_back(std::move(item));
}

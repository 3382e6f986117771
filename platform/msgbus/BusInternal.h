#pragma once
// The context's callback thread and the session state that NATS's threads reach (inside the
// layer only).

#include "BusNats.h"
#include "msgbus/BusSession.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

using BusClock = std::chrono::steady_clock;

// The context: one thread that runs every callback of its sessions in arrival order.
struct BusHub {
    struct Item {
        uint64_t sessionId = 0;
        CBusMsg* msg = nullptr; // a message, else an event or a cache completion
        // A message as NATS delivered it, made a CBusMsg on the context thread; subscription is
        // the topic subscription it came through, null for the private reply subject.
        natsMsg* received = nullptr;
        const void* subscription = nullptr;
        bool reply = false;
        bool isEvent = false;
        BusEventInfo event;
        int64_t requestId = 0;
        int result = 0;
        BusCacheDoneCallback done = nullptr;
        void* user = nullptr;
    };

    BusHub();
    ~BusHub();
    void Post(Item item);
    void Attach(uint64_t id, CBusSession* session);
    // Forgets the session, drops what is queued for it and waits for its running callback,
    // unless called from that callback.
    void Detach(uint64_t id);
    void Stop();
    bool OnThread() const { return std::this_thread::get_id() == m_threadId; }

private:
    void Run();
    void Dispatch(CBusSession& session, Item& item);
    void ExpireCacheRequests();
    static void Drop(Item& item);
    // A message its callback did not keep: the next received one reuses it.
    void Recycle(CBusMsg* msg);

    // The queue has a lock of its own: the threads that post take only it, once a message, and
    // the context thread takes it once a batch, never once a message of it.
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::vector<Item> m_queue;
    std::atomic<bool> m_stop{false};
    // The sessions and the one whose callback runs; the lock is never held with m_mutex.
    std::mutex m_sessionsMutex;
    std::condition_variable m_idle;
    std::unordered_map<uint64_t, CBusSession*> m_sessions;
    uint64_t m_running = 0;
    std::thread m_thread;
    std::thread::id m_threadId;
    BusClock::time_point m_lastSweep;
    CBusMsg* m_spare = nullptr; // context thread only
};

// What a session shares with NATS's threads; they hold it through their closures, so it outlives
// the session until NATS has made its last call.
struct BusSessionShared {
    struct Waiter {
        CBusMsg* reply = nullptr;
    };
    struct CacheRequest {
        int64_t requestId = 0;
        BusCacheDoneCallback done = nullptr; // null: the requester waits
        void* user = nullptr;
        BusClock::time_point deadline;
        bool finished = false;
        int result = kBusIncomplete;
    };

    std::shared_ptr<BusHub> hub;
    uint64_t id = 0;
    std::string inbox; // the private reply subject; "<inbox>.<n>" for waiting requests
    std::atomic<natsConnection*> nc{nullptr};
    std::atomic<bool> closing{false};
    std::atomic<uint64_t> sequence{0};

    std::mutex mutex;
    std::condition_variable answered;
    std::unordered_map<uint64_t, Waiter*> waiters;
    std::unordered_map<uint64_t, CacheRequest> cacheRequests;

    // What the last message through a topic subscription was, to drop the copies that
    // overlapping subscriptions (a topic and a wildcard over it) bring. Only the context thread
    // uses it, and only while the session has a wildcard subscription.
    struct LastDelivery {
        std::string topic;
        std::string payload;
        std::string correlationId;
        CBusMsg::Attachment attachment = CBusMsg::Attachment::None;
        std::vector<const void*> subscriptions;
    };
    std::atomic<int> wildcardSubscriptions{0};
    LastDelivery lastDelivery;
    bool IsOverlapCopy(const void* subscription, const CBusMsg& msg);

    // Messages from NATS's threads.
    void OnMessage(natsMsg* nm, const void* topicSubscription, bool onInbox);
    void OnInboxToken(CBusMsg* msg, uint64_t token);
    void PostEvent(int event, std::string info = {}, int responseCode = 0);
    // Cache requests past their deadline, finished with kBusIncomplete (context thread).
    void ExpireCacheRequests(BusClock::time_point now, std::vector<BusHub::Item>& out);
};

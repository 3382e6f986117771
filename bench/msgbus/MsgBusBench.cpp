// Publish-to-callback throughput of 200-byte messages: through the message-bus layer and through
// raw cnats, against one local nats-server in the same run. The baseline does the layer's work
// by hand: the same subject, the same shared delivery thread and pending limits, and the same
// hop to one thread of its own where the application's callback runs (no payload copies on
// either side). Goal: the layer at most 1.2 times the baseline, which is then the cost of its
// message wrapping and bookkeeping. Wall time: the work is across threads. RawNats alone shows
// cnats's delivery without a hop.

#include "NatsServer.h"
#include "msgbus/BusSession.h"

#include "RatioReporter.h"

#include <benchmark/benchmark.h>
#include <nats/nats.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace {

constexpr int kBatch = 20000;
const std::string kPayload(200, 'q');

NatsServer& Server() {
    static NatsServer server;
    static const bool started = server.Start();
    if (!started) std::abort();
    return server;
}

// Counts deliveries and wakes the publisher when a batch is complete.
struct Counter {
    std::atomic<int> count{0};
    int target = 0;
    std::mutex mutex;
    std::condition_variable done;

    void Hit() {
        if (count.fetch_add(1) + 1 == target) {
            std::lock_guard lock(mutex);
            done.notify_all();
        }
    }
    void Wait() {
        std::unique_lock lock(mutex);
        done.wait(lock, [&] { return count.load() >= target; });
    }
    void Reset(int n) {
        count = 0;
        target = n;
    }
};

// state.range(0): 1 delivers through the library's shared delivery thread, as the layer does;
// 0 through the subscription's own thread, cnats's default.
void RawNats(benchmark::State& state) {
    const std::string url = Server().Url();
    natsConnection* sub = nullptr;
    natsConnection* pub = nullptr;
    natsOptions* opts = nullptr;
    natsOptions_Create(&opts);
    natsOptions_SetURL(opts, url.c_str());
    natsOptions_UseGlobalMessageDelivery(opts, state.range(0) == 1);
    natsConnection_Connect(&sub, opts);
    natsOptions_Destroy(opts);
    natsConnection_ConnectTo(&pub, url.c_str());
    Counter counter;
    natsSubscription* s = nullptr;
    natsConnection_Subscribe(
        &s, sub, "bench.raw",
        [](natsConnection*, natsSubscription*, natsMsg* msg, void* closure) {
            natsMsg_Destroy(msg);
            static_cast<Counter*>(closure)->Hit();
        },
        &counter);
    natsSubscription_SetPendingLimits(s, 1 << 20, 1 << 30);
    natsConnection_Flush(sub);
    for (auto _ : state) {
        counter.Reset(kBatch);
        for (int k = 0; k < kBatch; ++k)
            natsConnection_Publish(pub, "bench.raw", kPayload.data(), static_cast<int>(kPayload.size()));
        counter.Wait();
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
    natsSubscription_Unsubscribe(s);
    natsSubscription_Destroy(s);
    natsConnection_Destroy(pub);
    natsConnection_Destroy(sub);
}

// A plain hand-over of received messages to one thread that runs the callback and frees them.
class Hop {
public:
    explicit Hop(Counter& counter) : m_thread([this, &counter] { Run(counter); }) {}
    ~Hop() {
        Post(nullptr);
        m_thread.join();
    }
    void Post(natsMsg* msg) {
        std::lock_guard lock(m_mutex);
        m_queue.push_back(msg);
        if (m_queue.size() == 1) m_wake.notify_one();
    }

private:
    void Run(Counter& counter) {
        std::deque<natsMsg*> taken;
        for (;;) {
            {
                std::unique_lock lock(m_mutex);
                m_wake.wait(lock, [&] { return !m_queue.empty(); });
                taken.swap(m_queue);
            }
            for (natsMsg* msg : taken) {
                if (!msg) return;
                benchmark::DoNotOptimize(natsMsg_GetData(msg));
                counter.Hit();
                natsMsg_Destroy(msg);
            }
            taken.clear();
        }
    }
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<natsMsg*> m_queue;
    std::thread m_thread;
};

// The layer's work by hand on raw cnats: its subject, delivery thread, limits and hop.
void RawNatsWithHop(benchmark::State& state) {
    const std::string url = Server().Url();
    natsConnection* sub = nullptr;
    natsConnection* pub = nullptr;
    natsOptions* opts = nullptr;
    natsOptions_Create(&opts);
    natsOptions_SetURL(opts, url.c_str());
    natsOptions_UseGlobalMessageDelivery(opts, true);
    natsConnection_Connect(&sub, opts);
    natsOptions_Destroy(opts);
    natsConnection_ConnectTo(&pub, url.c_str());
    Counter counter;
    {
        Hop hop(counter);
        natsSubscription* s = nullptr;
        natsConnection_Subscribe(
            &s, sub, "bench.layer",
            [](natsConnection*, natsSubscription*, natsMsg* msg, void* closure) {
                benchmark::DoNotOptimize(natsMsg_GetSubject(msg));
                static_cast<Hop*>(closure)->Post(msg);
            },
            &hop);
        natsSubscription_SetPendingLimits(s, 1 << 20, 1 << 30);
        natsConnection_Flush(sub);
        for (auto _ : state) {
            counter.Reset(kBatch);
            for (int k = 0; k < kBatch; ++k)
                natsConnection_Publish(pub, "bench.layer", kPayload.data(), static_cast<int>(kPayload.size()));
            counter.Wait();
        }
        natsSubscription_Unsubscribe(s);
        natsConnection_Flush(sub);
        natsSubscription_Destroy(s);
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
    natsConnection_Destroy(pub);
    natsConnection_Destroy(sub);
}

void Layer(benchmark::State& state) {
    const std::string host = Server().HostPort();
    CBusContext context;
    Counter counter;
    BusSessionCallbacks callbacks;
    callbacks.rxMsgUser = &counter;
    callbacks.rxMsg = [](CBusSession*, CBusMsg*, void* user) {
        static_cast<Counter*>(user)->Hit();
        return 0;
    };
    const char* props[] = {"SESSION_HOST", host.c_str(), nullptr, nullptr};
    std::unique_ptr<CBusSession> sub, pub;
    CBusSession::Create(props, context, callbacks, sub);
    CBusSession::Create(props, context, BusSessionCallbacks{}, pub);
    if (sub->Connect() != kBusOk || pub->Connect() != kBusOk) {
        state.SkipWithError("cannot connect");
        return;
    }
    sub->TopicSubscribe("bench/layer", kBusSubscribeWaitForConfirm);
    BusMsgPtr msg(CBusMsg::Alloc());
    msg->SetDestination("bench/layer");
    msg->SetBinaryAttachment(kPayload.data(), kPayload.size());
    for (auto _ : state) {
        counter.Reset(kBatch);
        for (int k = 0; k < kBatch; ++k)
            pub->SendMsg(*msg);
        counter.Wait();
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
    sub->Destroy();
    pub->Destroy();
}

} // namespace

BENCHMARK(RawNats)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(RawNatsWithHop)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Layer)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
    return RunRatioBenchmarks(argc, argv, {{"Layer/real_time", "RawNatsWithHop/real_time", "Bus layer / raw cnats", 1.2, true}});
}

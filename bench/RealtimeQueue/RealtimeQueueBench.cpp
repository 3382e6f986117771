// The real-time queue under a burst: 10,000 messages of 3 x 118-byte records enqueued, drained,
// split and dispatched to sinks that do nothing, against copying the same payloads into a
// std::deque of vectors and walking their records in the same run. Goal: at most 2 x the baseline.

#include "MainFrameDouble.h"
#include "Main/RealtimeQueue.h"
#include "Main/ZelPlugInMng.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <deque>
#include <vector>

namespace {

constexpr int kMessages = 10000;
constexpr int kRecords = 3;
constexpr int kRecordSize = 118;

std::vector<uint8_t> Payload() {
    std::vector<uint8_t> payload(4 + kRecords * kRecordSize, 'x');
    payload[2] = '0';
    payload[3] = '0' + kRecords;
    return payload;
}

// A frame without a registry: records are handed over and dropped.
class EmptyFrame : public CMainFrameDouble {
public:
    void ReceiveRealtimeData(const std::string&, const uint8_t* data, long) override {
        benchmark::DoNotOptimize(data);
    }
};

class EmptySinks : public IRealtimeRecordHandler, public IRealtimeStatus {
public:
    void OnFrameRecord(int32_t, const CRequestResult&) override {}
    void RealTimeUpdate(int32_t, const CRequestResult&) override {}
};

void BM_DequeCopyAndWalk(benchmark::State& state) {
    const std::vector<uint8_t> payload = Payload();
    for (auto _ : state) {
        std::deque<std::vector<uint8_t>> queue;
        for (int i = 0; i < kMessages; ++i)
            queue.emplace_back(payload.begin(), payload.end());
        long sum = 0;
        while (!queue.empty()) {
            const std::vector<uint8_t>& message = queue.front();
            for (int r = 0; r < kRecords; ++r)
                sum += message[4 + r * kRecordSize];
            queue.pop_front();
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kMessages);
}
BENCHMARK(BM_DequeCopyAndWalk)->Unit(benchmark::kMillisecond);

void BM_RealtimeQueue(benchmark::State& state) {
    const std::vector<uint8_t> payload = Payload();
    CRealtimeTypeMap types;
    types.Types()[21] = 0;
    EmptyFrame frame;
    EmptySinks sinks;
    CZelPlugInMng plugIns;
    CRealtimeQueue queue(types, {&sinks, &frame, &sinks, &plugIns});
    for (auto _ : state) {
        for (int i = 0; i < kMessages; ++i)
            queue.Enqueue(21, payload.data(), static_cast<int32_t>(payload.size()));
        benchmark::DoNotOptimize(queue.Drain());
    }
    state.SetItemsProcessed(state.iterations() * kMessages);
}
BENCHMARK(BM_RealtimeQueue)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv); // the drain timer needs the thread's event dispatcher
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

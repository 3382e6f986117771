// Building a large packet body: 4 MiB appended in 1 KiB pieces to a CPacketData against the
// same appends to a std::vector<char> in one run. Goal: a small constant ratio (amortised
// constant-time appends), not one that grows with the body.

#include "ZelCommon/PacketData.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr int kPiece = 1024;
constexpr int kPieces = 4096;

void BM_VectorAppend(benchmark::State& state) {
    std::vector<char> piece(kPiece, 'x');
    for (auto _ : state) {
        std::vector<char> body;
        for (int i = 0; i < kPieces; ++i)
            body.insert(body.end(), piece.begin(), piece.end());
        benchmark::DoNotOptimize(body.data());
    }
    state.SetBytesProcessed(state.iterations() * kPiece * kPieces);
}
BENCHMARK(BM_VectorAppend)->Unit(benchmark::kMillisecond);

void BM_PacketDataAppend(benchmark::State& state) {
    std::vector<char> piece(kPiece, 'x');
    for (auto _ : state) {
        CPacketData body;
        for (int i = 0; i < kPieces; ++i)
            body.AddBinary(piece.data(), kPiece);
        benchmark::DoNotOptimize(body.GetData());
    }
    state.SetBytesProcessed(state.iterations() * kPiece * kPieces);
}
BENCHMARK(BM_PacketDataAppend)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

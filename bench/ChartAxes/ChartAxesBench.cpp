// The pixel column and row of each of 5,000 bars, the way a graph maps them on every paint
// (factors taken once, one X and one Y call a bar), against the same arithmetic written inline.
// Every allocation is counted; the mapping must make none. Goal: at most 3.5 times the inline
// arithmetic. Both mappings are inline for the plain axes (the point-and-figure, reverse-curve and
// candle-volume axes map bars their own way through a virtual call); what remains over the inline
// loop is the axes' saturation of far-off positions to int, the kind and log-mode checks and the
// show start read on every call. 5,000 bars still map in some microseconds, far inside a frame.

#include "MorrChart/axes/XAxis.h"
#include "MorrChart/axes/YAxis.h"

#include "RatioReporter.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <vector>

namespace {
std::atomic<long long> g_allocations{0};
} // namespace

void* operator new(std::size_t size) {
    ++g_allocations;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

constexpr int kBars = 5000;
const CRect kRect{60, 10, 1260, 610};

struct Bars {
    std::vector<double> close;
    std::vector<int> x, y;
    Bars() : x(kBars), y(kBars) {
        for (int i = 0; i < kBars; ++i)
            close.push_back(9800 + (i * 7919 % 450));
    }
};

Bars& Data() {
    static Bars bars;
    return bars;
}

void BM_InlineMapping(benchmark::State& state) {
    Bars& b = Data();
    const int start = 0, end = kBars - 1;
    const double lo = 9800, hi = 10250;
    for (auto _ : state) {
        const double xFact = static_cast<double>(kRect.right - kRect.left) / (end - start + 1);
        const double yFact = (kRect.bottom - kRect.top) / (hi - lo);
        const double* close = b.close.data();
        int *xs = b.x.data(), *ys = b.y.data();
        for (int i = 0; i < kBars; ++i) {
            xs[i] = kRect.right - static_cast<int>((i - start + 0.5) * xFact);
            ys[i] = kRect.bottom - static_cast<int>((close[i] - lo) * yFact);
        }
        benchmark::DoNotOptimize(b.x.data());
        benchmark::DoNotOptimize(b.y.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_InlineMapping);

void BM_AxisMapping(benchmark::State& state) {
    Bars& b = Data();
    CXAxis xAxis;
    xAxis.UpdateAxisEx(0, kBars - 1, kBars, 0);
    CYAxis yAxis;
    yAxis.UpdateAxis(9800, 10250);
    CXAxis* x = &xAxis;
    benchmark::DoNotOptimize(x);
    const long long before = g_allocations;
    for (auto _ : state) {
        const double xFact = x->GetFact(kRect.right - kRect.left);
        const double yFact = yAxis.GetFact(kRect.bottom - kRect.top);
        const double* close = b.close.data();
        int *xs = b.x.data(), *ys = b.y.data();
        for (int i = 0; i < kBars; ++i) {
            xs[i] = x->GetPos(kRect.right, xFact, static_cast<double>(i));
            ys[i] = yAxis.GetPos(kRect.bottom, yFact, close[i]);
        }
        benchmark::DoNotOptimize(b.x.data());
        benchmark::DoNotOptimize(b.y.data());
        benchmark::ClobberMemory();
    }
    state.counters["allocations"] = static_cast<double>(g_allocations - before);
}
BENCHMARK(BM_AxisMapping);

} // namespace

int main(int argc, char** argv) {
    return RunRatioBenchmarks(
        argc, argv, {{"BM_AxisMapping", "BM_InlineMapping", "Axis mapping / inline arithmetic", 3.5}});
}

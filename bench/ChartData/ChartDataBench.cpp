// The formula (c - o) / (h - l) * 100 over 100,000 bars lent to the module's series, evaluated
// by the interpreter (four series operations, each a fresh result), against one plain C++ loop
// over the same arrays into a fresh result. Goal: the formula at most 3 times the loop.

#include "ZelAnal/ZelAnalExports.h"
#include "ZelScript/ZelScriptExports.h"

#include <Python.h>

#include "RatioReporter.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

namespace {
constexpr int kBars = 100000;

struct Prices {
    std::vector<double> open, high, low, close;
    Prices() {
        for (int i = 0; i < kBars; ++i) {
            const double base = 100.0 + (i * 7919 % 1000) / 100.0;
            open.push_back(base);
            high.push_back(base + 1.0 + (i % 5) * 0.25);
            low.push_back(base - 1.0 - (i % 3) * 0.25);
            close.push_back(base + ((i % 7) - 3) * 0.2);
        }
        // A bar without range, which the division turns into 0.
        high[5] = low[5] = open[5];
    }
};

Prices& Bars() {
    static Prices prices;
    return prices;
}

void BM_PlainLoop(benchmark::State& state) {
    const Prices& p = Bars();
    for (auto _ : state) {
        std::vector<double> result(kBars);
        for (int i = 0; i < kBars; ++i) {
            const double range = p.high[i] - p.low[i];
            result[i] = range == 0.0 ? 0.0 : (p.close[i] - p.open[i]) / range * 100.0;
        }
        benchmark::DoNotOptimize(result.data());
    }
}
BENCHMARK(BM_PlainLoop);

void BM_Formula(benchmark::State& state) {
    if (!ZelScriptInitPython()) std::abort();
    Prices& p = Bars();
    PyObject* module = PyImport_ImportModule("ZelAnal");
    if (!module || !ZelAnalLendSeries("o", p.open.data(), kBars) ||
        !ZelAnalLendSeries("h", p.high.data(), kBars) || !ZelAnalLendSeries("l", p.low.data(), kBars) ||
        !ZelAnalLendSeries("c", p.close.data(), kBars))
        std::abort();
    PyObject* code = Py_CompileString("(c - o) / (h - l) * 100", "<formula>", Py_eval_input);
    PyObject* globals = PyModule_GetDict(module);
    for (auto _ : state) {
        PyObject* result = PyEval_EvalCode(code, globals, globals);
        if (!result) std::abort();
        benchmark::DoNotOptimize(result);
        Py_DECREF(result);
    }
    Py_DECREF(code);
    Py_DECREF(module);
}
BENCHMARK(BM_Formula);
} // namespace

int main(int argc, char** argv) {
    return RunRatioBenchmarks(argc, argv, {{"BM_Formula", "BM_PlainLoop", "Formula / plain loop", 3}});
}

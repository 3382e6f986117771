// ma, ema, highest and std with n = 20 over 100,000 closes lent to the module's c, called as a
// formula calls them, each against a straightforward C++ loop over the same array into a fresh
// result. Goal: each function at most 2 times its loop.

#include "ZelAnal/ZelAnalExports.h"
#include "ZelScript/ZelScriptExports.h"

#include <Python.h>

#include "RatioReporter.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <vector>

namespace {
constexpr int kBars = 100000;
constexpr int kPeriod = 20;

std::vector<double>& Closes() {
    static std::vector<double> closes = [] {
        std::vector<double> values;
        for (int i = 0; i < kBars; ++i)
            values.push_back(100.0 + 10.0 * std::sin(i * 0.01) + (i * 7919 % 100) / 100.0);
        return values;
    }();
    return closes;
}

// The module's function and its arguments (c, 20), ready to call.
struct Call {
    PyObject* function = nullptr;
    PyObject* args = nullptr;
};

Call Prepare(const char* name) {
    if (!ZelScriptInitPython()) std::abort();
    PyObject* module = PyImport_ImportModule("ZelAnal");
    if (!module || !ZelAnalLendSeries("c", Closes().data(), kBars)) std::abort();
    Call call;
    call.function = PyObject_GetAttrString(module, name);
    PyObject* close = PyObject_GetAttrString(module, "c");
    call.args = Py_BuildValue("(Oi)", close, kPeriod);
    Py_DECREF(close);
    Py_DECREF(module);
    if (!call.function || !call.args) std::abort();
    return call;
}

void RunFunction(benchmark::State& state, const char* name) {
    Call call = Prepare(name);
    for (auto _ : state) {
        PyObject* result = PyObject_CallObject(call.function, call.args);
        if (!result) std::abort();
        benchmark::DoNotOptimize(result);
        Py_DECREF(result);
    }
    Py_DECREF(call.function);
    Py_DECREF(call.args);
}

template <class Loop> void RunLoop(benchmark::State& state, Loop loop) {
    const std::vector<double>& x = Closes();
    for (auto _ : state) {
        std::vector<double> result(kBars - kPeriod + 1);
        loop(x, result);
        benchmark::DoNotOptimize(result.data());
    }
}

void BM_MaLoop(benchmark::State& state) {
    RunLoop(state, [](const std::vector<double>& x, std::vector<double>& out) {
        double sum = 0.0;
        for (int j = kBars - kPeriod; j < kBars; ++j)
            sum += x[j];
        out[kBars - kPeriod] = sum / kPeriod;
        for (int i = kBars - kPeriod - 1; i >= 0; --i) {
            sum += x[i] - x[i + kPeriod];
            out[i] = sum / kPeriod;
        }
    });
}
BENCHMARK(BM_MaLoop);

void BM_Ma(benchmark::State& state) {
    RunFunction(state, "ma");
}
BENCHMARK(BM_Ma);

void BM_EmaLoop(benchmark::State& state) {
    const std::vector<double>& x = Closes();
    const double alpha = 2.0 / (kPeriod + 1);
    for (auto _ : state) {
        std::vector<double> out(kBars);
        out[kBars - 1] = x[kBars - 1];
        for (int i = kBars - 2; i >= 0; --i)
            out[i] = alpha * x[i] + (1 - alpha) * out[i + 1];
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_EmaLoop);

void BM_Ema(benchmark::State& state) {
    RunFunction(state, "ema");
}
BENCHMARK(BM_Ema);

void BM_HighestLoop(benchmark::State& state) {
    RunLoop(state, [](const std::vector<double>& x, std::vector<double>& out) {
        for (int i = kBars - kPeriod; i >= 0; --i) {
            double high = x[i];
            for (int j = i + 1; j < i + kPeriod; ++j)
                if (x[j] > high) high = x[j];
            out[i] = high;
        }
    });
}
BENCHMARK(BM_HighestLoop);

void BM_Highest(benchmark::State& state) {
    RunFunction(state, "highest");
}
BENCHMARK(BM_Highest);

void BM_StdLoop(benchmark::State& state) {
    RunLoop(state, [](const std::vector<double>& x, std::vector<double>& out) {
        for (int i = kBars - kPeriod; i >= 0; --i) {
            double sum = 0.0;
            for (int j = i; j < i + kPeriod; ++j)
                sum += x[j];
            const double mean = sum / kPeriod;
            double squares = 0.0;
            for (int j = i; j < i + kPeriod; ++j)
                squares += (mean - x[j]) * (mean - x[j]);
            out[i] = std::sqrt(squares / kPeriod);
        }
    });
}
BENCHMARK(BM_StdLoop);

void BM_Std(benchmark::State& state) {
    RunFunction(state, "std");
}
BENCHMARK(BM_Std);
} // namespace

int main(int argc, char** argv) {
    return RunRatioBenchmarks(argc, argv,
                              {{"BM_Ma", "BM_MaLoop", "ma / loop", 2},
                               {"BM_Ema", "BM_EmaLoop", "ema / loop", 2},
                               {"BM_Highest", "BM_HighestLoop", "highest / loop", 2},
                               {"BM_Std", "BM_StdLoop", "std / loop", 2}});
}

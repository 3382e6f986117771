// The position's value and sensitivity curves against the model calls they are made of, in one
// run. A four-leg position (a call butterfly and a put) on the 95 % range of an index at 17000
// with step 5; the baseline makes the same calls directly (value, sensitivities and implied
// volatility of every leg at every grid price). Goal: the curves cost at most 1.2 times the calls.

#include "ZelOptionCtrl/model/OneOption.h"
#include "ZelOptionCtrl/model/OptionList.h"
#include "ZelOptionCtrl/model/OptionModel.h"

#include "RatioReporter.h"

#include <benchmark/benchmark.h>

#include <array>
#include <vector>

namespace {

struct SLegSpec {
    int kind, buySell, quantity;
    double strike, price; // price in index points
};
constexpr std::array<SLegSpec, 4> kLegs = {{{OPTION_CALL, 1, 1, 16800, 310},
                                            {OPTION_CALL, 2, 2, 17000, 190},
                                            {OPTION_CALL, 1, 1, 17200, 105},
                                            {OPTION_PUT, 1, 3, 16900, 150}}};
constexpr double kSpot = 17000, kRate = 0.015, kYield = 0, kSigma = 0.18, kYears = 30.4 / 360;

struct SPosition {
    std::array<COneOption, 4> legs;
    COptionList list;

    SPosition() {
        for (size_t i = 0; i < kLegs.size(); ++i) {
            COneOption& leg = legs[i];
            leg.m_param.m_nKind = kLegs[i].kind;
            leg.m_nBuySell = kLegs[i].buySell;
            leg.m_nQuantity = kLegs[i].quantity;
            leg.SetDayBase(360);
            leg.Set(kSpot, kLegs[i].strike, kRate, kYield, kSigma, kYears, kLegs[i].price, "TXO");
            list.AddLeg(&leg);
        }
        list.m_dS = kSpot;
        list.m_dSigma = kSigma;
        list.m_dT = kYears;
        list.CalcRange();
    }
};

void BM_BuildGreekCurves(benchmark::State& state) {
    SPosition position;
    for (auto _ : state) {
        position.list.BuildGreekCurves();
        benchmark::DoNotOptimize(position.list.THEO.data());
        benchmark::ClobberMemory();
    }
    state.counters["points"] = static_cast<double>(position.list.X.size());
}

void BM_DirectModelCalls(benchmark::State& state) {
    SPosition position;
    position.list.BuildGreekCurves(); // only for the grid prices
    const std::vector<double> grid = position.list.X;
    for (auto _ : state) {
        double sum = 0;
        for (const SLegSpec& leg : kLegs) {
            const bool call = leg.kind == OPTION_CALL;
            for (double x : grid) {
                double delta, gamma, theta, vega, rho;
                const double value =
                    (call ? BlackScholesCall : BlackScholesPut)(x, leg.strike, kRate, kYield, kSigma, kYears);
                (call ? CallGreeks : PutGreeks)(x, leg.strike, kRate, kYield, kSigma, kYears, &delta, &gamma,
                                                &theta, &vega, &rho);
                const double implied = (call ? ImpliedVolatilityCall : ImpliedVolatilityPut)(
                    x, leg.strike, kRate, kYield, kYears, leg.price);
                sum += value + delta + gamma + theta + vega + rho + implied;
            }
        }
        benchmark::DoNotOptimize(sum);
    }
    state.counters["points"] = static_cast<double>(grid.size());
}

BENCHMARK(BM_BuildGreekCurves);
BENCHMARK(BM_DirectModelCalls);

} // namespace

int main(int argc, char** argv) {
    return RunRatioBenchmarks(
        argc, argv,
        {{"BM_BuildGreekCurves", "BM_DirectModelCalls", "Greek curves / direct model calls", 1.2}});
}

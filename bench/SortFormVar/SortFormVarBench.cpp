// A screen that sorts its reply table: the script's SortFormVar('A', 'A,B,C,D,E') over 10,000
// rows of five text variables against std::sort of the same rows as tuples of std::string by
// their first text, in one run. Both start from the same unsorted rows each round. Prints the
// ratio at the end (goal: at most 3).

#include "FormDoubles.h"
#include "IZelScript.h"
#include "RatioReporter.h"
#include "ZelScript/ZelScriptExports.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>
#include <tuple>
#include <vector>

namespace {
constexpr int kRows = 10000;
constexpr int kColumns = 5;

using Row = std::tuple<std::string, std::string, std::string, std::string, std::string>;

class CTableForm : public CFormDouble {
public:
    IZelFormVar* GetFormVar(const char* name) override {
        const int column = name[0] - 'A';
        return name[0] && !name[1] && column >= 0 && column < kColumns ? &columns[column] : nullptr;
    }
    std::array<CFormVarDouble, kColumns> columns;
};

std::vector<Row> g_rows;
CTableForm* g_form = nullptr;
IZelScript* g_engine = nullptr;

void Restore() {
    for (int row = 0; row < kRows; ++row) {
        const Row& values = g_rows[static_cast<size_t>(row)];
        g_form->columns[0].SetStr(std::get<0>(values), row);
        g_form->columns[1].SetStr(std::get<1>(values), row);
        g_form->columns[2].SetStr(std::get<2>(values), row);
        g_form->columns[3].SetStr(std::get<3>(values), row);
        g_form->columns[4].SetStr(std::get<4>(values), row);
    }
}

void BM_SortTuples(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<Row> rows = g_rows;
        state.ResumeTiming();
        std::sort(rows.begin(), rows.end(),
                  [](const Row& a, const Row& b) { return std::get<0>(b) < std::get<0>(a); });
        benchmark::DoNotOptimize(rows.data());
    }
}
BENCHMARK(BM_SortTuples);

void BM_SortFormVar(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        Restore();
        state.ResumeTiming();
        benchmark::DoNotOptimize(g_engine->RunFunction("sort", ""));
    }
    if (g_form->columns[0].GetStr(0) < g_form->columns[0].GetStr(kRows - 1))
        state.SkipWithError("SortFormVar left the rows unsorted");
}
BENCHMARK(BM_SortFormVar);
} // namespace

int main(int argc, char** argv) {
    if (!ZelScriptInitPython()) return 1;
    CTableForm form;
    for (int row = 0; row < kRows; ++row) {
        const std::string key = std::to_string((row * 7919) % kRows * 13 + 100000);
        g_rows.emplace_back(key, key + "-b", std::to_string(row), "name " + key, std::to_string(row % 97));
    }
    g_form = &form;
    Restore();
    IZelScript* engine = CreateZelScript();
    engine->SetOwner(&form);
    engine->LoadScript("def sort():\n    SortFormVar('A', 'A,B,C,D,E')\n", nullptr, 0);
    g_engine = engine;
    const int result =
        RunRatioBenchmarks(argc, argv, {{"BM_SortFormVar", "BM_SortTuples", "SortFormVar / std::sort of tuples", 3}});
    DestroyZelScript(engine);
    ZelScriptFinalizePython();
    return result;
}

// A screen refresh that names 2,000 stock codes: the script's CodeToName('stock', 'Name', ...)
// over a 2,000-row code variable (names from its cache after the first call) against
// CCodeTable::GetCodeData of the same codes, in one run. Prints the ratio at the end (goal: at
// most 3).

#include "FormDoubles.h"
#include "IZelScript.h"
#include "RatioReporter.h"
#include "ZelCode/CodeTable.h"
#include "ZelCommon/UtilLib.h"
#include "ZelScript/ZelScriptExports.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

namespace {
constexpr int kRows = 2000;

// A form with the code variable C and the name variable N.
class CNamesForm : public CFormDouble {
public:
    IZelFormVar* GetFormVar(const char* name) override {
        return std::string(name) == "C" ? &codes : std::string(name) == "N" ? &names : nullptr;
    }
    CFormVarDouble codes;
    CFormVarDouble names;
};

CNamesForm* g_form = nullptr;
IZelScript* g_engine = nullptr;

void BM_GetCodeData(benchmark::State& state) {
    std::vector<std::string> names(kRows);
    for (auto _ : state) {
        for (int row = 0; row < kRows; ++row)
            names[row] = CCodeTable::GetCodeData("stock", g_form->codes.GetStr(row), "Name");
        benchmark::DoNotOptimize(names.data());
    }
}
BENCHMARK(BM_GetCodeData);

void BM_CodeToName(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(g_engine->RunFunction("refresh", ""));
    if (g_form->names.GetStr(kRows - 1).empty()) state.SkipWithError("CodeToName wrote no names");
}
BENCHMARK(BM_CodeToName);
} // namespace

int main(int argc, char** argv) {
    if (!ZelScriptInitPython()) return 1;
    CCodeMarket* stocks = CCodeTable::AddNewMarket("stock");
    CNamesForm form;
    for (int row = 0; row < kRows; ++row) {
        char code[16];
        std::snprintf(code, sizeof code, "%04d  ", 1000 + row);
        CCodeFields* fields = CCodeTable::AddNewCode(stocks, code);
        fields->Set("Code", code);
        fields->Set("Name", CUtilLib::UTF8toANSI("股票名稱") + std::to_string(row) + "   ");
        form.codes.SetStr(code, row);
    }
    IZelScript* engine = CreateZelScript();
    engine->SetOwner(&form);
    engine->LoadScript("def refresh():\n    CodeToName('stock', 'Name', 'C', 'N')\n", nullptr, 0);
    g_form = &form;
    g_engine = engine;
    const int result =
        RunRatioBenchmarks(argc, argv, {{"BM_CodeToName", "BM_GetCodeData", "CodeToName / direct lookups", 3}});
    DestroyZelScript(engine);
    ZelScriptFinalizePython();
    return result;
}

// An event with three arguments: IZelScript::RunFunction("f", "1,2,3") (argument split, text
// conversion, function lookup) against PyObject_CallObject of the same function with a tuple
// built once, in one run. Goal: RunFunction at most 3 times the direct call. The run statistics
// are off, as in a normal run; the last benchmark switches them on (timing and a counter per
// call).

#include "IZelScript.h"
#include "ZelScript/ZelScriptExports.h"

#include <Python.h>

#include "RatioReporter.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {
IZelScript* Engine() {
    static IZelScript* engine = [] {
        if (!ZelScriptInitPython()) std::abort();
        IZelScript* script = CreateZelScript();
        script->LoadScript("def f(a, b, c):\n    return a\n", nullptr, 0);
        return script;
    }();
    return engine;
}

void BM_CallObject(benchmark::State& state) {
    PyObject* function = PyDict_GetItemString(PyModule_GetDict(Engine()->GetModule()), "f");
    PyObject* args = Py_BuildValue("(sss)", "1", "2", "3");
    for (auto _ : state) {
        PyObject* result = PyObject_CallObject(function, args);
        benchmark::DoNotOptimize(result);
        Py_DECREF(result);
    }
    Py_DECREF(args);
}
BENCHMARK(BM_CallObject);

void BM_RunFunction(benchmark::State& state) {
    IZelScript* engine = Engine();
    for (auto _ : state)
        benchmark::DoNotOptimize(engine->RunFunction("f", "1,2,3"));
}
BENCHMARK(BM_RunFunction);

// No side of a ratio, so it runs after them: once switched on, the statistics stay on for the
// program.
void BM_RunFunctionCounted(benchmark::State& state) {
    IZelScript* engine = Engine();
    ZelScriptEnablePyRunDiagnostic();
    for (auto _ : state)
        benchmark::DoNotOptimize(engine->RunFunction("f", "1,2,3"));
}
BENCHMARK(BM_RunFunctionCounted);
} // namespace

int main(int argc, char** argv) {
    return RunRatioBenchmarks(argc, argv, {{"BM_RunFunction", "BM_CallObject", "RunFunction / direct call", 3}});
}

#pragma once
// The console reporter of the benchmark programs that print a ratio of two benchmarks of the same
// run: it keeps each benchmark's time per iteration (the mean, when repeated) by function name.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            if (!run.error_occurred && (run.run_type == Run::RT_Iteration || run.aggregate_name == "mean"))
                times[run.run_name.function_name] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    // Prints "label: ratio (goal: at most goal)" of two benchmarks' times; nothing when either
    // did not run.
    void PrintRatio(const std::string& measured, const std::string& baseline, const char* label,
                    const char* goal) const {
        const auto m = times.find(measured), b = times.find(baseline);
        if (m != times.end() && b != times.end() && b->second > 0)
            std::printf("%s: %.2f (goal: at most %s)\n", label, m->second / b->second, goal);
    }
    std::map<std::string, double> times;
};

// One ratio to print: the measured benchmark, its baseline, the label and the goal.
struct SRatio {
    const char* measured;
    const char* baseline;
    const char* label;
    const char* goal;
};

// Runs the benchmarks the command line selects (all by default) and prints the ratios; the
// program's exit code.
inline int RunRatioBenchmarks(int argc, char** argv, std::initializer_list<SRatio> ratios) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const SRatio& ratio : ratios)
        reporter.PrintRatio(ratio.measured, ratio.baseline, ratio.label, ratio.goal);
    benchmark::Shutdown();
    return 0;
}

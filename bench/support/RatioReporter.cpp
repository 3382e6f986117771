// The ratio reporter's runner: see RatioReporter.h for the measuring rule.

#include "RatioReporter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <iostream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace zel::bench {
namespace {

// Keeps the runs of the last call; shows them on the console while `show` is set.
class RunCollector : public benchmark::BenchmarkReporter {
public:
    bool ReportContext(const Context& context) override {
        if (!m_contextShown) m_console.ReportContext(context);
        m_contextShown = true;
        return true;
    }
    void ReportRuns(const std::vector<Run>& runs) override {
        last.insert(last.end(), runs.begin(), runs.end());
        if (show) m_console.ReportRuns(runs);
    }
    std::vector<Run> last;
    bool show = true;

private:
    benchmark::ConsoleReporter m_console;
    bool m_contextShown = false;
};

struct SSpread {
    double median = 0, low = 0, high = 0;
    size_t count = 0;
};

SSpread SpreadOf(std::vector<double> values) {
    SSpread spread;
    if (values.empty()) return spread;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    spread.median = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    spread.low = values.front();
    spread.high = values.back();
    spread.count = n;
    return spread;
}

std::string Escaped(const std::string& name) {
    static const std::regex special(R"([.^$|()\[\]{}*+?\\])");
    return std::regex_replace(name, special, R"(\$&)");
}

class RatioRunner {
public:
    RatioRunner(int pairs, bool ratiosOnly, std::string filter)
        : m_pairs(pairs), m_ratiosOnly(ratiosOnly), m_filter(std::move(filter)) {}

    // The one run of `name`: its time per iteration (CPU of the calling thread, or wall), or
    // null with the error printed.
    const benchmark::BenchmarkReporter::Run* RunOnce(const std::string& name) {
        m_collector.last.clear();
        benchmark::RunSpecifiedBenchmarks(&m_collector, "^" + Escaped(name) + "$");
        for (const auto& run : m_collector.last)
            if (run.benchmark_name() == name && run.run_type == benchmark::BenchmarkReporter::Run::RT_Iteration) {
                if (run.error_occurred) break;
                return &run;
            }
        std::printf("%s: did not run (%s)\n", name.c_str(),
                    m_collector.last.empty() ? "no benchmark of that name" : m_collector.last.front().error_message.c_str());
        m_failed = true;
        return nullptr;
    }

    void Measure(const SRatio& ratio) {
        if (!Selected(ratio.measured) && !Selected(ratio.baseline)) return;
        if (!WarmUp({ratio.measured, ratio.baseline})) return;
        std::vector<double> ratios;
        m_collector.show = true;
        for (int pair = 0; pair < m_pairs; ++pair) {
            const bool measuredFirst = pair % 2 == 0;
            double time[2] = {};
            for (int turn = 0; turn < 2; ++turn) {
                const bool isMeasured = (turn == 0) == measuredFirst;
                const auto* run = RunOnce(isMeasured ? ratio.measured : ratio.baseline);
                if (!run) return;
                const double total = ratio.wallTime ? run->real_accumulated_time : run->cpu_accumulated_time;
                time[isMeasured] = total / static_cast<double>(std::max<int64_t>(run->iterations, 1));
            }
            if (time[0] > 0) ratios.push_back(time[1] / time[0]);
            m_collector.show = false; // the first pair shows each side's counters
        }
        Report(ratio.label, SpreadOf(ratios), ratio.goal,
               ratio.wallTime ? "pairs, wall time: across threads" : "pairs, thread CPU time");
    }

    // The limits of one benchmark, all from the same runs of it.
    void Measure(const std::vector<const SLimit*>& limits) {
        if (limits.empty() || !Selected(limits.front()->benchmark)) return;
        const char* benchmark = limits.front()->benchmark;
        if (!WarmUp({benchmark})) return;
        std::vector<std::vector<double>> values(limits.size());
        m_collector.show = true;
        for (int run = 0; run < m_pairs; ++run) {
            const auto* done = RunOnce(benchmark);
            if (!done) return;
            for (size_t i = 0; i < limits.size(); ++i) {
                const SLimit& limit = *limits[i];
                if (!limit.counter) {
                    values[i].push_back(limit.scale * done->cpu_accumulated_time /
                                        static_cast<double>(std::max<int64_t>(done->iterations, 1)));
                    continue;
                }
                const auto counter = done->counters.find(limit.counter);
                const auto per = limit.per ? done->counters.find(limit.per) : done->counters.end();
                if (counter == done->counters.end() || (limit.per && per == done->counters.end())) {
                    std::printf("%s: no counter %s\n", benchmark,
                                counter == done->counters.end() ? limit.counter : limit.per);
                    m_failed = true;
                    return;
                }
                const double value = limit.scale * counter->second.value;
                if (!limit.per)
                    values[i].push_back(value);
                else if (per->second.value > 0)
                    values[i].push_back(value / per->second.value);
            }
            m_collector.show = false;
        }
        for (size_t i = 0; i < limits.size(); ++i)
            Report(limits[i]->label, SpreadOf(values[i]), limits[i]->goal,
                   limits[i]->per ? "runs, both sides in each" : "runs, median");
    }

    // The benchmarks that are no side of a ratio, once each, for their counters.
    void RunOthers(const std::vector<std::string>& sides) {
        if (m_ratiosOnly) return;
        std::string exclude;
        for (const std::string& side : sides)
            exclude += (exclude.empty() ? "" : "|") + Escaped(side);
        m_collector.show = true;
        const std::string spec = m_filter.empty() ? (exclude.empty() ? "." : "-^(" + exclude + ")$") : m_filter;
        // A program whose benchmarks all took part above has nothing left: the library's
        // complaint that the exclusion matched nothing is no error then.
        std::ostringstream errors;
        std::ostream& console = m_collector.GetErrorStream();
        m_collector.SetErrorStream(&errors);
        const size_t ran = benchmark::RunSpecifiedBenchmarks(&m_collector, spec);
        m_collector.SetErrorStream(&console);
        if (ran > 0 || !m_filter.empty() || exclude.empty()) console << errors.str();
    }

    // The summary lines, the same ones again at the end so they stand together.
    void PrintSummary() const {
        if (m_lines.empty()) return;
        std::printf("\n");
        for (const std::string& line : m_lines)
            std::printf("%s\n", line.c_str());
    }

    bool Failed() const { return m_failed; }

private:
    // One untimed run of each benchmark before the measured ones: what a program does once (files
    // made on first use, a heap's first growth, cold caches) is no cost of a run, and timed in
    // the first pair it stretched the spread to several times the median.
    bool WarmUp(std::initializer_list<const char*> names) {
        m_collector.show = false;
        for (const char* name : names)
            if (!RunOnce(name)) return false;
        return true;
    }

    bool Selected(const std::string& name) const {
        return m_filter.empty() || std::regex_search(name, std::regex(m_filter));
    }

    // "label: median (spread low to high over how; goal: at most goal) met", or "MISSED" on a
    // clear miss, or "missed within the spread". bench/run-all reads these lines.
    void Report(const char* label, const SSpread& spread, double goal, const std::string& how) {
        std::cout.flush(); // the console reporter's table first
        const bool met = spread.median <= goal;
        const bool clearMiss = spread.median - goal > spread.high - spread.low;
        char line[512];
        std::snprintf(line, sizeof line, "%s: %.3g (spread %.3g to %.3g over %zu %s; goal: at most %g) %s", label,
                      spread.median, spread.low, spread.high, spread.count, how.c_str(), goal,
                      met ? "met" : clearMiss ? "MISSED" : "missed within the spread");
        std::printf("%s\n", line);
        std::fflush(stdout);
        m_lines.emplace_back(line);
        if (clearMiss) m_failed = true;
    }

    RunCollector m_collector;
    int m_pairs;
    bool m_ratiosOnly;
    std::string m_filter;
    std::vector<std::string> m_lines;
    bool m_failed = false;
};

// Takes this header's own flags out of the command line and adds the default run length.
void TakeFlags(int& argc, char** argv, int& pairs, bool& ratiosOnly, std::string& filter,
                      std::vector<char*>& args) {
    static char minTime[] = "--benchmark_min_time=0.1";
    bool hasMinTime = false;
    for (int i = 0; i < argc; ++i) {
        const char* arg = argv[i];
        if (std::strncmp(arg, "--ratio_pairs=", 14) == 0) {
            pairs = std::max(1, std::atoi(arg + 14));
        } else if (std::strcmp(arg, "--ratios_only") == 0) {
            ratiosOnly = true;
        } else {
            if (std::strncmp(arg, "--benchmark_filter=", 19) == 0) filter = arg + 19;
            if (std::strncmp(arg, "--benchmark_min_time=", 21) == 0) hasMinTime = true;
            args.push_back(argv[i]);
        }
    }
    if (!hasMinTime) args.push_back(minTime);
    argc = static_cast<int>(args.size());
    args.push_back(nullptr);
}

} // namespace
} // namespace zel::bench

int RunRatioBenchmarks(int argc, char** argv, std::initializer_list<SRatio> ratios,
                       std::initializer_list<SLimit> limits) {
    int pairs = 21;
    bool ratiosOnly = false;
    std::string filter;
    std::vector<char*> args;
    zel::bench::TakeFlags(argc, argv, pairs, ratiosOnly, filter, args);
    benchmark::Initialize(&argc, args.data());
    if (benchmark::ReportUnrecognizedArguments(argc, args.data())) return 1;
    zel::bench::RatioRunner runner(pairs, ratiosOnly, filter);
    std::vector<std::string> sides;
    for (const SRatio& ratio : ratios) {
        runner.Measure(ratio);
        sides.insert(sides.end(), {ratio.measured, ratio.baseline});
    }
    // The limits of one benchmark share its runs.
    std::vector<const SLimit*> done;
    for (const SLimit& limit : limits) {
        const auto sameBenchmark = [&](const SLimit* other) { return !std::strcmp(other->benchmark, limit.benchmark); };
        if (std::any_of(done.begin(), done.end(), sameBenchmark)) continue;
        std::vector<const SLimit*> same;
        for (const SLimit& other : limits)
            if (!std::strcmp(other.benchmark, limit.benchmark)) same.push_back(&other);
        runner.Measure(same);
        done.insert(done.end(), same.begin(), same.end());
        sides.emplace_back(limit.benchmark);
    }
    runner.RunOthers(sides);
    runner.PrintSummary();
    benchmark::Shutdown();
    return runner.Failed() ? 1 : 0;
}

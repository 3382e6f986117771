#pragma once
// The measuring rule every benchmark program follows. The two benchmarks of a ratio run in turn
// in one process (A B, B A, A B, ...), each run timed in CPU time of the calling thread (wall
// time only for a ratio whose work is across threads, which its line then says), and the ratio is
// the median of the per-pair ratios, printed with their spread (lowest to highest) and its goal.
// Since both sides of a pair meet the same machine and waiting for a core counts for neither, a
// busy machine moves the ratio far less than it moves either time.
//
// A goal is "at most": a ratio above its goal by more than its spread is a clear miss, and the
// program then exits 1 (as it does when a benchmark of a ratio does not run). Flags besides
// Google Benchmark's: --ratio_pairs=N (21 by default) and --ratios_only (skip the benchmarks
// that are no side of a ratio). Without --benchmark_min_time each run lasts about 0.1 s. Each
// benchmark of a ratio or limit first runs once untimed (a warm-up, not shown).

#include <benchmark/benchmark.h>

#include <initializer_list>

// One ratio: the measured benchmark over its baseline (full benchmark names, as the console
// shows them), the label, the goal and whether the work is across threads (wall time).
struct SRatio {
    const char* measured;
    const char* baseline;
    const char* label;
    double goal;
    bool wallTime = false;
};

// One measure that is no ratio of two benchmarks: a counter of a benchmark, or without one its CPU
// seconds per iteration, times `scale`; with `per`, divided by that counter of the same run (two
// sides measured together, in one run); the median over as many runs as a ratio has pairs, with a
// goal of at most `goal`. The limits of one benchmark are all taken from the same runs.
struct SLimit {
    const char* benchmark;
    const char* counter;
    const char* label;
    double goal;
    double scale = 1;
    const char* per = nullptr;
};

// Runs the ratios and limits by the rule above, then the other benchmarks the command line
// selects (all by default); the program's exit code: 1 on a clear miss or a benchmark that did
// not run.
int RunRatioBenchmarks(int argc, char** argv, std::initializer_list<SRatio> ratios,
                       std::initializer_list<SLimit> limits = {});

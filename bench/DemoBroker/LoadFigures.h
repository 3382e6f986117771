#pragma once
// What the demo broker's load benchmarks measure and print: the figures of a series of timed
// answers, a keep-alive round trip on a logged-in connection, and the summary line bench/run-all
// reads.

#include "BrokerClient.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

namespace loadbench {

using Clock = std::chrono::steady_clock;

struct Figures {
    double median = 0, fastest = 0, p99 = 0, slowest = 0;
    int failed = 0;
    size_t answered = 0;
};

// The figures of answer times in milliseconds; a negative time is a failed request.
inline Figures Summarize(const std::vector<double>& answers) {
    Figures figures;
    std::vector<double> times;
    for (const double ms : answers)
        ms < 0 ? void(++figures.failed) : times.push_back(ms);
    figures.answered = times.size();
    if (times.empty()) return figures;
    std::sort(times.begin(), times.end());
    figures.median = times[times.size() / 2];
    figures.fastest = times.front();
    figures.p99 = times[std::min(times.size() - 1, times.size() * 99 / 100)];
    figures.slowest = times.back();
    return figures;
}

// Runs one timed request (milliseconds; negative when it failed) count times, pause ms apart.
template <typename Request> Figures Measure(int count, int pause, Request request) {
    std::vector<double> times;
    for (int i = 0; i < count; ++i) {
        times.push_back(request());
        std::this_thread::sleep_for(std::chrono::milliseconds(pause));
    }
    return Summarize(times);
}

inline double MillisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

inline double KeepAlive(CBrokerClient& main) {
    const Clock::time_point start = Clock::now();
    const CBrokerReply reply = main.Call(2, "");
    const double ms = MillisecondsSince(start);
    return reply.ok && reply.header.errorCode == 0 ? ms : -1;
}

// The summary line of one measure (value against its goal, at most goal); met decides the word.
inline void PrintGoal(const char* measure, double value, const Figures& spread, const char* unit, double goal,
                      bool met) {
    std::printf("%s (%s): %.3g (spread %.3g to %.3g over %zu requests, wall time: across processes; goal: at "
                "most %g) %s\n",
                measure, unit, value, spread.fastest, spread.slowest, spread.answered, goal,
                met ? "met" : "MISSED");
}

} // namespace loadbench

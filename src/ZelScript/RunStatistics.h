#pragma once
// The run statistics of one engine: calls and time per script function, written once a minute
// (local time) to the day's diagnostic file when the main program has switched them on and the
// installation has a "diag" folder.

#include <chrono>
#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

class CRunStatistics {
public:
    using Clock = std::function<std::chrono::system_clock::time_point()>;

    // The wall clock of every engine (tests install their own; an empty one restores the system's).
    static void SetClock(Clock clock);
    static std::chrono::system_clock::time_point Now();
    // Switches the statistics on: the path of today's file, "<root>/diag/diag.YYYYMMDD".
    static const std::string& EnableDiagnostic();
    // Switched off again (tests).
    static void DisableDiagnostic();

    void Add(std::string_view function, std::chrono::nanoseconds elapsed);
    // After every call: when the local minute has changed since the last write and calls were
    // counted, writes the header and a line per function called, prefixed with the form code,
    // and starts counting afresh (also when nothing can be written).
    // The prefix is asked for only when a write is due.
    template <class Prefix> void MinuteStep(Prefix prefix) {
        int hour = 0;
        int minute = LocalMinute(Now(), hour);
        // Only the minute number counts, as designed: a call exactly an hour later writes nothing.
        if (minute == m_lastMinute || m_totalCalls == 0) return;
        m_lastMinute = minute;
        Write(prefix(), hour, minute);
    }

private:
    struct Counter {
        uint64_t elapsedNs = 0;
        uint64_t calls = 0;
    };
    struct NameHash {
        using is_transparent = void;
        size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
    };
    void Write(const std::string& prefix, int hour, int minute);
    // Minute (0-59) of local time, read from the clock only when it has left the cached minute.
    int LocalMinute(std::chrono::system_clock::time_point now, int& hour);

    uint64_t m_totalElapsedNs = 0;
    uint64_t m_totalCalls = 0;
    std::unordered_map<std::string, Counter, NameHash, std::equal_to<>> m_functions;
    // Outside 0-59, so that a new engine's first minute step writes at once.
    int m_lastMinute = -1;
    std::time_t m_cachedMinuteStart = -1;
    int m_cachedMinute = 0;
    int m_cachedHour = 0;
};

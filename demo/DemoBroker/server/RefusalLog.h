#pragma once
// The lines about refused or closed peers, at most one a second of each kind, so that a flood
// of connections does not grow the error output with it. The first line of a kind goes out at
// once as it is; those that come within a second of the last line of their kind are counted, and
// a second after that line one more stands for them: the kind and how many times it came since.
// Used on the event thread.

#include <chrono>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

class QTimer;

class CRefusalLog {
public:
    using Clock = std::chrono::steady_clock;
    using Writer = std::function<void(const std::string&)>;
    static constexpr std::chrono::seconds kInterval{1};

    // The process's: standard error, on the steady clock.
    static CRefusalLog& Shared();

    // write gets each line without its newline.
    CRefusalLog(Writer write, std::function<Clock::time_point()> now);
    ~CRefusalLog();
    CRefusalLog(const CRefusalLog&) = delete;
    CRefusalLog& operator=(const CRefusalLog&) = delete;

    // One peer refused or closed. The kind names what its lines count and is the text of a
    // summary line; a line without details is its own kind.
    void Write(const std::string& kind, const std::string& line);
    void Write(const std::string& line) { Write(line, line); }

private:
    struct Kind {
        std::optional<Clock::time_point> written; // its last line
        size_t count = 0;                         // since then
        std::string line;                         // the latest
    };
    void Emit(const std::string& name, Kind& kind, Clock::time_point now);
    // Writes the counts now due, and waits for those due later.
    void Flush();

    Writer m_write;
    std::function<Clock::time_point()> m_now;
    std::map<std::string, Kind> m_kinds;
    std::unique_ptr<QTimer> m_timer; // made when a count first waits
};

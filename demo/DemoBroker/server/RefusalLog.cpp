#include "RefusalLog.h"

#include <QCoreApplication>
#include <QTimer>

#include <algorithm>
#include <cstdio>

CRefusalLog& CRefusalLog::Shared() {
    // Never destroyed: servers write to it until the process ends, and its timer must not
    // outlive the application's event loop in a destructor.
    static CRefusalLog* const shared = new CRefusalLog(
        [](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); }, [] { return Clock::now(); });
    return *shared;
}

CRefusalLog::CRefusalLog(Writer write, std::function<Clock::time_point()> now)
    : m_write(std::move(write)), m_now(std::move(now)) {}

CRefusalLog::~CRefusalLog() = default;

void CRefusalLog::Write(const std::string& kind, const std::string& line) {
    Kind& entry = m_kinds[kind];
    ++entry.count;
    entry.line = line;
    const Clock::time_point now = m_now();
    if (!entry.written || now - *entry.written >= kInterval) return Emit(kind, entry, now);
    Flush();
}

void CRefusalLog::Emit(const std::string& name, Kind& kind, Clock::time_point now) {
    if (kind.count == 1)
        m_write(kind.line);
    else
        m_write(name + " (" + std::to_string(kind.count) + " times since the last such line)");
    kind.count = 0;
    kind.written = now;
}

void CRefusalLog::Flush() {
    const Clock::time_point now = m_now();
    std::optional<Clock::duration> wait;
    for (auto& [name, kind] : m_kinds) {
        if (kind.count == 0) continue;
        const Clock::duration left = *kind.written + kInterval - now;
        if (left <= Clock::duration::zero())
            Emit(name, kind, now);
        else
            wait = std::min(wait.value_or(left), left);
    }
    if (!wait || !QCoreApplication::instance()) return;
    if (!m_timer) {
        m_timer = std::make_unique<QTimer>();
        m_timer->setSingleShot(true);
        QObject::connect(m_timer.get(), &QTimer::timeout, [this] { Flush(); });
    }
    const auto ms = std::chrono::ceil<std::chrono::milliseconds>(*wait);
    if (!m_timer->isActive() || m_timer->remainingTimeAsDuration() > ms) m_timer->start(ms);
}

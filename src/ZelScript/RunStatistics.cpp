#include "RunStatistics.h"

#include "ZelCommon/EnvMgr.h"
#include "ZelCommon/UtilLib.h"
#include "ZelCommon/ZelPath.h"

#include <cinttypes>
#include <cstdio>
#include <filesystem>
#include <fstream>

namespace {
CRunStatistics::Clock& ClockFunction() {
    static CRunStatistics::Clock clock;
    return clock;
}

std::string& DiagnosticPath() {
    static std::string path;
    return path;
}

uint64_t AverageMicroseconds(uint64_t elapsedNs, uint64_t calls) {
    return calls == 0 ? 0 : elapsedNs / 1000 / calls;
}

std::string Format(const char* format, auto... values) {
    int size = std::snprintf(nullptr, 0, format, values...);
    std::string text(static_cast<size_t>(size > 0 ? size : 0), '\0');
    std::snprintf(text.data(), text.size() + 1, format, values...);
    return text;
}
} // namespace

void CRunStatistics::SetClock(Clock clock) {
    ClockFunction() = std::move(clock);
}

std::chrono::system_clock::time_point CRunStatistics::Now() {
    const Clock& clock = ClockFunction();
    return clock ? clock() : std::chrono::system_clock::now();
}

const std::string& CRunStatistics::EnableDiagnostic() {
    std::time_t now = std::chrono::system_clock::to_time_t(Now());
    std::tm local{};
    localtime_r(&now, &local);
    std::string root = std::filesystem::path(CEnvMgr::GetMainDir()).lexically_normal().string();
    if (!root.empty() && root.back() == '/') root.pop_back();
    DiagnosticPath() = root + "/diag/" +
                       Format("diag.%04d%02d%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
    return DiagnosticPath();
}

void CRunStatistics::DisableDiagnostic() {
    DiagnosticPath().clear();
}

void CRunStatistics::Add(std::string_view function, std::chrono::nanoseconds elapsed) {
    const auto ns = static_cast<uint64_t>(elapsed.count() > 0 ? elapsed.count() : 0);
    ++m_totalCalls;
    m_totalElapsedNs += ns;
    auto entry = m_functions.find(function);
    if (entry == m_functions.end()) entry = m_functions.emplace(std::string(function), Counter{}).first;
    ++entry->second.calls;
    entry->second.elapsedNs += ns;
}

int CRunStatistics::LocalMinute(std::chrono::system_clock::time_point now, int& hour) {
    std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    // Local minutes begin on whole UTC minutes wherever the offset is whole minutes.
    std::time_t minuteStart = seconds - ((seconds % 60) + 60) % 60;
    if (minuteStart != m_cachedMinuteStart) {
        std::tm local{};
        localtime_r(&seconds, &local);
        m_cachedMinuteStart = minuteStart;
        m_cachedMinute = local.tm_min;
        m_cachedHour = local.tm_hour;
    }
    hour = m_cachedHour;
    return m_cachedMinute;
}

void CRunStatistics::Write(const std::string& prefix, int hour, int minute) {
    std::string text = Format("%s.Time=%02d:%02d\n", prefix.c_str(), hour, minute);
    text += Format("%s.counter=%" PRIu64 "  elapsed=%" PRIu64 "\n", prefix.c_str(), m_totalCalls,
                   AverageMicroseconds(m_totalElapsedNs, m_totalCalls));
    m_totalCalls = 0;
    m_totalElapsedNs = 0;
    bool anyFunction = false;
    for (auto& [name, counter] : m_functions) {
        if (counter.calls == 0) continue;
        anyFunction = true;
        text += Format("%s.%s  counter=%" PRIu64 "  elapsed==%" PRIu64 "\n", prefix.c_str(), name.c_str(),
                       counter.calls, AverageMicroseconds(counter.elapsedNs, counter.calls));
        counter = Counter{};
    }
    const std::string& path = DiagnosticPath();
    if (!anyFunction || path.empty()) return;
    std::filesystem::path file = CZelPath::Resolve(path);
    // The folder is never created: statistics go only where someone made room for them.
    std::error_code error;
    if (!std::filesystem::is_directory(file.parent_path(), error)) return;
    std::ofstream out(file, std::ios::binary | std::ios::app);
    std::string utf8 = CUtilLib::ANSItoUTF8(text);
    out.write(utf8.data(), static_cast<std::streamsize>(utf8.size()));
}

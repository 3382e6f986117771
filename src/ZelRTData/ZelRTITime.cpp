// Time bars: clock arithmetic, the term grid, the bars of terms without records, and the
// trading session of the code that selects the grid's start and end.

#include "ZelRTI.h"

#include "IZelFormVar.h"
#include "ZelCode/CodeTable.h"

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int kDaySeconds = 86400;
// Without a session table entry or a market of its own, a code trades 08:45:00 to 13:45:00.
constexpr int kDefaultStart = 31500;
constexpr int kDefaultEnd = 49500;

int DecimalLength(long value) {
    char text[24];
    return std::snprintf(text, sizeof text, "%ld", value);
}

} // namespace

int CZelRTI::IsSpecialTime(int time) {
    return time == 999999 || time == 2100000 || time == 3100000 ? 1 : 0;
}

int CZelRTI::TimeToSeconds(int value, int flag) {
    const int length = DecimalLength(value);
    if (flag == 0 && length >= 7)
        return (value / 1000000) * 3600 + ((value % 1000000) / 10000) * 60 + (value % 10000) / 100;
    if (flag == 0 && length >= 5) return (value / 10000) * 3600 + ((value % 10000) / 100) * 60 + value % 100;
    // mmss to seconds, hhmm to minutes.
    return value - 40 * (value / 100);
}

int CZelRTI::SecondsToClock(long long seconds) {
    // Negative times wrap into the day before, like times past midnight into the next.
    const long long s = ((seconds % kDaySeconds) + kDaySeconds) % kDaySeconds;
    return static_cast<int>((s / 3600) * 10000 + (s / 60 % 60) * 100 + s % 60);
}

int CZelRTI::SetBaseTime(int hhmmss) {
    m_nStart = TimeToSeconds(hhmmss, 0);
    return m_nStart;
}

int CZelRTI::GetTermTime(int time, int k) {
    if (IsSpecialTime(time)) return time;
    const int seconds = TimeToSeconds(time, 0);
    const int term = TimeToSeconds(m_nTerm, 1);
    int grid = 0;
    if (seconds >= m_nStart) {
        grid = m_nStart;
        m_nLastBase = m_nStart;
    } else {
        grid = m_nLastBase;
        // Before the session start (past midnight): the grid goes on from the current bar.
        if (seconds < m_nLastBase && m_nLastBase == m_nStart) {
            if (IZelFormVar* bar = SlotWithRow(6)) {
                grid = TimeToSeconds(bar->GetLong(0), 0);
                m_nLastBase = grid;
            }
        }
    }
    if (seconds < grid) return SecondsToClock(grid);
    // Without a term there is no grid: a record's bar ends at its own time.
    if (term == 0) return SecondsToClock(seconds);
    int offset = seconds - grid;
    if (seconds == m_nEnd) offset -= 1;
    return SecondsToClock(grid + static_cast<long long>(term) * (offset / term + static_cast<long long>(k)));
}

int CZelRTI::IsNextTerm(int time) {
    if (m_nTerm < 0) return 0;
    IZelFormVar* bar = SlotWithRow(6);
    if (!bar) return 1;
    const int current = bar->GetLong(0);
    if (IsSpecialTime(time) || IsSpecialTime(current)) return 1;
    return GetTermTime(time, 1) != current ? 1 : 0;
}

IZelFormVar* CZelRTI::FindItemVar(std::vector<CZelRTRecord>& records, const std::string& name) {
    IZelFormVar* found = nullptr;
    for (CZelRTRecord& record : records)
        for (ZelRTItem& item : record.m_arrItem)
            if (item.m_strName == name) {
                if (!item.m_arrTarget.empty()) found = item.m_arrTarget.front();
                break;
            }
    return found;
}

void CZelRTI::UpdateTimeBar(std::vector<CZelRTRecord>& records) {
    if (!m_pTimeVar) m_pTimeVar = FindItemVar(records, m_strTime);
    if (!m_pTimeVar) return;
    const int time = m_pTimeVar->GetLong(0);

    if (!m_pCodeVar) {
        // Each layout record's find brings its code's sessions, the last one staying.
        for (CZelRTRecord& record : records)
            for (ZelRTItem& item : record.m_arrItem)
                if (item.m_strName == m_strKey) {
                    if (!item.m_arrTarget.empty()) {
                        m_pCodeVar = item.m_arrTarget.front();
                        m_strCode = m_pCodeVar->GetStrPtr(0);
                        LoadSessionTimes(m_strCode);
                    }
                    break;
                }
    } else if (const char* code = m_pCodeVar->GetStrPtr(0); m_strCode != code) {
        m_strCode = code;
        LoadSessionTimes(m_strCode);
    }

    SelectSession(time);
    IZelFormVar* bar = SlotWithRow(6);
    if (bar && bar->GetLong(0) == 999999) return;
    if (IsNextTerm(time) == 0) {
        UpdateBar(records);
        return;
    }
    if (!IsSpecialTime(time)) FillGap(time);
    NewBar(records);
}

void CZelRTI::FillGap(int time) {
    IZelFormVar* bar = SlotWithRow(6);
    if (!bar) return;
    int barTime = bar->GetLong(0);
    const int barSeconds = TimeToSeconds(barTime, 0);
    const int start = m_nStart;
    const int end = m_nEnd;
    const bool outside = start < end ? barSeconds < start || barSeconds > end
                                     : start > end && end < barSeconds && barSeconds < start;
    if (outside) barTime = SecondsToClock(start);

    const int term = TimeToSeconds(m_nTerm, 1);
    if (term <= 0) return;
    // No gap spans more than a day of terms.
    const int most = kDaySeconds / term + 1;
    const int target = GetTermTime(time, 1);
    int grid = GetTermTime(barTime, 1);
    if (target == grid) return;

    int count = 0;
    if (start > end && barSeconds > start && TimeToSeconds(target, 0) <= end) {
        // The current bar is in the evening and the record after midnight: the terms up to
        // midnight first, then the grid goes on from the first point past it.
        const long long gridSeconds = TimeToSeconds(grid, 0);
        if (gridSeconds >= barSeconds) {
            const long long steps = (kDaySeconds - gridSeconds + term - 1) / term;
            count = static_cast<int>(steps < most ? steps : most);
            grid = SecondsToClock(gridSeconds + steps * term);
        }
    }
    int previous = 0;
    while (target > grid && count < most) {
        const int next = GetTermTime(grid, 1);
        if (next == previous) break;
        previous = next;
        ++count;
        grid = next;
    }
    if (count > 0) InsertEmptyBars(count, barTime);
}

void CZelRTI::InsertEmptyBars(int count, int barTime) {
    IZelFormVar* close = SlotWithRow(3);
    if (!close) return;
    const int32_t price = close->GetLong(0);
    IZelFormVar* time = Slot(6);
    for (int j = 1; j <= count; ++j) {
        for (size_t slot : {3, 1, 2, 0})
            if (IZelFormVar* variable = Slot(slot)) variable->InsertLong(price, 0);
        for (size_t slot : {4, 8})
            if (IZelFormVar* variable = Slot(slot)) variable->InsertLong(0, 0);
        if (time) time->InsertLong(GetTermTime(barTime, j), 0);
    }
}

void CZelRTI::LoadSessionTimes(const std::string& code) {
    m_arrSessionStart.clear();
    m_arrSessionEnd.clear();
    m_sessionSeconds.clear();
    if (m_strMarket.empty()) {
        const std::string market = CCodeTable::GetMarketType(code);
        if (!market.empty())
            m_strMarket =
                std::string(1, static_cast<char>(std::toupper(static_cast<unsigned char>(market[0]))));
    }
    std::string product = code.substr(0, 3);
    if (code.compare(0, 2, "MX") == 0)
        product = "MXF";
    else if (code.compare(0, 2, "TX") == 0)
        product = "TXO";
    char key[32];
    std::snprintf(key, sizeof key, "TFE:%-6s", product.c_str());
    auto list = [&key](const char* field, std::vector<std::string>& out) {
        std::string text = CCodeTable::GetCodeData("session", key, field);
        if (text.empty()) text = CCodeTable::GetCodeData("session", "TFE:ALL   ", field);
        CCodeTable::StrSplit(out, text, ",");
    };
    list("SessionSTimeList", m_arrSessionStart);
    list("SessionETimeList", m_arrSessionEnd);
    for (size_t i = 0; i < m_arrSessionStart.size() && i < m_arrSessionEnd.size(); ++i)
        m_sessionSeconds.emplace_back(TimeToSeconds(std::atoi(m_arrSessionStart[i].c_str()), 0),
                                      TimeToSeconds(std::atoi(m_arrSessionEnd[i].c_str()), 0));
}

void CZelRTI::SelectSession(int time) {
    if (m_strMarket == "S" || m_strMarket == "I" || m_strMarket == "M") return;
    if (m_strMarket == "E") {
        m_nEnd = 54000;
        return;
    }
    if (m_arrSessionStart.empty()) {
        m_nStart = kDefaultStart;
        m_nEnd = kDefaultEnd;
        return;
    }
    if (m_sessionSeconds.empty()) return;
    // The last session that has begun; before every start, the last one of the lists (an
    // evening session that runs past midnight).
    const int seconds = TimeToSeconds(time, 0);
    std::pair<int, int> chosen = m_sessionSeconds.back();
    for (const auto& session : m_sessionSeconds)
        if (session.first <= seconds) chosen = session;
    m_nStart = chosen.first;
    m_nEnd = chosen.second;
}

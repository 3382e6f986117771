#include "AccColumns.h"

#include <algorithm>
#include <iterator>

void ZelAccColumns::InsertAt(size_t index, SAccEntry entry) {
    m_arrEntry.insert(m_arrEntry.begin() + static_cast<std::ptrdiff_t>(std::min(index, m_arrEntry.size())),
                      std::move(entry));
}

void ZelAccColumns::RemoveAt(size_t index) {
    if (index < m_arrEntry.size()) m_arrEntry.erase(m_arrEntry.begin() + static_cast<std::ptrdiff_t>(index));
}

int ZelAccColumns::FindCode(const std::string& code) const {
    for (size_t i = 0; i < m_arrEntry.size(); ++i)
        if (m_arrEntry[i].code == code) return static_cast<int>(i);
    return -1;
}

void ZelAccColumns::MoveCodeToTop(const std::string& code) {
    std::vector<SAccEntry> moved, rest;
    for (SAccEntry& entry : m_arrEntry)
        (entry.code == code ? moved : rest).push_back(std::move(entry));
    if (moved.empty()) {
        m_arrEntry = std::move(rest);
        return;
    }
    std::reverse(moved.begin(), moved.end());
    moved.insert(moved.end(), std::make_move_iterator(rest.begin()), std::make_move_iterator(rest.end()));
    m_arrEntry = std::move(moved);
}

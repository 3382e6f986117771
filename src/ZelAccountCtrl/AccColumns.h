#pragma once
// ZelAccColumns: the entries of an account combo's lists. An entry is an account or a group entry
// (a group a selection placed into an account list); its nine columns are held as one record.

#include <QString>

#include <string>
#include <vector>

struct SAccEntry {
    std::string code;      // account code; " " for a group entry
    std::string label;     // account label; " " for a group entry
    std::string groupFlag; // "0" account, "1" group entry
    std::string group;     // the account's group, or the group entry's name
    std::string tse, otc, credit;
    std::string market;  // market letter; " " for a group entry
    std::string subCode; // futures sub-account code, laid out like an account code
    // The label as the drop-down shows it, converted once when the cache is built: every combo
    // fills its list from it.
    QString shown;
};

class ZelAccColumns {
public:
    size_t GetSize() const { return m_arrEntry.size(); }
    bool IsEmpty() const { return m_arrEntry.empty(); }
    const SAccEntry& operator[](size_t index) const { return m_arrEntry[index]; }
    SAccEntry& operator[](size_t index) { return m_arrEntry[index]; }
    void Add(SAccEntry entry) { m_arrEntry.push_back(std::move(entry)); }
    void InsertAt(size_t index, SAccEntry entry);
    void RemoveAt(size_t index);
    void RemoveAll() { m_arrEntry.clear(); }
    // The index of the first entry of that code, -1 when there is none.
    int FindCode(const std::string& code) const;
    // Moves every entry of that code to the front, walking from the first entry to the last (so
    // the last one moved ends first).
    void MoveCodeToTop(const std::string& code);
    std::vector<SAccEntry>& Entries() { return m_arrEntry; }
    const std::vector<SAccEntry>& Entries() const { return m_arrEntry; }

private:
    std::vector<SAccEntry> m_arrEntry;
};

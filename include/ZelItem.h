#pragma once
// One item of a request record, and the form-variable groups of a form that hold items.

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class IZelFormVar;

struct ZelItem {
    int m_nType = 0;                   // data type 1..8 (+10 for a constant, 1000 for a skip)
    int m_nLen = 0;                    // field width in bytes
    std::string m_strName;             // the form variable the item is bound to
    IZelFormVar* m_pFormVar = nullptr; // bound in a form's copy; null in the definitions
    std::string m_strValue;            // a constant's text
};

// A group: variable name to item (byte order of names).
using CFormVarGroup = std::map<std::string, ZelItem*>;

// The groups of a form by name, kept in the order they were created so that a plain variable
// name resolves to the same group on every run.
class CFormVarGroups {
public:
    CFormVarGroup* Find(const std::string& name) const {
        for (const auto& [key, group] : m_groups)
            if (key == name) return group.get();
        return nullptr;
    }
    // The group of that name, created at the end when it is new.
    CFormVarGroup& Get(const std::string& name) {
        if (CFormVarGroup* group = Find(name)) return *group;
        m_groups.emplace_back(name, std::make_unique<CFormVarGroup>());
        return *m_groups.back().second;
    }
    const std::vector<std::pair<std::string, std::unique_ptr<CFormVarGroup>>>& Groups() const {
        return m_groups;
    }
    // Removes the group of that name, when there is one.
    void Erase(const std::string& name) {
        for (auto it = m_groups.begin(); it != m_groups.end(); ++it)
            if (it->first == name) {
                m_groups.erase(it);
                return;
            }
    }
    void Clear() { m_groups.clear(); }

private:
    std::vector<std::pair<std::string, std::unique_ptr<CFormVarGroup>>> m_groups;
};

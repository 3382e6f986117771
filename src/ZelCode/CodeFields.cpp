#include "ZelCode/CodeFields.h"

#include <deque>
#include <functional>
#include <unordered_map>

namespace {

struct TextHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

// Field names of every code table of the process. Names are never forgotten: a process knows a
// few dozen of them, and ids stay valid across unloads.
struct FieldNames {
    std::unordered_map<std::string, CCodeFields::FieldId, TextHash, std::equal_to<>> ids;
    std::deque<std::string> names;
};

FieldNames& Names() {
    static FieldNames names;
    return names;
}

}  // namespace

CCodeFields::FieldId CCodeFields::Intern(std::string_view name) {
    FieldNames& n = Names();
    auto it = n.ids.find(name);
    if (it != n.ids.end())
        return it->second;
    auto id = static_cast<FieldId>(n.names.size());
    n.names.emplace_back(name);
    n.ids.emplace(n.names.back(), id);
    return id;
}

bool CCodeFields::FindId(std::string_view name, FieldId& id) {
    const FieldNames& n = Names();
    auto it = n.ids.find(name);
    if (it == n.ids.end())
        return false;
    id = it->second;
    return true;
}

const std::string& CCodeFields::FieldName(FieldId id) { return Names().names.at(id); }

const std::string* CCodeFields::Find(FieldId id) const {
    for (const auto& [fieldId, value] : m_fields)
        if (fieldId == id)
            return &value;
    return nullptr;
}

const std::string* CCodeFields::Find(std::string_view name) const {
    FieldId id;
    return FindId(name, id) ? Find(id) : nullptr;
}

bool CCodeFields::Lookup(std::string_view name, std::string& value) const {
    const std::string* found = Find(name);
    if (found)
        value = *found;
    return found != nullptr;
}

std::string CCodeFields::Get(std::string_view name) const {
    const std::string* found = Find(name);
    return found ? *found : std::string();
}

void CCodeFields::Set(FieldId id, std::string_view value) {
    for (auto& [fieldId, stored] : m_fields)
        if (fieldId == id) {
            stored.assign(value);
            return;
        }
    m_fields.emplace_back(id, std::string(value));
}

void CCodeFields::Set(std::string_view name, std::string_view value) { Set(Intern(name), value); }

bool CCodeFields::Remove(std::string_view name) {
    FieldId id;
    if (!FindId(name, id))
        return false;
    for (auto it = m_fields.begin(); it != m_fields.end(); ++it)
        if (it->first == id) {
            m_fields.erase(it);
            return true;
        }
    return false;
}

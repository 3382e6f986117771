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

const CCodeFields::Slot* CCodeFields::SlotOf(FieldId id) const {
    for (const Slot& slot : m_slots)
        if (slot.id == id)
            return &slot;
    return nullptr;
}

std::optional<std::string_view> CCodeFields::Find(FieldId id) const {
    const Slot* slot = SlotOf(id);
    if (!slot)
        return std::nullopt;
    return std::string_view(m_values).substr(slot->offset, slot->size);
}

std::optional<std::string_view> CCodeFields::Find(std::string_view name) const {
    FieldId id;
    return FindId(name, id) ? Find(id) : std::nullopt;
}

bool CCodeFields::Lookup(std::string_view name, std::string& value) const {
    std::optional<std::string_view> found = Find(name);
    if (found)
        value.assign(*found);
    return found.has_value();
}

std::string CCodeFields::Get(std::string_view name) const { return std::string(Find(name).value_or("")); }

void CCodeFields::Reserve(size_t fields, size_t bytes) {
    m_slots.reserve(fields);
    m_values.reserve(bytes);
}

void CCodeFields::Rebuild(FieldId id, const std::string_view* value) {
    std::string values;
    values.reserve(m_values.size() + (value ? value->size() : 0));
    std::vector<Slot> slots;
    slots.reserve(m_slots.size());
    for (const Slot& slot : m_slots) {
        std::string_view text = std::string_view(m_values).substr(slot.offset, slot.size);
        if (slot.id == id) {
            if (!value)
                continue;
            text = *value;
        }
        slots.push_back({slot.id, static_cast<uint32_t>(values.size()), static_cast<uint32_t>(text.size())});
        values.append(text);
    }
    m_slots = std::move(slots);
    m_values = std::move(values);
}

void CCodeFields::Set(FieldId id, std::string_view value) {
    for (Slot& slot : m_slots)
        if (slot.id == id) {
            // Fixed-width values keep their length when a refresh rewrites them.
            if (slot.size == value.size())
                m_values.replace(slot.offset, slot.size, value);
            else
                Rebuild(id, &value);
            return;
        }
    m_slots.push_back({id, static_cast<uint32_t>(m_values.size()), static_cast<uint32_t>(value.size())});
    m_values.append(value);
}

void CCodeFields::Set(std::string_view name, std::string_view value) { Set(Intern(name), value); }

bool CCodeFields::Remove(std::string_view name) {
    FieldId id;
    if (!FindId(name, id) || !SlotOf(id))
        return false;
    Rebuild(id, nullptr);
    return true;
}

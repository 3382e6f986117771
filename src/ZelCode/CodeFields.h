#pragma once
// The fields of one code: field name to value, both engine text (Big5), in the order in which
// they were first set. A code carries about ten short fields and a table holds tens of
// thousands of codes, so the values sit back to back in one buffer with a small index of
// (field, offset, size) beside it: two allocations per code and few cache lines per lookup.
// Field names are kept once per process and referred to by a small number.

#include "ZelCode/ZelCodeApi.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class ZEL_CODE_API CCodeFields {
public:
    using FieldId = uint32_t;

    // The value of a field, or nothing when the code has no such field. The view is valid
    // until the code's fields change.
    std::optional<std::string_view> Find(std::string_view name) const;
    std::optional<std::string_view> Find(FieldId id) const;
    bool Has(std::string_view name) const { return Find(name).has_value(); }
    // True with the value when the field is there; value is left alone otherwise.
    bool Lookup(std::string_view name, std::string& value) const;
    // The value, or an empty text when the field is missing.
    std::string Get(std::string_view name) const;
    void Set(std::string_view name, std::string_view value);
    void Set(FieldId id, std::string_view value);
    bool Remove(std::string_view name);
    // Room for that many fields and value bytes, so that a load does not grow the buffers.
    void Reserve(size_t fields, size_t bytes);

    size_t GetCount() const { return m_slots.size(); }
    bool IsEmpty() const { return m_slots.empty(); }
    // Calls f(name, value) for every field in order.
    template <class F>
    void ForEach(F&& f) const {
        for (const Slot& slot : m_slots)
            f(FieldName(slot.id), std::string_view(m_values).substr(slot.offset, slot.size));
    }

    // The number of a field name, made on first use.
    static FieldId Intern(std::string_view name);
    // The number of a field name that is already known; false when none has it.
    static bool FindId(std::string_view name, FieldId& id);
    static const std::string& FieldName(FieldId id);

private:
    struct Slot {
        FieldId id;
        uint32_t offset;
        uint32_t size;
    };
    const Slot* SlotOf(FieldId id) const;
    // Lays the values out again with one value replaced (or removed when value is null).
    void Rebuild(FieldId id, const std::string_view* value);

    std::vector<Slot> m_slots;
    std::string m_values;
};

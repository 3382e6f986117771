#pragma once
// The fields of one code: field name to value, both engine text (Big5), in the order in which
// they were first set. A code carries about ten fields, so a short vector searched in order is
// both faster and far smaller than a hash map per code; field names are kept once per process
// and referred to by a small number.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class CCodeFields {
public:
    using FieldId = uint32_t;

    // The value of a field, or null when the code has no such field.
    const std::string* Find(std::string_view name) const;
    const std::string* Find(FieldId id) const;
    // True with the value when the field is there; value is left alone otherwise.
    bool Lookup(std::string_view name, std::string& value) const;
    // The value, or an empty text when the field is missing.
    std::string Get(std::string_view name) const;
    void Set(std::string_view name, std::string_view value);
    void Set(FieldId id, std::string_view value);
    bool Remove(std::string_view name);

    size_t GetCount() const { return m_fields.size(); }
    bool IsEmpty() const { return m_fields.empty(); }
    // Calls f(name, value) for every field in order.
    template <class F>
    void ForEach(F&& f) const {
        for (const auto& [id, value] : m_fields)
            f(FieldName(id), value);
    }

    // The number of a field name, made on first use.
    static FieldId Intern(std::string_view name);
    // The number of a field name that is already known; false when none has it.
    static bool FindId(std::string_view name, FieldId& id);
    static const std::string& FieldName(FieldId id);

private:
    std::vector<std::pair<FieldId, std::string>> m_fields;
};

#pragma once
// One market of the code table: code to field map. Lookups are hash lookups; walks visit the
// codes in the order in which they were added (the order of the code file), so every query that
// takes "the first" code gives the same answer on every run. Field maps are allocated one per
// code and keep their address until their code is removed or the market is dropped.

#include "ZelCode/CodeFields.h"
#include "ZelCode/ZelCodeApi.h"

#include <cstddef>
#include <functional>
#include <iterator>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

class ZEL_CODE_API CCodeMarket {
    struct TextHash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    using Map = std::unordered_map<std::string, CCodeFields, TextHash, std::equal_to<>>;

public:
    using Entry = Map::value_type;  // pair<const std::string code, CCodeFields fields>

    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = Entry;
        using difference_type = std::ptrdiff_t;
        using pointer = const Entry*;
        using reference = const Entry&;
        const_iterator() = default;
        explicit const_iterator(std::vector<Entry*>::const_iterator it) : m_it(it) {}
        reference operator*() const { return **m_it; }
        pointer operator->() const { return *m_it; }
        const_iterator& operator++() {
            ++m_it;
            return *this;
        }
        const_iterator operator++(int) {
            const_iterator old = *this;
            ++m_it;
            return old;
        }
        bool operator==(const const_iterator& other) const = default;

    private:
        std::vector<Entry*>::const_iterator m_it;
    };

    CCodeMarket() = default;
    CCodeMarket(const CCodeMarket&) = delete;
    CCodeMarket& operator=(const CCodeMarket&) = delete;

    const CCodeFields* Find(std::string_view code) const;
    CCodeFields* Find(std::string_view code);
    // The field map of the code, created empty (at the end of the order) when it is missing.
    CCodeFields& Add(std::string_view code);
    // Removes every code for which pred(entry) is true; the others keep their order and address.
    template <class Pred>
    size_t RemoveIf(Pred pred) {
        size_t kept = 0, removed = 0;
        for (Entry* entry : m_order) {
            if (pred(static_cast<const Entry&>(*entry))) {
                m_codes.erase(m_codes.find(entry->first));
                ++removed;
            } else {
                m_order[kept++] = entry;
            }
        }
        m_order.resize(kept);
        return removed;
    }
    // Calls f(code, fields) with writable fields for every code in order.
    template <class F>
    void ForEachMutable(F&& f) {
        for (Entry* entry : m_order)
            f(entry->first, entry->second);
    }

    void Reserve(size_t codes);
    size_t GetCount() const { return m_order.size(); }
    bool IsEmpty() const { return m_order.empty(); }
    const_iterator begin() const { return const_iterator(m_order.cbegin()); }
    const_iterator end() const { return const_iterator(m_order.cend()); }

private:
    Map m_codes;
    std::vector<Entry*> m_order;
};

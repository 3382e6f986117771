#pragma once
// The element array behind the typed form variables: the store, insert, size and remove rules
// that every kind shares. Element type T is the class's own type; a store of that type that
// does not change the element leaves the changed flag alone.

#include "ZelFormVar.h"

#include <stdexcept>
#include <utility>
#include <vector>

template <class T> class CFormVarArray : public CZelFormVar {
public:
    int GetSize() override { return static_cast<int>(m_values.size()); }
    void SetSize(int size) override {
        CheckIndex(size);
        if (!HasStorage()) return;
        m_values.resize(static_cast<size_t>(size));
        if (SizeSetsChange()) SetChange();
    }
    void RemoveAt(int index) override {
        CheckIndex(index);
        if (!HasStorage()) return;
        if (!InRange(index)) throw std::invalid_argument("form variable index past the end");
        m_values.erase(m_values.begin() + index);
        SetChange();
    }
    void RemoveAll() override {
        if (!HasStorage()) return;
        std::vector<T>().swap(m_values);
        SetChange();
    }

protected:
    // The double class keeps its flag on SetSize.
    virtual bool SizeSetsChange() const { return true; }

    bool InRange(int index) const { return static_cast<size_t>(index) < m_values.size(); }
    // The element at a valid index, or null past the end (and without storage).
    const T* At(int index) {
        CheckIndex(index);
        return HasStorage() && InRange(index) ? &m_values[static_cast<size_t>(index)] : nullptr;
    }
    // sameType: the value came in as the class's own type, so an equal element stays untouched.
    // Taken by reference: a text equal to the element is compared, never copied, and a changed
    // one is assigned into the element's own buffer.
    template <class V> void Store(V&& value, int index, bool sameType) {
        CheckIndex(index);
        if (!HasStorage()) return;
        if (!InRange(index)) {
            m_values.resize(static_cast<size_t>(index) + 1);
        } else if (sameType && m_values[static_cast<size_t>(index)] == value) {
            return;
        }
        m_values[static_cast<size_t>(index)] = std::forward<V>(value);
        SetChange();
    }
    void Insert(T value, int index) {
        CheckIndex(index);
        if (!HasStorage()) return;
        if (!InRange(index)) return Store(std::move(value), index, false);
        m_values.insert(m_values.begin() + index, std::move(value));
        SetChange();
    }
    void ReleaseValues() override { std::vector<T>().swap(m_values); }

    std::vector<T> m_values;
};

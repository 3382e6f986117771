#pragma once
// Callbacks that hear of the market's changes, each under the id it was added with. Callbacks
// run on the thread that made the change, one dispatch at a time; a callback may remove itself
// or others, and once Remove returns the removed callback is not running and will not run.

#include <QString>

#include <functional>
#include <map>
#include <mutex>
#include <vector>

template <typename T> class CSubscribers {
public:
    using Callback = std::function<void(const T&)>;
    // A callback hears only what is dispatched under its key.
    int Add(QString key, Callback callback) {
        std::lock_guard lock(m_mutex);
        m_callbacks.emplace(++m_lastId, SEntry{std::move(key), std::move(callback)});
        return m_lastId;
    }
    void Remove(int id) {
        std::lock_guard lock(m_mutex);
        m_callbacks.erase(id);
    }
    bool IsEmpty() const {
        std::lock_guard lock(m_mutex);
        return m_callbacks.empty();
    }
    void Dispatch(const QString& key, const T& value) {
        std::lock_guard lock(m_mutex);
        std::vector<int> ids;
        for (const auto& [id, entry] : m_callbacks)
            ids.push_back(id);
        for (const int id : ids) {
            const auto it = m_callbacks.find(id);
            if (it == m_callbacks.end() || it->second.key != key) continue;
            const Callback callback = it->second.callback;
            callback(value);
        }
    }

private:
    struct SEntry {
        QString key;
        Callback callback;
    };
    mutable std::recursive_mutex m_mutex;
    std::map<int, SEntry> m_callbacks;
    int m_lastId = 0;
};

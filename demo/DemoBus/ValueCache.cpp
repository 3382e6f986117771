/*
 * Keeps one entry per snapshot topic in a map, beside a list that orders the same topics by their
 * last update. Store changes both under the mutex, Lookup copies entries out under it, and ToMsg
 * works on such a copy without the lock. Each slot holds an iterator to its topic's node in the
 * list, so map and list must change together.
 */
#include "ValueCache.h"

#include "msgbus/BusTopic.h"

namespace {

std::vector<std::string> Levels(const std::string& topic) {
    std::vector<std::string> levels;
    size_t start = 0;
    for (;;) {
        const size_t slash = topic.find('/', start);
        // At the last level slash is npos, and npos - start still covers the whole rest of the
        // topic.
        levels.push_back(topic.substr(start, slash - start));
        if (slash == std::string::npos) return levels;
        start = slash + 1;
    }
}

bool Matches(const std::vector<std::string>& pattern, const std::vector<std::string>& levels) {
    for (size_t i = 0; i < pattern.size(); ++i) {
        // ">" needs at least one level to stand for: "SNP/>" matches "SNP/a" but not "SNP".
        if (pattern[i] == ">" && i + 1 == pattern.size()) return levels.size() > i;
        if (i >= levels.size() || (pattern[i] != "*" && pattern[i] != levels[i])) return false;
    }
    return pattern.size() == levels.size();
}

} // namespace

bool CValueCache::IsCachedTopic(const std::string& topic) {
    return topic.rfind("SNP/", 0) == 0 || topic.rfind("SNA/", 0) == 0;
}

// A topic with wildcards is refused, as Lookup would read it as a pattern. A message without a
// binary attachment is kept with empty bytes.
bool CValueCache::Store(const CBusMsg& msg) {
    std::string topic;
    if (msg.GetDestination(topic) != kBusOk || !IsCachedTopic(topic) || CBusTopic::HasWildcard(topic))
        return false;
    Entry entry{topic, msg.AttachmentKind(), {}};
    const void* data = nullptr;
    size_t length = 0;
    if (msg.GetBinaryAttachmentPtr(data, length) == kBusOk)
        entry.bytes.assign(static_cast<const char*>(data), length);

    std::lock_guard lock(m_mutex);
    auto found = m_entries.find(topic);
    if (found != m_entries.end()) {
        found->second.entry = std::move(entry);
        // splice moves the node without invalidating iterators, so the slot's age stays good.
        m_ages.splice(m_ages.end(), m_ages, found->second.age);
        return true;
    }
    // Only a new topic can push out another; an update has returned above.
    if (m_entries.size() >= m_maxTopics && !m_ages.empty()) {
        m_entries.erase(m_ages.front());
        m_ages.pop_front();
    }
    m_ages.push_back(topic);
    m_entries.emplace(topic, Slot{std::move(entry), std::prev(m_ages.end())});
    return true;
}

std::vector<CValueCache::Entry> CValueCache::Lookup(const std::string& topic) const {
    std::vector<Entry> found;
    std::lock_guard lock(m_mutex);
    if (!CBusTopic::HasWildcard(topic)) {
        if (auto it = m_entries.find(topic); it != m_entries.end()) found.push_back(it->second.entry);
        return found;
    }
    const std::vector<std::string> pattern = Levels(topic);
    for (const auto& [cached, slot] : m_entries)
        if (Matches(pattern, Levels(cached))) found.push_back(slot.entry);
    return found;
}

BusMsgPtr CValueCache::ToMsg(const Entry& entry) {
    BusMsgPtr msg(CBusMsg::Alloc());
    if (!msg || msg->SetDestination(entry.topic) != kBusOk) return nullptr;
    CBusContainer map;
    switch (entry.kind) {
    case CBusMsg::Attachment::Text:
        msg->SetBinaryAttachmentString(entry.bytes);
        break;
    case CBusMsg::Attachment::Map:
        if (CBusContainer::Open(map, entry.bytes) != kBusOk ||
            msg->SetBinaryAttachmentContainer(map) != kBusOk)
            return nullptr;
        break;
    case CBusMsg::Attachment::Binary:
        msg->SetBinaryAttachment(entry.bytes.data(), entry.bytes.size());
        break;
    case CBusMsg::Attachment::None:
        break;
    }
    return msg;
}

#pragma once
// The last-value cache: the newest message of every snapshot topic ("SNP/", "SNA/") seen on the
// bus, kept for clients that subscribe later. The count of topics is bounded; the topic updated
// longest ago goes first.

#include "msgbus/BusMsg.h"

#include <list>
#include <map>
#include <mutex>
#include <string>
#include <vector>

class CValueCache {
public:
    struct Entry {
        std::string topic;
        CBusMsg::Attachment kind = CBusMsg::Attachment::None;
        std::string bytes;
    };

    explicit CValueCache(size_t maxTopics = 20000) : m_maxTopics(maxTopics) {}

    static bool IsCachedTopic(const std::string& topic);
    // Keeps a copy of the message when its topic is cached; false otherwise.
    bool Store(const CBusMsg& msg);
    // The entries of the topic, which may hold the wildcard levels "*" (one level) and ">" (the
    // rest, as the last level), in topic order; empty when none matches.
    std::vector<Entry> Lookup(const std::string& topic) const;
    // The entry as a message to send, with its topic as destination.
    static BusMsgPtr ToMsg(const Entry& entry);

private:
    struct Slot {
        Entry entry;
        std::list<std::string>::iterator age;
    };

    const size_t m_maxTopics;
    mutable std::mutex m_mutex;
    std::map<std::string, Slot> m_entries;
    std::list<std::string> m_ages; // topics, least recently updated first
};

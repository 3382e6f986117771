#pragma once
// The conversation tables of the DDE server, keyed by topic key (DdeTopic.h): one per loaded
// plug-in, shared by the conversation handler and the manager that fills the query copies. Both
// are looked up at quote rate, so they take a key without a copy of it.

#include "TRQuery.h"

#include <map>
#include <memory>
#include <set>
#include <string>

struct CAdviseEntry {
    std::map<std::string, int> items;  // item name (exact) -> live hot links on it
    std::set<std::string> topics;      // the whole topics that opened them (groups may differ)
};

class CZelDDEState {
public:
    // From the first advise start on a topic until its last advise stop.
    std::map<std::string, CAdviseEntry, std::less<>> m_mapAdvise;
    // The topic's own copy of its query, holding the current values.
    std::map<std::string, std::unique_ptr<CTRQuery>, std::less<>> m_mapTopicQuery;
};

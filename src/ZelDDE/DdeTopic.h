#pragma once
// A DDE topic "GROUP<NOME>CODE" in its parts. The key (from the first "<" on, unchanged) names
// the topic's entries in the conversation tables, so topics differing only in GROUP share them.

#include <string>

struct CDdeTopic {
    std::string group;  // before the first "<"
    std::string nome;   // between the first "<" and the first ">", trailing blanks removed
    std::string code;   // after the first ">", trailing blanks removed
    std::string key;    // from the first "<" to the end; the whole topic without "<"

    static CDdeTopic Split(const std::string& topic);
};

// The text without its trailing blanks.
std::string TrimRight(std::string text);

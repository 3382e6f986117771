#pragma once
// The order insurance conditions of one account, as its condition file lists them: for each known
// condition name the set of its values. The domestic buttons know 25 base names and their "OTC"
// forms, which the include-sell lists lack; the overseas button knows 18 of them (no sell lists,
// no buy, sell and cash-sell totals), each also with "OTC". A known name always has a set
// (empty = the condition is absent); any other name never has one.

#include <map>
#include <set>
#include <string>

class COrdCondMap {
public:
    enum class ENames { Domestic, Overseas };

    explicit COrdCondMap(ENames names = ENames::Domestic);

    // False, and nothing kept, for a name that is not known.
    bool Add(const std::string& name, const std::string& value);
    // Empties every set and forgets a fault.
    void Clear();
    // The values of a known name; null for any other.
    const std::set<std::string>* Find(const std::string& name) const;
    // One value of a single-value condition; empty when absent.
    std::string Value(const std::string& name) const;

    // Set when the account's file exists but cannot be used: the account may not order until
    // the file is read again and is sound. The text names the file.
    const std::string& GetFault() const { return m_strFault; }
    void SetFault(const std::string& fault) { m_strFault = fault; }

private:
    std::map<std::string, std::set<std::string>> m_mapCond;
    std::string m_strFault;
};

#pragma once
// The table behind CCodeTable's static functions, shared by its loading, query and combo
// files. Markets are found by hash and walked in the order they were first loaded.

#include "ZelCode/CodeMarket.h"

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace zel::code {

class MarketTable {
public:
    CCodeMarket* Find(std::string_view name) const;
    // A new empty market under the name; a market of that name is dropped but keeps its place.
    CCodeMarket* Replace(const std::string& name);
    void Clear();
    // Counts the changes of the markets: replaced, refreshed or cleared.
    void Touch() { ++m_generation; }
    unsigned Generation() const { return m_generation; }
    template <class F>
    void ForEach(F&& f) const {
        for (const std::string& name : m_order)
            f(name, *m_markets.find(name)->second);
    }

private:
    struct TextHash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    std::unordered_map<std::string, std::unique_ptr<CCodeMarket>, TextHash, std::equal_to<>> m_markets;
    std::vector<std::string> m_order;
    unsigned m_generation = 0;
};

MarketTable& Table();

// How a description is loaded: the overseas markets load quietly after their first attempt
// and never replace a market that is already loaded, so that field maps handed out earlier
// stay valid.
struct LoadOptions {
    bool messages = true;
    bool keepLoaded = false;
};

void LoadDescription(const std::string& fileName, const std::string& filter, const LoadOptions& options);

// C atol rules: optional blanks and sign, then leading digits; 0 when there are none.
long AtoL(std::string_view text);

}  // namespace zel::code

// How a futures button builds its contract menu: products grouped and ranked by the sort file,
// contracts ordered plain before spreads by expiry, and the quick items of the main products.

#include "FutureButton.h"
#include "ZelCode/CodeTable.h"
#include "ZelCommon/UtilLib.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

struct Contract {
    std::string code;
    std::string text;
    int expDay = 0;
    int number = 0;
};

struct Group {
    std::string key;
    std::string caption;
    int rank = 0;
    std::vector<Contract> contracts;
};

std::string Trim(const std::string& text) {
    const size_t begin = text.find_first_not_of(' ');
    if (begin == std::string::npos) return {};
    return text.substr(begin, text.find_last_not_of(' ') - begin + 1);
}

// The product of a code: between its first and last '|', else its first two characters.
std::string ProductKey(const std::string& code) {
    const size_t first = code.find('|');
    if (first == std::string::npos) return code.substr(0, 2);
    const size_t last = code.rfind('|');
    return last > first ? code.substr(first + 1, last - first - 1) : std::string();
}

// The two characters a contract is filed by: after its first '|', else its first two.
std::string FilingKey(const std::string& code) {
    const size_t first = code.find('|');
    return first == std::string::npos ? code.substr(0, 2) : code.substr(first + 1, 2);
}

int Rank(const std::string& key, const std::vector<std::string>& sortLines) {
    if (key.empty()) return 0;
    const std::string two = key.substr(0, 2);
    for (size_t i = 0; i < sortLines.size(); ++i)
        if (sortLines[i].substr(0, 2) == two) return static_cast<int>(i);
    const int second = key.size() > 1 ? static_cast<signed char>(key[1]) : 0;
    return 256 * static_cast<signed char>(key[0]) + second;
}

int SignedAt(const std::string& text, size_t at) {
    return at < text.size() ? static_cast<signed char>(text[at]) : 0;
}

std::string Head(const std::string& text, size_t bytes) {
    return text.substr(0, std::min(bytes, text.size()));
}

} // namespace

FutureMenu CFutureButton::BuildMenu() const {
    std::vector<Group> groups;
    for (const std::string& code : m_arrCodes) {
        if (Trim(CCodeTable::GetCodeData(m_strMarket, code, "SpotCode")) == "299") continue;
        const std::string key = ProductKey(code);
        if (std::none_of(groups.begin(), groups.end(), [&](const Group& g) { return g.key == key; }))
            groups.push_back({key, {}, 0, {}});
    }
    const std::vector<std::string> sortLines = CCodeTable::ReadDataTextLines("/cmb/future_code_sort.txt");
    for (Group& group : groups)
        group.rank = Rank(group.key, sortLines);
    std::stable_sort(groups.begin(), groups.end(),
                     [](const Group& a, const Group& b) { return a.rank < b.rank; });

    for (size_t n = 0; n < m_arrCodes.size(); ++n) {
        const std::string& code = m_arrCodes[n];
        const std::string name = n < m_arrNames.size() ? Trim(m_arrNames[n]) : std::string();
        const std::string filing = FilingKey(code);
        auto group = std::find_if(groups.begin(), groups.end(),
                                  [&](const Group& g) { return g.key.substr(0, 2) == filing; });
        if (group == groups.end()) continue;
        Contract contract{code, name + " [" + Trim(code) + "]",
                          std::atoi(CCodeTable::GetCodeData(m_strMarket, code, "ExpDay").c_str()),
                          static_cast<int>(n)};
        std::string caption = Head(contract.text, 8);
        // A product whose contracts differ in their first bytes is named after its first run of alike ones.
        if (!group->contracts.empty() && Head(group->contracts.back().text, 8) != caption) {
            for (size_t i = 0; i + 1 < group->contracts.size(); ++i) {
                if (Head(group->contracts[i].text, 8) == Head(group->contracts[i + 1].text, 8)) {
                    caption = Head(group->contracts[i].text, 8);
                    break;
                }
            }
        }
        group->caption = caption;
        group->contracts.push_back(std::move(contract));
    }

    FutureMenu menu;
    std::vector<FutureMenuEntry> quickItems;
    for (Group& group : groups) {
        // Plain contracts before spreads, then by expiry, later series letters first.
        std::sort(group.contracts.begin(), group.contracts.end(), [](const Contract& a, const Contract& b) {
            if (SignedAt(a.code, 5) != SignedAt(b.code, 5)) return SignedAt(a.code, 5) < SignedAt(b.code, 5);
            if (a.expDay != b.expDay) return a.expDay < b.expDay;
            if (SignedAt(a.code, 2) != SignedAt(b.code, 2)) return SignedAt(a.code, 2) > SignedAt(b.code, 2);
            return a.number < b.number;
        });
        FutureMenuGroup submenu{group.key, group.caption, {}};
        for (const Contract& contract : group.contracts)
            submenu.items.push_back({contract.text, kFirstContractId + contract.number});
        menu.groups.push_back(std::move(submenu));

        static const char* const kQuickProducts[] = {"TX", "FX", "EX", "T5", "MX"};
        if (m_nMode != 0 || group.contracts.empty() ||
            std::none_of(std::begin(kQuickProducts), std::end(kQuickProducts),
                         [&](const char* key) { return group.key == key; }))
            continue;
        const auto nearest = std::find_if(group.contracts.begin(), group.contracts.end(),
                                          [](const Contract& c) { return SignedAt(c.code, 2) == 'F'; });
        // A product without a nearest contract has nothing to jump to.
        if (nearest == group.contracts.end()) continue;
        const Contract* named = &group.contracts.front();
        if (group.key == "MX") {
            for (size_t i = 0; i + 1 < group.contracts.size(); ++i) {
                if (Head(group.contracts[i].text, 8) == Head(group.contracts[i + 1].text, 8)) {
                    named = &group.contracts[i];
                    break;
                }
            }
        }
        char text[128];
        std::snprintf(text, sizeof text, CUtilLib::UTF8toANSI("%.6s 近[%.5s]").c_str(), named->text.c_str(),
                      nearest->code.c_str());
        quickItems.push_back({text, kFirstContractId + nearest->number});
    }
    if (m_nMode == 0) {
        menu.top = std::move(quickItems);
        menu.top.push_back({});
        menu.top.push_back({CUtilLib::UTF8toANSI("全商品(含股票期)"), kFuturesPickerId});
    }
    return menu;
}

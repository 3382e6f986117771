// The read-only questions on the loaded code table. Walks follow the markets' file order, so
// "the first" code of a query is the same on every run.

#include "CodeTableState.h"
#include "ZelCode/CodeTable.h"

#include <algorithm>
#include <strings.h>

using zel::code::Table;

namespace {

std::string_view FieldOf(const CCodeFields& fields, std::string_view name) { return fields.Find(name).value_or(""); }

// Upper case of the ASCII letters; the two bytes of a Big5 character are left as they are.
std::string UpperCase(const std::string& text) {
    std::string out = text;
    for (size_t i = 0; i < out.size(); ++i) {
        auto c = static_cast<unsigned char>(out[i]);
        if (c >= 0x81 && i + 1 < out.size())
            ++i;
        else if (c >= 'a' && c <= 'z')
            out[i] = static_cast<char>(c - 'a' + 'A');
    }
    return out;
}

std::string PadTo6(const std::string& text) {
    return text.size() >= 6 ? text : text + std::string(6 - text.size(), ' ');
}

// Which market and field hold the stock of a stock futures or options product, and its suffix.
struct ProductSearch {
    const char* market;
    const char* field;
    const char* suffix;
    std::string key;
};

// Both product queries cut the key the same way: six characters, or the first four of a
// shorter code ("2330O" searches for "2330  "), padded to six. An empty key searches nothing.
ProductSearch SearchFor(const std::string& upper) {
    bool option = upper.size() > 4 && upper[4] == 'O';
    ProductSearch search{option ? "option" : "future", option ? "SpotCode" : "StockCode", option ? "O" : "F", {}};
    search.key = PadTo6(upper.substr(0, upper.size() >= 6 ? 6 : 4));
    // Index contracts have a blank underlying; a blank code names no stock.
    if (search.key.find_first_not_of(' ') == std::string::npos)
        search.key.clear();
    return search;
}

std::string ProductOf(const CCodeFields& fields, const char* suffix) {
    return std::string(FieldOf(fields, "Market").substr(0, 2)) + suffix;
}

std::string Trim(const std::string& text) {
    size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

}  // namespace

const CCodeFields* CCodeTable::GetCodeList(const std::string& market, const std::string& code) {
    const CCodeMarket* found = Table().Find(market);
    return found ? found->Find(code) : nullptr;
}

std::string CCodeTable::GetCodeData(const std::string& market, const std::string& code, const std::string& field) {
    const CCodeFields* fields = GetCodeList(market, code);
    return fields ? fields->Get(field) : std::string();
}

std::string CCodeTable::GetWanted(const std::string& market, const std::string& code, const std::string& field) {
    return GetCodeData(market, code, field);
}

int CCodeTable::ChkMarket(const std::string& code, const std::string& market) {
    return GetCodeData(market, code, "Market").empty() ? 0 : 1;
}

std::string CCodeTable::GetMarketType(const std::string& code) {
    std::string result;
    bool found = false;
    Table().ForEach([&](const std::string& name, const CCodeMarket& market) {
        if (!found && market.Find(code)) {
            result = name;
            found = true;
        }
    });
    return result;
}

int CCodeTable::IsOTC(const std::string& code) {
    std::string tseOtc = GetCodeData("stock", code, "TseOtc");
    return tseOtc.empty() ? -1 : static_cast<int>(zel::code::AtoL(tseOtc));
}

std::string CCodeTable::GetOTCPrefix(const std::string& code) {
    std::string tseOtc = GetCodeData("stock", code, "TseOtc");
    if (tseOtc == "1")
        return "O";
    if (tseOtc == "0")
        return "S";
    if (!tseOtc.empty())
        return {};
    return GetCodeData("estock", code, "TseOtc").empty() ? std::string() : std::string("R");
}

std::string CCodeTable::GetMonthAlph(int month, int put) {
    if (month < 1 || month > 12)
        return {};
    return std::string(1, static_cast<char>((put == 0 ? 'A' : 'M') + month - 1));
}

int CCodeTable::GetMonthNum(const std::string& letter) {
    char c = letter.empty() ? 0 : letter[0];
    if (c >= 'A' && c <= 'L')
        return c - 'A' + 1;
    if (c >= 'M' && c <= 'X')
        return c - 'M' + 1;
    return 0;
}

std::string CCodeTable::CallorPut(const std::string& letter) {
    char c = letter.empty() ? 0 : letter[0];
    if (c >= 'A' && c <= 'L')
        return "C";
    if (c >= 'M' && c <= 'X')
        return "P";
    return {};
}

const CCodeFields* CCodeTable::GetRecentFuture(const std::string& product) {
    const CCodeMarket* market = GetMarketData("future");
    if (!market)
        return nullptr;
    const CCodeFields* best = nullptr;
    for (const auto& [code, fields] : *market) {
        if (FieldOf(fields, "Market") != product)
            continue;
        if (!best || FieldOf(fields, "ExpDay") < FieldOf(*best, "ExpDay"))
            best = &fields;
    }
    return best;
}

const CCodeFields* CCodeTable::GetOptionATM(const std::string& product, const char* month,
                                            const std::string& callPut) {
    const CCodeMarket* market = GetMarketData("option");
    if (!market)
        return nullptr;
    const CCodeFields* best = nullptr;
    for (const auto& [code, fields] : *market) {
        if (FieldOf(fields, "ATM") != "1" || FieldOf(fields, "Market") != product ||
            FieldOf(fields, "CPFlag") != callPut)
            continue;
        if (month) {
            if (FieldOf(fields, "ExpDay") == month)
                return &fields;
        } else if (!best || FieldOf(fields, "ExpDay") < FieldOf(*best, "ExpDay")) {
            best = &fields;
        }
    }
    return best;
}

void CCodeTable::GetStockOptionList(const std::string& stockCode, std::vector<std::string>& codes) {
    codes.clear();
    const CCodeMarket* market = GetMarketData("option");
    if (!market)
        return;
    for (const auto& [code, fields] : *market)
        if (FieldOf(fields, "SpotCode") == stockCode)
            codes.push_back(code);
}

std::string CCodeTable::GetFOStockCode(const std::string& code) {
    std::string upper = UpperCase(code);
    ProductSearch search = SearchFor(upper);
    if (const CCodeMarket* market = search.key.empty() ? nullptr : GetMarketData(search.market))
        for (const auto& [key, fields] : *market)
            if (FieldOf(fields, search.field) == search.key)
                return ProductOf(fields, search.suffix);
    return upper;
}

void CCodeTable::GetFOStockCodeArray(const std::string& code, std::vector<std::string>& products) {
    products.clear();
    std::string upper = UpperCase(code);
    ProductSearch search = SearchFor(upper);
    if (const CCodeMarket* market = search.key.empty() ? nullptr : GetMarketData(search.market))
        for (const auto& [key, fields] : *market)
            if (FieldOf(fields, search.field) == search.key) {
                std::string product = ProductOf(fields, search.suffix);
                if (std::find(products.begin(), products.end(), product) == products.end())
                    products.push_back(std::move(product));
            }
    if (products.empty())
        products.push_back(upper);
}

void CCodeTable::LoadCodeDataArray(const std::string& market, std::vector<std::string>& codes,
                                   std::vector<std::string>& names, std::vector<std::string>& sequences) {
    codes.clear();
    names.clear();
    sequences.clear();
    const CCodeMarket* found = GetMarketData(market);
    if (!found)
        return;
    // One text read field after field: a field the code lacks repeats the one before it.
    for (const auto& [key, fields] : *found) {
        std::string text;
        fields.Lookup("Code", text);
        codes.push_back(text);
        fields.Lookup("Name", text);
        names.push_back(text);
        fields.Lookup("Sequence", text);
        sequences.push_back(std::move(text));
    }
}

void CCodeTable::LoadCodeDataArray(const std::string& market, std::vector<std::string>& codes,
                                   std::vector<std::string>& names) {
    codes.clear();
    names.clear();
    bool stockOnly = strcasecmp(market.c_str(), "stockonly") == 0;
    const CCodeMarket* found = GetMarketData(stockOnly ? "stock" : market);
    if (!found)
        return;
    for (const auto& [key, fields] : *found) {
        if (stockOnly && !Trim(fields.Get("warranty")).empty())
            continue;
        std::string text;
        fields.Lookup("Code", text);
        codes.push_back(text);
        fields.Lookup("Name", text);
        names.push_back(std::move(text));
    }
}

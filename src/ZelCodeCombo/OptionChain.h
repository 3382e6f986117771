#pragma once
// The data behind the option chain picker, built from one option market of the code tables:
// the options, each product's expiry slots, each product's chain (one row per strike with a
// call and a put per expiry), the product list with display names, the products of each
// underlying stock, and for the product on screen the ascending strike list and the
// at-the-money strike. Plain data: no widgets, nothing written back.

#include "ZelCode/SortStringArray.h"

#include <array>
#include <map>
#include <string>
#include <vector>

constexpr int kExpirySlots = 7;

// One option.
struct COptData {
    int kind = 0; // 1 call, 2 put
    std::string code;
    std::string name;
    std::string strike;
    std::string atm; // "1" at the money
    std::string product;
    std::string expiry; // year and month, YYYYMM
};

// One row of a product's chain: the options of one strike, by expiry slot.
struct CValueIdxData {
    std::string key; // the strike text that made the row, trimmed
    std::array<COptData, kExpirySlots> call;
    std::array<COptData, kExpirySlots> put;
    std::string atm;
};

// Per product its seven expiry slots. While they fill they hold YYYYMM texts ("999999" empty);
// after SortSlots they are ascending, each the YYMM text of its expiry ("0" empty).
class CMarketYearMonth {
public:
    std::vector<std::string>& GetSlots(const std::string& product);
    const std::vector<std::string>* FindSlots(const std::string& product) const;
    // Takes one expiry of a product; with all slots taken the nearest ones are kept.
    void AddExpiry(const std::string& product, const std::string& expiry);
    void SortSlots();
    void Clear() { m_slots.clear(); }

private:
    std::map<std::string, std::vector<std::string>> m_slots;
};

class COptionChain {
public:
    // Builds everything for the market; a market the code tables lack leaves it all empty.
    void SetMarket(const std::string& market);
    std::vector<CValueIdxData>& GetChain(const std::string& product);
    const std::vector<CValueIdxData>* FindChain(const std::string& product) const;
    // The product's seven slots (YYMM texts, "0" empty); null for a product without options.
    const std::vector<std::string>* Slots(const std::string& product) const {
        return m_months.FindSlots(product);
    }
    // Rebuilds the strike list and at-the-money strike of product; answers the strike count.
    int BuildStrikeList(const std::string& product);
    // The top row that puts the at-the-money strike in the middle of visible rows.
    int GetCentredTopRow(int visible) const;

    const std::vector<std::string>& Products() const { return m_products; }
    // The product's display name, the product code itself when it has none.
    std::string DisplayName(const std::string& product) const;
    // The products with options on the underlying, null when it has none.
    const std::vector<std::string>* UnderlyingProducts(const std::string& underlying) const;
    const CSortStringArray& StockOptionProducts() const { return m_stockOptionProducts; }
    int WeeklyCount() const { return m_nWeeklyCount; }
    const std::vector<std::string>& Strikes() const { return m_strikes; }
    const std::string& AtmStrike() const { return m_strAtmStrike; }

    // The weekly products shown with a monthly product ("TXO", "OTX"), weeks 1, 2, 4, 5; empty
    // for any other product.
    static std::vector<std::string> WeeklyProducts(const std::string& product);

private:
    void LoadMarketData(const std::string& market);
    void BuildChains();
    void BuildProductList();
    void InsertStrike(const std::string& text);

    std::vector<COptData> m_options;
    CSortStringArray m_productKeys;
    std::vector<std::string> m_products;
    std::map<std::string, std::string> m_names;
    std::map<std::string, std::vector<std::string>> m_underlyings;
    CSortStringArray m_stockOptionProducts;
    CMarketYearMonth m_months;
    std::map<std::string, std::vector<CValueIdxData>> m_chains;
    int m_nWeeklyCount = 0;
    std::vector<std::string> m_strikes;
    std::string m_strAtmStrike;
};

namespace codecombo {
// The year and month of an expiry field (YYYYMM or YYYYMMDD): its first six characters.
std::string ExpiryYearMonth(const std::string& expDay);
// A field with every blank and full-width blank removed.
std::string WithoutBlanks(const std::string& text);
// Takes an expiry (YYYYMM) into slots ("999999" empty): kept when already there, else in the
// first empty slot; with all taken the farthest gives way to a nearer one, so the nearest
// expiries stay whatever order they come in.
void TakeExpiry(std::string* slots, size_t count, const std::string& expiry);
// The value of a text's leading number, 0 when it has none.
double LeadingNumber(const std::string& text);
} // namespace codecombo

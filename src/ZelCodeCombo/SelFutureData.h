#pragma once
// The data of the futures picker, built once from the code tables' market "forder": one row per
// futures product in the order of cmb/future_code_sort.txt, each product's contracts by month
// (the six nearest expiries), and the stock futures products by underlying stock.

#include <array>
#include <map>
#include <string>
#include <vector>

constexpr int kFutureMonthSlots = 6;

// One contract.
struct CFutData {
    std::string code;
    std::string namePart; // the name up to its first blank, "%-10s"
    std::string month;    // "1" to "12"
    std::string strike;
    std::string product;
    std::string expiry; // YYYYMM
};

// The contracts of one strike of a product, by month slot (an empty code where none).
struct CValueIdxFutData {
    std::string strike;
    std::array<CFutData, kFutureMonthSlots> slots;
};

class CSelFutureData {
public:
    void Build();

    // Every product, in row order.
    const std::vector<std::string>& Products() const { return m_products; }
    // The stock futures products, sorted.
    const std::vector<std::string>& StockFutureProducts() const { return m_stockFutureProducts; }
    // The stock futures products on a stock, null when the stock has none.
    const std::vector<std::string>* StockProducts(const std::string& stock) const;
    // The product's row label: its contracts' name part without trailing blanks.
    std::string Label(const std::string& product) const;
    // The product's contracts in button order (nearest month first).
    std::vector<const CFutData*> Contracts(const std::string& product) const;

private:
    std::vector<std::string> m_products;
    std::vector<std::string> m_stockFutureProducts;
    std::map<std::string, std::vector<std::string>> m_stocks;
    std::map<std::string, std::vector<CValueIdxFutData>> m_data;
};

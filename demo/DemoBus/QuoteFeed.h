#pragma once
// The demo market's quotes on the bus, in the client's own payload layouts (the field tables of
// the communications process encode them): after each market step every stock goes out as
// "QUO/v2/STK", "PUR/v1/STK" and "SNA/v1/STK" on TSE, every future and option as "QUO/v2/FOP",
// "QUO/v1" and "TIC/v1" on TFE, and each client session's code list as "BST/<suffix>" batches of
// at most 16 items.

#include "CodeLists.h"
#include "market/DemoMarket.h"

#include <functional>
#include <string>
#include <vector>

// The payloads of one quote; day gives the date text.
std::string StockQuotePayload(const SQuote& quote, const CDemoInstrument& instrument);
// Futures trades carry the value of the index they follow (0: none).
std::string FopQuotePayload(const SQuote& quote, const CDemoInstrument& instrument, double targetPrice = 0);
std::string FuturesBookPayload(const SQuote& quote);
std::string FuturesTickPayload(const SQuote& quote, const CDemoInstrument& instrument, double targetPrice = 0);
// One "BST/" message of at most 16 quotes (more are left out).
std::string BatchPayload(const std::vector<std::pair<const SQuote*, const CDemoInstrument*>>& quotes);

class CQuoteFeed {
public:
    using Send = std::function<void(const std::string& topic, const std::string& payload)>;
    // Publishes after every step of market from now on, through send.
    CQuoteFeed(CDemoMarket& market, const CCodeLists& lists, Send send);
    // Once it returns, nothing is published any more.
    ~CQuoteFeed();
    CQuoteFeed(const CQuoteFeed&) = delete;
    CQuoteFeed& operator=(const CQuoteFeed&) = delete;

    // The messages of one step.
    void Publish(const std::vector<SQuote>& quotes);

private:
    CDemoMarket& m_market;
    const CCodeLists& m_lists;
    Send m_send;
    int m_subscription = 0;
};

#pragma once
// The demo market's odd lots, index, market statistics and map topics on the bus, after each
// market step: every stock's odd-lot book and tick ("QUO/v1/ODD", "TIC/v1/ODD", "PUR/v1/ODD") in
// the client's payload layouts, and as typed maps its snapshot ("SNP/"), trade ("MKT/"), book
// ("QUT/"), halt ("ST/") and after-hours flag ("OT/"), the reference prices once a day ("MST/"),
// every future's trade batch and book ("MKT/x/L/TFE", "MKT/x/Q/TFE"), the market index
// ("I/TSE/200", which the TX futures follow), its up and down counts ("IUD/TSE/001") and its buy
// and sell statistics ("O/TSE/001"). The map fields have the types the client's converters take.

#include "market/DemoMarket.h"

#include "msgbus/BusContainer.h"

#include <QHash>

#include <functional>
#include <string>
#include <vector>

// The index the futures follow, from the stocks of a step: the futures' reference level moved as
// the stocks moved from their references. 0 without stocks.
double DemoIndexValue(const std::vector<SQuote>& quotes, const CDemoMarket& market);
constexpr char kDemoIndexCode[] = "200";

class CMarketFeed {
public:
    using Send = std::function<void(const std::string& topic, const std::string& payload)>;
    using SendMap = std::function<void(const std::string& topic, const CBusContainer& map)>;
    // Publishes after every step of market from now on.
    CMarketFeed(CDemoMarket& market, Send send, SendMap sendMap);
    // Once it returns, nothing is published any more.
    ~CMarketFeed();
    CMarketFeed(const CMarketFeed&) = delete;
    CMarketFeed& operator=(const CMarketFeed&) = delete;

    // The messages of one step.
    void Publish(const std::vector<SQuote>& quotes);

private:
    // A stock's odd-lot trading day so far.
    struct OddDay {
        double open = 0, high = 0, low = 0, amountSum = 0;
        int32_t sharesSum = 0;
    };
    void PublishStock(const SQuote& q, bool firstStep);
    void PublishFuture(const SQuote& q, double index);
    void PublishMarket(const std::vector<SQuote>& quotes, double index);

    CDemoMarket& m_market;
    Send m_send;
    SendMap m_sendMap;
    QHash<QString, OddDay> m_odd;
    double m_indexOpen = 0, m_indexHigh = 0, m_indexLow = 0;
    bool m_started = false;
    int m_subscription = 0;
};

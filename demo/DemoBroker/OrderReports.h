#pragma once
// The user's order and fill reports, pushed by the main server to the user's connections as the
// demo market reports its orders. Each kind travels under its own TR, which the client's
// real-time rows (Data/Realconfig.cfg) turn into the report's real-time type:
//   190082 -> 82 futures and options fill     190083 -> 83 futures and options order report
//   190084 -> 84 stock fill                   190085 -> 85 stock order report
// A report is one 187-byte record: skip 8, account field 15 (market letter "S" or "F", broker 7,
// account 7), field B 5, order number 6, code 10, action 3, side 2, price 10 (x 10000), 10 not
// read, 3 not read, quantity 6, time hhmmss 6, skip 20, result 4, message 60 (Big5), channel 3,
// skip 15, period 1; texts blank-padded.

#include "MainServer.h"

#include <string>

class CDemoMarket;
struct SOrderEvent;

constexpr size_t kOrderReportSize = 187;

// The TR of an event's report and its record, for the instrument kind of the event's code.
struct SOrderReport {
    uint32_t tr = 0;
    std::string record;
};
SOrderReport MakeOrderReport(const SOrderEvent& event, bool futures);

class COrderReports : public CPushSource {
public:
    explicit COrderReports(CDemoMarket& market) : m_market(market) {}
    int Subscribe(const std::string& user, Send send) override;
    void Unsubscribe(int id) override;

private:
    CDemoMarket& m_market;
};

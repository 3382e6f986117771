#include "OrderReports.h"

#include "TextFields.h"
#include "ZelCommon/UtilLib.h"
#include "market/DemoMarket.h"

#include <cstdio>

namespace {

constexpr qint64 kCentsToWire = 100; // cents -> price x 10000
constexpr size_t kAccountNumber = 7;

std::string Number(qint64 value, size_t width) {
    char text[32];
    std::snprintf(text, sizeof text, "%0*lld", int(width), static_cast<long long>(value));
    std::string out(text);
    return out.substr(out.size() > width ? out.size() - width : 0);
}

// Letter, broker and account: the trading account is the broker's code and 7 digits.
std::string AccountField(const QString& account, bool futures) {
    const std::string text = account.toStdString();
    const size_t split = text.size() > kAccountNumber ? text.size() - kAccountNumber : 0;
    return std::string(futures ? "F" : "S") + PadField(text.substr(0, split), 7) +
           PadField(text.substr(split), kAccountNumber);
}

// Stock sides are the cash codes "2" buy and "1" sell; futures sides "B" and "S".
std::string Side(const SOrderEvent& event, bool futures) {
    const bool buy = event.side == EOrderSide::Buy;
    return futures ? (buy ? "B" : "S") : (buy ? "2" : "1");
}

// A new order, or the cancel action of its market.
std::string Action(const SOrderEvent& event, bool futures) {
    if (event.kind == EOrderEventKind::Cancelled) return futures ? "CXL" : "4";
    return futures ? "NEW" : "0";
}

std::string Result(const SOrderEvent& event, bool futures) {
    if (event.kind == EOrderEventKind::Rejected) return futures ? "9999" : "99";
    return futures ? "0000" : "00";
}

std::string Message(const SOrderEvent& event) {
    switch (event.kind) {
    case EOrderEventKind::Accepted:
        return "委託成功";
    case EOrderEventKind::Filled:
        return "成交";
    case EOrderEventKind::Cancelled:
        return "刪單成功";
    case EOrderEventKind::Rejected:
        break;
    }
    return "委託失敗 (" + std::to_string(static_cast<int>(event.error)) + ")";
}

} // namespace

SOrderReport MakeOrderReport(const SOrderEvent& event, bool futures) {
    const bool fill = event.kind == EOrderEventKind::Filled;
    SOrderReport report;
    report.tr = futures ? (fill ? 190082 : 190083) : (fill ? 190084 : 190085);
    std::string& r = report.record;
    r += std::string(8, ' ');
    r += AccountField(event.account, futures);
    r += std::string(5, ' ');
    r += Number(event.number, 6);
    r += PadField(event.code.toStdString(), 10);
    r += PadField(Action(event, futures), 3);
    r += PadField(Side(event, futures), 2);
    r += Number(event.price * kCentsToWire, 10);
    r += std::string(10 + 3, ' ');
    r += Number(event.quantity, 6);
    r += event.time.time().toString(QStringLiteral("HHmmss")).toStdString();
    r += std::string(20, ' ');
    r += PadField(Result(event, futures), 4);
    r += PadField(CUtilLib::UTF8toANSI(Message(event)), 60);
    r += std::string(3 + 15, ' ');
    r += ' '; // the regular session
    return report;
}

int COrderReports::Subscribe(const std::string& user, Send send) {
    CDemoMarket& market = m_market;
    return market.SubscribeOrders(QString::fromStdString(user), [&market, send](const SOrderEvent& event) {
        const CDemoInstrument* instrument = market.Instrument(event.code);
        const bool futures = instrument && (instrument->Kind() == EInstrumentKind::Future ||
                                            instrument->Kind() == EInstrumentKind::Option);
        const SOrderReport report = MakeOrderReport(event, futures);
        send(report.tr, report.record);
    });
}

void COrderReports::Unsubscribe(int id) {
    m_market.UnsubscribeOrders(id);
}

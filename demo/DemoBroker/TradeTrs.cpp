#include "TradeTrs.h"

#include "DemoBroker/DemoUsers.h"
#include "StockNames.h"
#include "TextFields.h"
#include "TrRegistry.h"
#include "WireLongs.h"
#include "ZelCommon/UtilLib.h"
#include "market/DemoMarket.h"

#include <QHash>

#include <cstdint>
#include <cstdio>
#include <map>

namespace {

constexpr qint64 kCentsToWire = 100; // cents -> price x 10000

// The time layout of the replies: hundredths, seconds, minutes, hours, read as one big-endian
// number.
void PutTime(std::string& out, const QTime& time) {
    for (int part : {time.msec() / 10, time.second(), time.minute(), time.hour()})
        out += static_cast<char>(part);
}

// A type-8 text: four digits of length, then the text.
void PutText(std::string& out, const std::string& text) {
    char length[8];
    std::snprintf(length, sizeof length, "%04zu", text.size());
    out += length + text;
}

std::string Big5Name(const QString& code) {
    return CUtilLib::UTF8toANSI(StockName(code).toStdString());
}

std::string ErrorText(EOrderError error) {
    return "order refused (" + std::to_string(static_cast<int>(error)) + ")";
}

// IN: CODE (6).
CTrReply Quote(const CDemoMarket& market, const CTrRequest& request) {
    const QString code = QString::fromStdString(TrimmedField(request.body, 0, 6));
    const std::optional<SQuote> quote = market.Quote(code);
    const CDemoInstrument* instrument = market.Instrument(code);
    if (!quote || !instrument) return CTrReply::Error(int(EOrderError::UnknownCode), "no such code");
    const SQuote& q = *quote;
    std::string out = PadField(code.toStdString(), 6) + PadField(Big5Name(code), 20);
    for (qint64 price : {q.reference, q.open, q.high, q.low, q.close, q.bid[0].price, q.ask[0].price,
                         q.upLimit, q.downLimit})
        PutLong(out, price * kCentsToWire);
    PutLong(out, q.volume);
    PutLong(out, q.totalVolume);
    PutTime(out, q.time.time());
    return {BROKER_OK, out};
}

// IN: BROKER (7), ACCOUNT (7), SIDE (1), CODE (6), PRICE (4), QTY (4), ORDTYPE (1), and optionally
// ORDKEY (20): the client's key of the order, so that a retry after a lost reply finds it.
constexpr size_t kOrderSize = 7 + 7 + 1 + 6 + 4 + 4 + 1, kOrderKeySize = 20;

CTrReply Order(CDemoMarket& market, const CMainSession& session, const CTrRequest& request) {
    const std::string& body = request.body;
    if (body.size() < kOrderSize) return CTrReply::Error(BROKER_BAD_REQUEST, "short order");
    const std::string side = TrimmedField(body, 14, 1), type = TrimmedField(body, 29, 1);
    if ((side != "B" && side != "S") || (type != "R" && type != "I" && type != "F"))
        return CTrReply::Error(BROKER_BAD_REQUEST, "bad side or order type");
    SOrderRequest order;
    order.user = QString::fromStdString(session.userId);
    order.account = QString::fromStdString(TrimmedField(body, 0, 7) + TrimmedField(body, 7, 7));
    order.side = side == "B" ? EOrderSide::Buy : EOrderSide::Sell;
    order.code = QString::fromStdString(TrimmedField(body, 15, 6));
    // The market's prices are whole cents: a price between cents is off every ladder, which the
    // market's own check reports.
    const int32_t price = LongAt(body, 21);
    order.price = price % kCentsToWire == 0 ? double(price / kCentsToWire) / 100 : double(price) / 10000;
    order.quantity = LongAt(body, 25);
    if (body.size() >= kOrderSize + kOrderKeySize)
        order.key = QString::fromStdString(TrimmedField(body, kOrderSize, kOrderKeySize));
    // The demo market keeps every order until it fills or is cancelled: immediate-or-cancel and
    // fill-or-kill are taken as limit orders.
    const SOrderResult result = market.PlaceOrder(order);
    if (result.error != EOrderError::None)
        return CTrReply::Error(static_cast<uint32_t>(result.error), ErrorText(result.error));
    std::string out = PadField(std::to_string(result.number), 10);
    PutText(out, CUtilLib::UTF8toANSI("委託成功，委託書號 " + std::to_string(result.number)));
    return {BROKER_OK, out};
}

struct SHolding {
    qint64 quantity = 0; // shares, or contracts
    qint64 cost = 0;     // average, cents
};

// What each demo account holds at the start of the day, before its fills.
std::map<QString, SHolding> StartHoldings(const QString& account) {
    static const QHash<QString, std::map<QString, SHolding>> holdings = {
        {"9A950012345",
         {{"2330", {2000, 138000}},
          {"2317", {5000, 20550}},
          {"2603", {3000, 20100}},
          {"2882", {10000, 6040}}}},
        {"F0290000100201", {{"TXFL6", {2, 2295000}}, {"TXFA7", {1, 2310000}}}},
        {"9A950023456", {{"2412", {4000, 12600}}, {"2891", {20000, 4510}}}},
        {"9A950034567", {{"2454", {1000, 128000}}, {"1301", {6000, 4650}}}},
        {"F0290000100302", {{"TXFL6", {1, 2301000}}}},
    };
    return holdings.value(account);
}

// P/L in whole currency units: shares x price, or points x 200 for futures.
qint64 ProfitLoss(const CDemoInstrument& instrument, const SHolding& holding, qint64 last) {
    const qint64 perUnit = instrument.LotSize() == 1 ? 200 : 1;
    return (last - holding.cost) * holding.quantity * perUnit / 100;
}

// IN: BROKER (7), ACCOUNT (7). Only the logged-in user's own accounts are answered.
CTrReply Positions(const CDemoMarket& market, const CMainSession& session, const CTrRequest& request) {
    const std::string broker = TrimmedField(request.body, 0, 7), number = TrimmedField(request.body, 7, 7);
    const QString account = QString::fromStdString(broker + number);
    if (number.empty() ||
        !CDemoUsers::TradingAccounts(QString::fromStdString(session.userId)).contains(account))
        return CTrReply::Error(int(EOrderError::AccountNotUsers), "not the user's account");
    std::map<QString, SHolding> holdings = StartHoldings(account);
    for (const SOrder& order : market.Orders(QString::fromStdString(session.userId))) {
        if (order.state != EOrderState::Filled || order.request.account != account) continue;
        SHolding& held = holdings[order.request.code];
        const qint64 quantity = order.request.quantity;
        if (order.request.side == EOrderSide::Buy) {
            held.cost = (held.cost * held.quantity + order.fillPrice * quantity) / (held.quantity + quantity);
            held.quantity += quantity;
        } else {
            held.quantity = std::max<qint64>(0, held.quantity - quantity);
        }
    }
    std::string rows;
    uint32_t count = 0;
    for (const auto& [code, held] : holdings) {
        const CDemoInstrument* instrument = market.Instrument(code);
        const std::optional<SQuote> quote = market.Quote(code);
        if (held.quantity <= 0 || !instrument || !quote) continue;
        rows += PadField(code.toStdString(), 6) + PadField(Big5Name(code), 20);
        PutLong(rows, held.quantity);
        PutLong(rows, held.cost * kCentsToWire);
        PutLong(rows, quote->close * kCentsToWire);
        PutLong(rows, ProfitLoss(*instrument, held, quote->close));
        ++count;
    }
    std::string out;
    PutLong(out, count);
    return {BROKER_OK, out + rows};
}

// The account's orders of the day, oldest first. IN: BROKER (7), ACCOUNT (7). A row: order number
// (6 digits, as the order reports carry it), time of its last change (HHMMSS), side "B" or "S",
// code (6), name (20), limit, quantity, filled quantity, fill price (0 while unfilled) and state:
// "R" resting, "F" filled, "C" cancelled. Only the logged-in user's own accounts are answered.
CTrReply DayOrders(const CDemoMarket& market, const CMainSession& session, const CTrRequest& request) {
    const std::string broker = TrimmedField(request.body, 0, 7), number = TrimmedField(request.body, 7, 7);
    const QString account = QString::fromStdString(broker + number);
    if (number.empty() ||
        !CDemoUsers::TradingAccounts(QString::fromStdString(session.userId)).contains(account))
        return CTrReply::Error(int(EOrderError::AccountNotUsers), "not the user's account");
    std::string rows;
    uint32_t count = 0;
    for (const SOrder& order : market.Orders(QString::fromStdString(session.userId))) {
        if (order.request.account != account) continue;
        char ordno[16];
        std::snprintf(ordno, sizeof ordno, "%06lld", static_cast<long long>(order.number % 1000000));
        rows += ordno + order.time.time().toString(QStringLiteral("HHmmss")).toStdString();
        rows += order.request.side == EOrderSide::Buy ? "B" : "S";
        rows += PadField(order.request.code.toStdString(), 6) + PadField(Big5Name(order.request.code), 20);
        const bool filled = order.state == EOrderState::Filled;
        PutLong(rows, order.limit * kCentsToWire);
        PutLong(rows, order.request.quantity);
        PutLong(rows, filled ? order.request.quantity : 0);
        PutLong(rows, filled ? order.fillPrice * kCentsToWire : 0);
        rows += filled ? "F" : order.state == EOrderState::Cancelled ? "C" : "R";
        ++count;
    }
    std::string out;
    PutLong(out, count);
    return {BROKER_OK, out + rows};
}

} // namespace

void RegisterTradeTrs(CTrRegistry& registry, CDemoMarket& market) {
    using Access = CTrRegistry::Access;
    registry.Add(190001, Access::LoggedIn,
                 [&market](CMainSession&, const CTrRequest& request) { return Quote(market, request); });
    registry.Add(190002, Access::LoggedIn, [&market](CMainSession& session, const CTrRequest& request) {
        return Order(market, session, request);
    });
    registry.Add(190003, Access::LoggedIn, [&market](CMainSession& session, const CTrRequest& request) {
        return Positions(market, session, request);
    });
    registry.Add(190005, Access::LoggedIn, [&market](CMainSession& session, const CTrRequest& request) {
        return DayOrders(market, session, request);
    });
}

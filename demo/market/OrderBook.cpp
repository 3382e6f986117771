#include "market/OrderBook.h"

#include "market/OrderRules.h"

#include <algorithm>
#include <cstdio>

namespace {

// The opposite best price when the order reaches it, else 0.
qint64 ImmediatePrice(const SOrder& order, const SQuote& quote) {
    const bool buy = order.request.side == EOrderSide::Buy;
    const qint64 best = buy ? quote.ask[0].price : quote.bid[0].price;
    const bool market = order.request.priceType == EPriceType::Market;
    if (best > 0 && (market || (buy ? order.limit >= best : order.limit <= best))) return best;
    return 0;
}

} // namespace

void COrderBook::Journal(const SOrder& order) {
    if (m_journal && !m_journal->Record(order))
        std::fprintf(stderr, "order %lld could not be stored\n", static_cast<long long>(order.number));
}

void COrderBook::Restore(const std::vector<SOrder>& orders) {
    for (const SOrder& order : orders) {
        m_orders[order.number] = order;
        File(order);
        if (order.state == EOrderState::Resting) m_resting[order.request.code].push_back(order.number);
        m_lastNumber = std::max(m_lastNumber, order.number);
    }
}

void COrderBook::File(const SOrder& order) {
    m_byUser[order.request.user].push_back(order.number);
    if (order.request.key.isEmpty()) return;
    QHash<QString, qint64>& keys = m_byKey[order.request.user];
    if (!keys.contains(order.request.key)) keys.insert(order.request.key, order.number);
}

qint64 COrderBook::FindByKey(const QString& user, const QString& key) const {
    if (key.isEmpty()) return 0;
    const auto keys = m_byKey.constFind(user);
    return keys == m_byKey.constEnd() ? 0 : keys->value(key, 0);
}

SOrderEvent COrderBook::Event(EOrderEventKind kind, const SOrder& order, qint64 price, EOrderError error) {
    const SOrderRequest& r = order.request;
    return {kind, r.user, order.number, r.account, r.code, r.side, price, r.quantity, error, order.time};
}

SOrderEvent COrderBook::Fill(SOrder& order, qint64 price, const QDateTime& time) {
    order.state = EOrderState::Filled;
    order.fillPrice = price;
    order.time = time;
    return Event(EOrderEventKind::Filled, order, price, EOrderError::None);
}

std::vector<SOrderEvent> COrderBook::Place(const SOrderRequest& request, qint64 limit, const SQuote& quote,
                                           const QDateTime& time) {
    const qint64 number = ++m_lastNumber;
    SOrder& order = m_orders[number];
    order = {number, request, request.priceType == EPriceType::Market ? 0 : limit, EOrderState::Resting,
             0,      time};
    File(order);
    std::vector<SOrderEvent> events{Event(EOrderEventKind::Accepted, order, order.limit, EOrderError::None)};
    if (const qint64 price = ImmediatePrice(order, quote))
        events.push_back(Fill(order, price, time));
    else
        m_resting[request.code].push_back(number);
    Journal(order);
    return events;
}

std::vector<SOrderEvent> COrderBook::Cancel(const QString& user, qint64 number, const QDateTime& time) {
    const auto it = m_orders.find(number);
    SOrder* order = it != m_orders.end() && it->second.request.user == user ? &it->second : nullptr;
    if (const EOrderError error = COrderRules::CheckCancel(order); error != EOrderError::None) {
        SOrder refused = order ? *order : SOrder{};
        refused.number = number;
        refused.request.user = user;
        refused.time = time;
        return {Event(EOrderEventKind::Rejected, refused, 0, error)};
    }
    std::vector<qint64>& resting = m_resting[order->request.code];
    resting.erase(std::remove(resting.begin(), resting.end(), number), resting.end());
    order->state = EOrderState::Cancelled;
    order->time = time;
    Journal(*order);
    return {Event(EOrderEventKind::Cancelled, *order, order->limit, EOrderError::None)};
}

std::vector<SOrderEvent> COrderBook::Match(const SQuote& quote, const QDateTime& time) {
    std::vector<SOrderEvent> events;
    const auto it = m_resting.find(quote.code);
    if (it == m_resting.end()) return events;
    std::vector<qint64>& resting = it.value();
    std::erase_if(resting, [&](qint64 number) {
        SOrder& order = m_orders.at(number);
        if (!ImmediatePrice(order, quote)) return false;
        events.push_back(Fill(order, order.limit, time));
        Journal(order);
        return true;
    });
    return events;
}

std::vector<SOrder> COrderBook::Orders(const QString& user) const {
    std::vector<SOrder> orders;
    for (const qint64 number : m_byUser.value(user))
        orders.push_back(m_orders.at(number));
    return orders;
}

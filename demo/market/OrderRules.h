#pragma once
// The checks an order must pass before the demo market takes it, each refusal with its own code.

#include "market/DemoInstrument.h"
#include "market/Order.h"

#include <QStringList>

#include <functional>

// The accounts of a user id; the broker answers it from its demo users.
using AccountLookup = std::function<QStringList(const QString& user)>;

class COrderRules {
public:
    static constexpr qint64 kMaxLots = 499;

    explicit COrderRules(AccountLookup accounts) : m_accounts(std::move(accounts)) {}

    // In this order: the account is the user's, the code is known (instrument not null), the
    // quantity (a whole number of lots up to 499, or for an odd-lot order of a stock fewer
    // shares than one lot), and for a limit order the price (inside the limits, on the ladder).
    EOrderError Check(const SOrderRequest& request, const CDemoInstrument* instrument) const;
    // Why an order cannot be cancelled: not found among the user's orders (null), already
    // cancelled or filled.
    static EOrderError CheckCancel(const SOrder* order);

private:
    static EOrderError CheckQuantity(const SOrderRequest& request, const CDemoInstrument& instrument);

    AccountLookup m_accounts;
};

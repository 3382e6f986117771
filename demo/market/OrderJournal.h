#pragma once
// Where the order book keeps its orders beyond the process: each change of an order (placed,
// filled, cancelled) is written before anyone hears of it, so an order a client was told of
// survives a crash of the broker.

#include "market/Order.h"

class IOrderJournal {
public:
    virtual ~IOrderJournal() = default;
    // Stores the order as it now is; false when it could not be stored durably.
    virtual bool Record(const SOrder& order) = 0;
};

#pragma once
// Orders of the demo market, what happens to them, and the codes it refuses them with (the
// "error" rows of tools/codedata/master.toml).

#include <QDateTime>
#include <QString>

enum class EOrderError : int {
    None = 0,
    AccountNotUsers = 80001,
    UnknownCode = 80002,
    ZeroQuantity = 80003,
    AboveMaxLots = 80004,
    NotWholeLot = 80005,
    OddLotNotBelowLot = 80006,
    NoOddLots = 80007,
    OffLadder = 80008,
    OutsideLimits = 80009,
    AlreadyCancelled = 80010,
    AlreadyFilled = 80011,
    NoSuchOrder = 80012,
};

enum class EOrderSide { Buy, Sell };
enum class EPriceType { Limit, Market };

struct SOrderRequest {
    QString user;
    QString account;
    QString code;
    EOrderSide side = EOrderSide::Buy;
    EPriceType priceType = EPriceType::Limit;
    double price = 0;    // of a limit order
    qint64 quantity = 0; // shares for stocks, contracts for futures and options
    bool oddLot = false;
    // The client's own key of the order, empty when it gives none: a retry with the same key
    // finds the order the first try placed instead of placing another.
    QString key;
};

enum class EOrderState { Resting, Filled, Cancelled };

struct SOrder {
    qint64 number = 0;
    SOrderRequest request;
    qint64 limit = 0; // cents; 0 for a market order
    EOrderState state = EOrderState::Resting;
    qint64 fillPrice = 0;
    QDateTime time; // of the last change
};

enum class EOrderEventKind { Accepted, Filled, Rejected, Cancelled };

// One change of one user's order. A refused order has number 0; a refused cancel names the
// order it was for.
struct SOrderEvent {
    EOrderEventKind kind = EOrderEventKind::Accepted;
    QString user;
    qint64 number = 0;
    QString account;
    QString code;
    EOrderSide side = EOrderSide::Buy;
    qint64 price = 0; // the fill's price, or the order's limit
    qint64 quantity = 0;
    EOrderError error = EOrderError::None;
    QDateTime time;
};

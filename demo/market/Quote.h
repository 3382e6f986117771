#pragma once
// What the demo market shows of a code: its quote with the five-level book, and price bars.
// Prices and amounts are in cents; volumes in lots (contracts for futures and options).

#include <QDateTime>
#include <QString>

#include <array>

struct SBookLevel {
    qint64 price = 0; // 0: an empty level (beyond a limit)
    qint64 volume = 0;
    qint64 diff = 0; // change of the level's volume since the previous step
};

struct SQuote {
    QString code;
    QDateTime time;
    qint64 steps = 0;
    qint64 reference = 0;
    qint64 upLimit = 0;
    qint64 downLimit = 0;
    // Open, high and low are 0 before the first trade; close is then the reference.
    qint64 open = 0;
    qint64 high = 0;
    qint64 low = 0;
    qint64 close = 0;
    qint64 change = 0;
    double changeRate = 0;  // percent of the reference
    qint64 volume = 0;      // of the last trade
    qint64 totalVolume = 0; // of the day
    qint64 amount = 0;      // of the last trade
    qint64 totalAmount = 0; // of the day
    int tickType = 0;       // 1: the last trade was at the ask, 2: at the bid
    std::array<SBookLevel, 5> bid;
    std::array<SBookLevel, 5> ask;
    qint64 bidVolumeSum = 0;
    qint64 askVolumeSum = 0;
};

struct SBar {
    QDate date;
    QTime time; // start of a minute bar; 00:00 for a daily bar
    qint64 open = 0;
    qint64 high = 0;
    qint64 low = 0;
    qint64 close = 0;
    qint64 volume = 0;
};

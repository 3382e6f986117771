// Price ladders and the limits that follow from them.

#include "market/DemoInstrument.h"

#include <gtest/gtest.h>

namespace {

CTickLadder Ladder(const char* name) {
    return *CTickLadder::FromName(QString::fromLatin1(name));
}

TEST(TickLadderTest, TickOfEachBand) {
    struct Case {
        const char* ladder;
        double price;
        double tick;
    };
    const Case cases[] = {
        {"stock", 9.99, 0.01}, {"stock", 10, 0.05},  {"stock", 49.95, 0.05}, {"stock", 50, 0.1},
        {"stock", 100, 0.5},   {"stock", 500, 1},    {"stock", 1000, 5},     {"etf", 49.99, 0.01},
        {"etf", 50, 0.05},     {"option", 9.9, 0.1}, {"option", 10, 0.5},    {"option", 50, 1},
        {"option", 500, 5},    {"option", 1000, 10}, {"0.05", 1142.5, 0.05}, {"1", 23000, 1},
    };
    for (const Case& c : cases) {
        const CTickLadder ladder = Ladder(c.ladder);
        EXPECT_EQ(ladder.TickAt(*CTickLadder::ToCents(c.price)), *CTickLadder::ToCents(c.tick))
            << c.ladder << " " << c.price;
    }
}

TEST(TickLadderTest, MovesAcrossBandsAndRounds) {
    const CTickLadder stock = Ladder("stock");
    EXPECT_EQ(stock.Down(1000), 999);     // 10.00 down to 9.99
    EXPECT_EQ(stock.Up(999, 2), 1005);    // 9.99, 10.00, 10.05
    EXPECT_EQ(stock.Down(100000), 99900); // 1000 down to 999
    EXPECT_EQ(stock.Down(2, 5), 1);       // never below the lowest price
    EXPECT_TRUE(stock.IsOnLadder(145000));
    EXPECT_FALSE(stock.IsOnLadder(145250)); // 1452.5
    EXPECT_FALSE(stock.IsOnLadder(0));
    EXPECT_EQ(stock.RoundDown(159599), 159500);
    EXPECT_EQ(stock.RoundUp(130501), 131000);
    EXPECT_EQ(stock.RoundUp(996), 996);

    EXPECT_EQ(*CTickLadder::ToCents(32.55), 3255);
    EXPECT_FALSE(CTickLadder::ToCents(1450.001));
    EXPECT_FALSE(CTickLadder::ToCents(std::nan("")));
    EXPECT_FALSE(CTickLadder::FromName(QStringLiteral("0.001")));
    EXPECT_FALSE(CTickLadder::FromName(QStringLiteral("-1")));
    EXPECT_FALSE(CTickLadder::FromName(QStringLiteral("warrant")));
}

TEST(TickLadderTest, LimitsAreTenPercentInsideTheLadder) {
    struct Case {
        const char* ladder;
        qint64 reference;
        qint64 up;
        qint64 down;
    };
    const Case cases[] = {
        {"stock", 145000, 159500, 130500}, // 2330 at 1450: 1595 and 1305
        {"stock", 3255, 3580, 2930},       // 35.805 and 29.295 rounded inwards
        {"stock", 1000, 1100, 900},        // 9.00 lies in the band below 10
        {"option", 10, 20, 10},            // the lowest price still has room above
        {"1", 2300000, 2530000, 2070000},
    };
    for (const Case& c : cases) {
        const CDemoInstrument instrument(QStringLiteral("X"), QStringLiteral("stock"), EInstrumentKind::Stock,
                                         c.reference, Ladder(c.ladder));
        EXPECT_EQ(instrument.UpLimit(), c.up) << c.reference;
        EXPECT_EQ(instrument.DownLimit(), c.down) << c.reference;
    }
}

} // namespace

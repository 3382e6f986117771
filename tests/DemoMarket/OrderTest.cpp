// Orders: the rules that refuse them, fills at once or when the market crosses them, cancels,
// and that each user sees only their own.

#include "MarketFixture.h"

#include <gtest/gtest.h>

namespace {

const QString kAlice = QStringLiteral("alice");
const QString kBob = QStringLiteral("bob");
const QString kAliceAccount = QStringLiteral("S9A95-0000001");
const QString kBobAccount = QStringLiteral("S9A95-0000002");

class OrderTest : public ::testing::Test, public MarketFixture {
protected:
    void SetUp() override {
        for (const QString& user : {kAlice, kBob})
            market.SubscribeOrders(user, [this](const SOrderEvent& event) { events.push_back(event); });
    }
    static SOrderRequest Buy(double price, qint64 quantity = 1000) {
        SOrderRequest r;
        r.user = kAlice;
        r.account = kAliceAccount;
        r.code = QStringLiteral("2330");
        r.price = price;
        r.quantity = quantity;
        return r;
    }
    static SOrderRequest Sell(double price, qint64 quantity = 1000) {
        SOrderRequest r = Buy(price, quantity);
        r.side = EOrderSide::Sell;
        return r;
    }
    static double Price(qint64 cents) { return static_cast<double>(cents) / 100; }
    std::vector<SOrderEvent> TakeEvents() { return std::exchange(events, {}); }

    std::vector<SOrderEvent> events;
};

TEST_F(OrderTest, RulesRefuseWithTheirOwnCodes) {
    using E = EOrderError;
    const auto with = [](SOrderRequest r, auto change) {
        change(r);
        return r;
    };
    const std::pair<SOrderRequest, E> cases[] = {
        {Buy(1600), E::OutsideLimits},
        {Sell(1300), E::OutsideLimits},
        {Buy(1452.5), E::OffLadder},
        {Buy(1450.001), E::OffLadder},
        {with(Buy(1450), [](auto& r) { r.account = kBobAccount; }), E::AccountNotUsers},
        {with(Buy(1450), [](auto& r) { r.account.clear(); }), E::AccountNotUsers},
        {with(Buy(1450), [](auto& r) { r.user = QStringLiteral("carol"); }), E::AccountNotUsers},
        {with(Buy(1450), [](auto& r) { r.code = QStringLiteral("9999"); }), E::UnknownCode},
        {Buy(1450, 0), E::ZeroQuantity},
        {Buy(1450, -1000), E::ZeroQuantity},
        {Buy(1450, 500000), E::AboveMaxLots},
        {Buy(1450, 1500), E::NotWholeLot},
        {with(Buy(1450, 1000), [](auto& r) { r.oddLot = true; }), E::OddLotNotBelowLot},
        {with(Buy(23000, 1),
              [](auto& r) {
                  r.oddLot = true;
                  r.code = QStringLiteral("TXFL6");
              }),
         E::NoOddLots},
        {with(Buy(23000, 500), [](auto& r) { r.code = QStringLiteral("TXFL6"); }), E::AboveMaxLots},
        {with(Buy(23000.5, 1), [](auto& r) { r.code = QStringLiteral("TXFL6"); }), E::OffLadder},
    };
    for (const auto& [request, error] : cases) {
        const SOrderResult result = market.PlaceOrder(request);
        EXPECT_EQ(result.error, error)
            << qPrintable(request.code) << " " << request.price << " " << request.quantity;
        EXPECT_EQ(result.number, 0);
        const std::vector<SOrderEvent> heard = TakeEvents();
        // The refusal reaches the sender only, a user that does not exist no one.
        ASSERT_EQ(heard.size(), request.user == QLatin1String("carol") ? 0u : 1u);
        if (!heard.empty()) {
            EXPECT_EQ(heard[0].kind, EOrderEventKind::Rejected);
            EXPECT_EQ(heard[0].error, error);
            EXPECT_EQ(heard[0].user, request.user);
        }
    }
    EXPECT_TRUE(market.Orders(kAlice).empty());

    // The edges that pass: 499 lots, the limits themselves, 999 odd shares, a market order
    // whatever its price field says.
    const SOrderRequest accepted[] = {
        Buy(1305, 499000), Sell(1595), with(Sell(1595, 999), [](auto& r) { r.oddLot = true; }),
        with(Buy(0), [](auto& r) { r.priceType = EPriceType::Market; }),
        with(Buy(23000, 499), [](auto& r) { r.code = QStringLiteral("TXFL6"); })};
    for (const SOrderRequest& request : accepted)
        EXPECT_EQ(market.PlaceOrder(request).error, E::None) << request.price << " " << request.quantity;
    EXPECT_EQ(market.Orders(kAlice).size(), 5u);
}

TEST_F(OrderTest, MarketableOrdersFillAtOnceAtTheOppositeBest) {
    Step(3);
    const SQuote q = Quote();
    const qint64 tick = 500;
    struct Case {
        SOrderRequest request;
        qint64 fill;
    };
    SOrderRequest marketBuy = Buy(0);
    marketBuy.priceType = EPriceType::Market;
    SOrderRequest marketSell = Sell(0);
    marketSell.priceType = EPriceType::Market;
    const Case cases[] = {
        {Buy(Price(q.ask[0].price)), q.ask[0].price},
        {Buy(Price(q.ask[0].price + 2 * tick)), q.ask[0].price}, // a better limit still gets the ask
        {Sell(Price(q.bid[0].price)), q.bid[0].price},
        {Sell(Price(q.bid[0].price - tick)), q.bid[0].price},
        {marketBuy, q.ask[0].price},
        {marketSell, q.bid[0].price},
    };
    for (const Case& c : cases) {
        const SOrderResult result = market.PlaceOrder(c.request);
        ASSERT_GT(result.number, 0);
        const std::vector<SOrderEvent> heard = TakeEvents();
        ASSERT_EQ(heard.size(), 2u);
        EXPECT_EQ(heard[0].kind, EOrderEventKind::Accepted);
        EXPECT_EQ(heard[1].kind, EOrderEventKind::Filled);
        EXPECT_EQ(heard[1].number, result.number);
        EXPECT_EQ(heard[1].price, c.fill);
        EXPECT_EQ(heard[1].quantity, 1000);
        EXPECT_EQ(heard[1].time, now);
    }
    for (const SOrder& order : market.Orders(kAlice))
        EXPECT_EQ(order.state, EOrderState::Filled);
}

TEST_F(OrderTest, ARestingOrderFillsAtItsPriceWhenTheMarketCrossesIt) {
    Step();
    // Both orders rest at the best prices, on the code's ladder: one tick either way fills them.
    const qint64 price = Quote().bid[0].price;
    const qint64 number = market.PlaceOrder(Buy(Price(price))).number;
    ASSERT_EQ(TakeEvents().size(), 1u); // accepted only
    const qint64 sellPrice = Quote().ask[0].price;
    const qint64 sell = market.PlaceOrder(Sell(Price(sellPrice))).number;
    TakeEvents();
    bool buyFilled = false;
    bool sellFilled = false;
    for (int i = 0; i < 20000 && !(buyFilled && sellFilled); ++i) {
        Step();
        const SQuote q = Quote();
        // No ask at all (a limit-up quote) is no price to buy at.
        const bool buyCrossed = !buyFilled && q.ask[0].price > 0 && q.ask[0].price <= price;
        const bool sellCrossed = !sellFilled && q.bid[0].price >= sellPrice;
        const std::vector<SOrderEvent> heard = TakeEvents();
        ASSERT_EQ(heard.size(), (buyCrossed ? 1u : 0u) + (sellCrossed ? 1u : 0u)) << "step " << i;
        for (const SOrderEvent& event : heard) {
            EXPECT_EQ(event.kind, EOrderEventKind::Filled);
            EXPECT_EQ(event.price, event.number == number ? price : sellPrice);
            (event.number == number ? buyFilled : sellFilled) = true;
        }
    }
    EXPECT_TRUE(buyFilled && sellFilled);
    EXPECT_NE(number, sell);
}

TEST_F(OrderTest, CancelsAreTheOwnersOnlyAndOnlyOnce) {
    Step();
    const qint64 resting = market.PlaceOrder(Buy(1305)).number;
    const qint64 filled = market.PlaceOrder(Buy(1595)).number;
    TakeEvents();

    // Bob can neither see nor cancel Alice's orders; he hears only his own refusal.
    std::vector<SOrderEvent> bobHeard;
    market.SubscribeOrders(kBob, [&](const SOrderEvent& e) { bobHeard.push_back(e); });
    EXPECT_EQ(market.CancelOrder(kBob, resting), EOrderError::NoSuchOrder);
    EXPECT_TRUE(market.Orders(kBob).empty());
    ASSERT_EQ(bobHeard.size(), 1u);
    EXPECT_EQ(bobHeard[0].kind, EOrderEventKind::Rejected);
    EXPECT_TRUE(bobHeard[0].code.isEmpty() && bobHeard[0].account.isEmpty() && bobHeard[0].quantity == 0);
    TakeEvents();

    const std::pair<qint64, EOrderError> cancels[] = {
        {resting, EOrderError::None},
        {resting, EOrderError::AlreadyCancelled},
        {filled, EOrderError::AlreadyFilled},
        {9999, EOrderError::NoSuchOrder},
    };
    for (const auto& [number, error] : cancels) {
        EXPECT_EQ(market.CancelOrder(kAlice, number), error) << number;
        const std::vector<SOrderEvent> heard = TakeEvents();
        ASSERT_EQ(heard.size(), 1u);
        EXPECT_EQ(heard[0].kind,
                  error == EOrderError::None ? EOrderEventKind::Cancelled : EOrderEventKind::Rejected);
        EXPECT_EQ(heard[0].error, error);
        EXPECT_EQ(heard[0].number, number);
    }
    EXPECT_EQ(bobHeard.size(), 1u);

    // The user's list keeps both, as they ended.
    const std::vector<SOrder> orders = market.Orders(kAlice);
    ASSERT_EQ(orders.size(), 2u);
    EXPECT_EQ(orders[0].state, EOrderState::Cancelled);
    EXPECT_EQ(orders[1].state, EOrderState::Filled);
    EXPECT_EQ(orders[1].fillPrice, Quote().ask[0].price);
}

} // namespace

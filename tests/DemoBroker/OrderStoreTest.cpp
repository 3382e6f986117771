// The demo broker's orders on disk: what a restarted broker finds of the day's orders, the order
// key that makes a retry find the first try, and a broker killed while it takes orders.

#include "OrderBodies.h"
#include "StoredBroker.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <map>
#include <random>
#include <set>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A stock order of DEMO01's account through TR 40001, under a key of its own unless one is given.
std::string OrderBody(const std::string& side, int price, int quantity,
                      const std::string& key = orderbodies::NewKey()) {
    return orderbodies::StockOrder("DEMO01", "0012345", side, "2330", price, quantity, key);
}

// The order key of the i-th order of a run.
std::string KeyOf(int i) {
    char key[40];
    std::snprintf(key, sizeof key, "%032d", i);
    return key;
}

// The broker's market with its store, set up as the broker's main does, taking DEMO01's orders.
class CBroker : public CStoredBroker {
public:
    CBroker(const std::string& file, const QDateTime& now) : CStoredBroker(file, now, m_noCa) {}
    // The order number of an accepted order; 0 (with the error code in *error) when refused.
    qint64 Order(const std::string& body, const std::string& user = "DEMO01", uint32_t* error = nullptr) {
        CMainSession session;
        session.userId = user;
        const CTrReply reply = Handle(session, 40001, body);
        if (error) *error = reply.errorCode;
        return reply.errorCode ? 0 : std::stoll(reply.body.substr(0, 6));
    }

private:
    static inline const CConfirmCheck m_noCa; // these orders carry no signatures
};

class OrderStoreTest : public ::testing::Test {
protected:
    std::string File() const { return m_dir.str() + "/orders.db"; }

    TempDir m_dir;
    const QDateTime m_now{QDate(2026, 12, 14), QTime(9, 30, 15, 250)};
};

TEST_F(OrderStoreTest, ARestartedBrokerKeepsTheDaysOrdersAndTheirNumbers) {
    qint64 resting = 0, filled = 0, cancelled = 0;
    {
        CBroker broker(File(), m_now);
        broker.Market().Step();
        resting = broker.Order(OrderBody("B", 1400, 1000));
        filled = broker.Order(OrderBody("B", 1590, 2000)); // above the ask: fills at once
        cancelled = broker.Order(OrderBody("B", 1405, 1000));
        ASSERT_EQ(broker.Market().CancelOrder("DEMO01", cancelled), EOrderError::None);
        EXPECT_EQ(std::set<qint64>({resting, filled, cancelled}), std::set<qint64>({1, 2, 3}));
    }
    CBroker again(File(), m_now);
    const std::vector<SOrder> orders = again.Market().Orders("DEMO01");
    ASSERT_EQ(orders.size(), 3u);
    std::map<qint64, SOrder> byNumber;
    for (const SOrder& order : orders)
        byNumber[order.number] = order;
    EXPECT_EQ(byNumber[resting].state, EOrderState::Resting);
    EXPECT_EQ(byNumber[resting].limit, 140000);
    EXPECT_EQ(byNumber[resting].request.account, "9A950012345");
    EXPECT_EQ(byNumber[filled].state, EOrderState::Filled);
    EXPECT_GT(byNumber[filled].fillPrice, 0);
    EXPECT_EQ(byNumber[filled].request.quantity, 2000);
    EXPECT_EQ(byNumber[cancelled].state, EOrderState::Cancelled);
    // The numbering goes on; the resting order can still be cancelled by its number.
    EXPECT_EQ(again.Order(OrderBody("S", 1590, 1000)), 4);
    EXPECT_EQ(again.Market().CancelOrder("DEMO01", resting), EOrderError::None);
    EXPECT_EQ(again.Market().CancelOrder("DEMO01", cancelled), EOrderError::AlreadyCancelled);

    // A new trading day starts from an empty book and number 1.
    CBroker tomorrow(File(), m_now.addDays(1));
    EXPECT_TRUE(tomorrow.Market().Orders("DEMO01").empty());
    EXPECT_EQ(tomorrow.Order(OrderBody("B", 1400, 1000)), 1);
}

TEST_F(OrderStoreTest, ARetryWithTheSameKeyFindsTheFirstTry) {
    const std::string key = orderbodies::NewKey();
    qint64 first = 0;
    {
        CBroker broker(File(), m_now);
        broker.Market().Step();
        first = broker.Order(OrderBody("B", 1400, 1000, key));
        ASSERT_GT(first, 0);
        EXPECT_EQ(broker.Order(OrderBody("B", 1400, 1000, key)), first);
        // Another key is an order of its own.
        EXPECT_EQ(broker.Order(OrderBody("B", 1400, 1000)), first + 1);
        EXPECT_EQ(broker.Order(OrderBody("B", 1400, 1000)), first + 2);
        // The key is the user's own: another user's order with it is another order.
        uint32_t error = 0;
        const qint64 other =
            broker.Order(orderbodies::StockOrder("DEMO000052", "0034567", "B", "2412", 120, 1000, key),
                         "DEMO000052", &error);
        EXPECT_EQ(error, 0u);
        EXPECT_EQ(other, first + 3);
    }
    // After a restart (the broker's answers of the day gone) the market still finds it by key.
    CBroker again(File(), m_now);
    EXPECT_EQ(again.Order(OrderBody("B", 1400, 1000, key)), first);
    EXPECT_EQ(again.Market().Orders("DEMO01").size(), 3u);
}

// A child process takes 100 keyed orders and reports each acknowledged one through a pipe; it is
// killed at a random moment. Every acknowledged order is in the store exactly once, and
// retrying every key afterwards leaves each key's order there exactly once.
TEST_F(OrderStoreTest, ABrokerKilledWhileOrderingKeepsEveryAcknowledgedOrderOnce) {
    constexpr int kOrders = 100;
    int reports[2];
    ASSERT_EQ(::pipe(reports), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(reports[0]);
        CBroker broker(File(), m_now);
        for (int i = 0; i < kOrders; ++i) {
            const qint64 number =
                broker.Order(OrderBody("B", 1400 - 5 * (i % 20), 1000, KeyOf(i)));
            const std::string line = std::to_string(i) + " " + std::to_string(number) + "\n";
            if (::write(reports[1], line.data(), line.size()) != ssize_t(line.size())) ::_exit(2);
        }
        ::_exit(0);
    }
    ::close(reports[1]);
    std::mt19937 draw{std::random_device{}()};
    const int killAfter = std::uniform_int_distribution<int>(1, kOrders - 10)(draw);
    std::map<int, qint64> acknowledged;
    std::string pending;
    char buffer[256];
    bool killed = false;
    for (ssize_t n; (n = ::read(reports[0], buffer, sizeof buffer)) > 0;) {
        pending.append(buffer, size_t(n));
        for (size_t end; (end = pending.find('\n')) != std::string::npos; pending.erase(0, end + 1)) {
            const std::string line = pending.substr(0, end);
            acknowledged[std::stoi(line)] = std::stoll(line.substr(line.find(' ') + 1));
        }
        if (!killed && int(acknowledged.size()) >= killAfter) {
            ::kill(child, SIGKILL);
            killed = true;
        }
    }
    ::close(reports[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(killed);
    ASSERT_GE(int(acknowledged.size()), killAfter);

    CBroker broker(File(), m_now);
    std::map<std::string, int> keys;
    std::map<qint64, std::string> stored;
    for (const SOrder& order : broker.Market().Orders("DEMO01")) {
        ++keys[order.request.key.toStdString()];
        EXPECT_TRUE(stored.emplace(order.number, order.request.key.toStdString()).second) << order.number;
    }
    for (const auto& [index, number] : acknowledged) {
        SCOPED_TRACE(index);
        EXPECT_GT(number, 0);
        EXPECT_EQ(keys[KeyOf(index)], 1);
        EXPECT_EQ(stored[number], KeyOf(index));
    }
    // The client retries every order it sent: the acknowledged ones are found, the others are
    // placed now, once each, with numbers after the ones taken.
    const qint64 highest = stored.empty() ? 0 : stored.rbegin()->first;
    for (int i = 0; i < kOrders; ++i) {
        const qint64 number =
            broker.Order(OrderBody("B", 1400 - 5 * (i % 20), 1000, KeyOf(i)));
        if (acknowledged.count(i)) {
            EXPECT_EQ(number, acknowledged[i]) << i;
        } else if (!keys.count(KeyOf(i))) {
            EXPECT_GT(number, highest) << i;
        }
    }
    std::set<std::string> after;
    for (const SOrder& order : broker.Market().Orders("DEMO01"))
        EXPECT_TRUE(after.insert(order.request.key.toStdString()).second) << order.request.key.toStdString();
    EXPECT_EQ(after.size(), size_t(kOrders));
}

} // namespace

// The order reports of a market that fills on its own thread, reaching main-server connections
// that log in and hang up meanwhile: a report for a connection that is gone is dropped, a
// connection that has gone follows its user no more, and one that stays hears its reports.

#include "BrokerClient.h"

#include "DemoBroker/DemoUsers.h"
#include "market/DemoMarket.h"
#include "market/ReferenceFile.h"
#include "server/MainServer.h"
#include "state/BrokerState.h"
#include "trs/OrderReports.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

constexpr uint32_t kLogin = 20000;
const QString kUser = QStringLiteral("DEMO01");

// The reports as the broker makes them, with the subscriptions still open counted.
class CCountedReports : public CPushSource {
public:
    explicit CCountedReports(CPushSource& reports) : m_reports(reports) {}
    int Subscribe(const std::string& user, Send send) override {
        ++made;
        ++open;
        return m_reports.Subscribe(user, std::move(send));
    }
    void Unsubscribe(int id) override {
        --open;
        m_reports.Unsubscribe(id);
    }
    std::atomic<int> made{0}, open{0};

private:
    CPushSource& m_reports;
};

// Runs the event loop of the server until the condition holds or a generous bound passes.
bool ServeUntil(const std::function<bool()>& condition) {
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > 120000) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    return true;
}

TEST(ReportLifetimeTest, ConnectionsThatHangUpWhileTheMarketFillsTheirOrders) {
    static int argc = 1;
    static char name[] = "reports";
    static char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);

    CDemoMarket market(
        CReferenceFile::Shipped(), [] { return QDateTime::currentDateTime(); }, CDemoUsers::TradingAccounts);
    COrderReports orderReports({&market}, CReportPriceScale(std::string(ZEL_SOURCE_DIR) +
                                                            "/installation/Data/Code/CellFmt.txt"));
    CCountedReports reports(orderReports);
    // The login reduced to what the server follows: the session's user.
    CTrRegistry registry;
    registry.Add(kLogin, CTrRegistry::Access::Anyone, [](CMainSession& session, const CTrRequest&) {
        session.userId = kUser.toStdString();
        return CTrReply{};
    });
    CBrokerState state;
    auto server = std::make_unique<CMainServer>(state, registry, CMainServer::Options{});
    server->SetPushSource(&reports);
    const uint16_t port = server->Listen();
    ASSERT_NE(port, 0);

    // Orders rest at the best prices, one tick from a fill, and fill as the market steps.
    const QString account = CDemoUsers::TradingAccounts(kUser).first();
    const auto placeResting = [&] {
        const std::optional<SQuote> quote = market.Quote("2330");
        for (const EOrderSide side : {EOrderSide::Buy, EOrderSide::Sell}) {
            SOrderRequest order;
            order.user = kUser;
            order.account = account;
            order.code = "2330";
            order.side = side;
            order.price = double(side == EOrderSide::Buy ? quote->bid[0].price : quote->ask[0].price) / 100;
            order.quantity = 1000;
            market.PlaceOrder(order);
        }
    };
    market.Step();
    market.Start(std::chrono::milliseconds(1));

    // One connection stays logged in and reads its reports on a thread of its own.
    std::atomic<int> heard{0};
    std::atomic<bool> stop{false};
    std::thread watcher([&] {
        CBrokerClient client(port);
        if (!client.Connected() || !client.Call(kLogin, "").ok) return;
        while (!stop) {
            const CBrokerReply reply = client.Read();
            if (reply.ok && reply.header.trNumber >= 190082 && reply.header.trNumber <= 190085) ++heard;
        }
    });
    ASSERT_TRUE(ServeUntil([&] { return reports.open == 1; }));

    // The others log in and hang up: some at once with frames still to be served (the server
    // serves them after the hang-up), some once logged in.
    constexpr int kConnections = 60;
    std::atomic<bool> done{false};
    std::thread callers([&] {
        for (int i = 0; i < kConnections; ++i) {
            placeResting();
            CBrokerClient client(port);
            std::string frames;
            for (int frame = 0; frame < 20; ++frame)
                frames += client.Frame(kLogin, "");
            if (i % 2) {
                client.Call(kLogin, "");
            }
            client.SendRaw(frames);
            client.Socket().close();
        }
        done = true;
    });
    const bool settled = ServeUntil([&] { return done && reports.open == 1 && heard > 0; });
    callers.join();
    EXPECT_TRUE(settled) << reports.open << " subscriptions open, " << heard << " reports heard";
    EXPECT_GE(reports.made, kConnections + 1);

    // The server goes while the market still fills: its last connection's subscription ends with it.
    server.reset();
    stop = true;
    watcher.join();
    market.Stop();
    EXPECT_EQ(reports.open, 0);
}

} // namespace

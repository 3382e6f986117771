// The demo broker while one client pipelines orders: one user's connection sends 100,000 buy
// orders that rest in the book (each accepted, journaled and reported), in batches of 500 frames
// sent back to back, reading the answers of a batch before it sends the next. Meanwhile a logged-in
// client sends keep-alives on its main connection, and every second another client connects,
// exchanges keys and logs in. Prints the keep-alive and login times on a quiet broker and during
// the flood, and the time the first and the last batches took; the goals are a 99th-percentile
// keep-alive answer within 50 ms and every login within 1 s during the flood.

#include "DemoBrokerFixture.h"
#include "LoadFigures.h"
#include "OrderBodies.h"
#include "ZelCommon/files/EnvMgr.h"
#include "ZelCommon/system/FileLimit.h"

#include <QCoreApplication>
#include <QFile>

#include <atomic>
#include <mutex>
#include <thread>

namespace {

using namespace loadbench;
constexpr int kOrders = 100000;
constexpr int kBatch = 500;
constexpr int kBatchesCompared = 10; // the first and the last ones
constexpr double kKeepAliveGoalMs = 50;
constexpr double kLoginGoalMs = 1000;
// Three users, so that the flooder's order reports reach neither of the others.
const char* const kFlooder = "DEMO01";
const char* const kKeptAlive = "DEMO000071";
const char* const kLateUser = "DEMO00023";

struct Flood {
    std::atomic<bool> done{false};
    std::atomic<int> answered{0};
    int accepted = 0, refused = 0;
    uint32_t firstRefusal = 0;
    std::vector<double> batchMs;
    std::string failure;
};

// The flooder's side: its own keyed, logged-in connection (the crypto object is shared with the
// main thread, under cryptoLock), then every order in batches, each frame sealed under its own
// header before the batch goes out.
void RunFlood(uint16_t port, CClientCrypto& crypto, std::mutex& cryptoLock, const std::string& login,
              const std::vector<std::string>& orders, Flood& flood) {
    CBrokerClient client(port);
    {
        const std::lock_guard lock(cryptoLock);
        if (!client.Connected() || !ExchangeKeys(client, crypto)) flood.failure = "no session key";
        else if (CallSealed(client, crypto, 20000, login).header.errorCode != 0)
            flood.failure = "the flooder's login failed";
    }
    for (size_t first = 0; flood.failure.empty() && first < orders.size(); first += kBatch) {
        const size_t end = std::min(orders.size(), first + kBatch);
        std::string frames;
        {
            const std::lock_guard lock(cryptoLock);
            for (size_t i = first; i < end; ++i)
                frames += crypto.SealedFrame(client, 40001, orders[i]);
        }
        const Clock::time_point start = Clock::now();
        client.SendRaw(frames);
        // The order reports pushed to the flooder come between the answers.
        for (size_t answers = first; answers < end;) {
            const CBrokerReply reply = client.Read();
            if (!reply.ok) {
                flood.failure = "the connection ended after " + std::to_string(answers) + " answers";
                break;
            }
            if (reply.header.trNumber != 40001) continue;
            if (reply.header.errorCode == 0)
                ++flood.accepted;
            else if (flood.refused++ == 0)
                flood.firstRefusal = reply.header.errorCode;
            ++answers;
            ++flood.answered;
        }
        flood.batchMs.push_back(MillisecondsSince(start));
    }
    flood.done = true;
}

// Connect, key exchange and login of another client, in milliseconds; negative when it failed.
double LateLogin(uint16_t port, CClientCrypto& crypto, std::mutex& cryptoLock, const std::string& login) {
    const Clock::time_point start = Clock::now();
    CBrokerClient client(port);
    const std::lock_guard lock(cryptoLock);
    if (!client.Connected() || !ExchangeKeys(client, crypto)) return -1;
    const CBrokerReply reply = CallSealed(client, crypto, 20000, login);
    return reply.ok && reply.header.errorCode == 0 ? MillisecondsSince(start) : -1;
}

double Mean(const std::vector<double>& values, size_t from, size_t count) {
    double sum = 0;
    for (size_t i = from; i < from + count; ++i)
        sum += values[i];
    return count ? sum / double(count) : 0;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    CFileLimit::Raise();
    // The broker reads the order TRs' layouts from its installation.
    QFile definitions(QString::fromStdString(orderbodies::DefinitionsFile()));
    if (!definitions.open(QIODevice::ReadOnly)) return 1;
    CDemoBrokerFixture broker({{"Request/ZelOrder.fgx", definitions.readAll().toStdString()}});
    if (!broker.Start()) {
        std::fprintf(stderr, "the broker did not start:\n%s\n", broker.Output().c_str());
        return 1;
    }
    CEnvMgr::Reset(broker.Root() + "/Bin/Pelion");
    CClientCrypto crypto;
    std::mutex cryptoLock;
    CBrokerClient main(broker.MainPort());
    if (!crypto.Load(std::string(ZEL_BINARY_DIR) + "/Bin") || !crypto.MakeKey()) return 1;
    if (!ExchangeKeys(main, crypto)) return 1;
    if (CallSealed(main, crypto, 20000, LoginBody(kKeptAlive, broker.Password(kKeptAlive)))
            .header.errorCode != 0)
        return 1;
    const std::string lateLogin = LoginBody(kLateUser, broker.Password(kLateUser));
    const std::string flooderLogin = LoginBody(kFlooder, broker.Password(kFlooder));
    // Buys well under the market: every one rests in the book.
    std::vector<std::string> orders;
    orders.reserve(kOrders);
    for (int i = 0; i < kOrders; ++i)
        orders.push_back(orderbodies::StockOrder(kFlooder, "0012345", "B", "2330", 1350, 1000));

    const Figures quietKeepAlive = Measure(300, 5, [&] { return KeepAlive(main); });
    const Figures quietLogin =
        Measure(5, 20, [&] { return LateLogin(broker.MainPort(), crypto, cryptoLock, lateLogin); });

    Flood flood;
    std::thread flooder(RunFlood, broker.MainPort(), std::ref(crypto), std::ref(cryptoLock),
                        std::cref(flooderLogin), std::cref(orders), std::ref(flood));
    // Measured from the first answers on, until the last batch is answered.
    while (!flood.done && flood.answered == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::vector<double> keepAlives, logins;
    Clock::time_point nextLogin = Clock::now();
    while (!flood.done) {
        keepAlives.push_back(KeepAlive(main));
        if (Clock::now() >= nextLogin) {
            logins.push_back(LateLogin(broker.MainPort(), crypto, cryptoLock, lateLogin));
            nextLogin = Clock::now() + std::chrono::seconds(1);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    flooder.join();
    const Figures floodKeepAlive = Summarize(keepAlives);
    const Figures floodLogin = Summarize(logins);

    if (!flood.failure.empty()) std::printf("the flood stopped: %s\n", flood.failure.c_str());
    std::printf("orders answered: %d accepted, %d refused (the first with %u), of %d in batches of %d\n",
                flood.accepted, flood.refused, flood.firstRefusal, kOrders, kBatch);
    const size_t batches = flood.batchMs.size();
    if (batches >= 2 * kBatchesCompared) {
        const double early = Mean(flood.batchMs, 0, kBatchesCompared);
        const double late = Mean(flood.batchMs, batches - kBatchesCompared, kBatchesCompared);
        std::printf(
            "a batch of %d orders: %.1f ms among the first %d batches, %.1f ms among the last %d (%.2f ms "
            "and %.2f ms an order)\n",
            kBatch, early, kBatchesCompared, late, kBatchesCompared, early / kBatch, late / kBatch);
    }
    std::printf("keep-alive, quiet broker: median %.2f ms, p99 %.2f ms, slowest %.2f ms, failed %d\n",
                quietKeepAlive.median, quietKeepAlive.p99, quietKeepAlive.slowest, quietKeepAlive.failed);
    std::printf(
        "keep-alive, during the flood: median %.2f ms, p99 %.2f ms, slowest %.2f ms, failed %d of %zu\n",
        floodKeepAlive.median, floodKeepAlive.p99, floodKeepAlive.slowest, floodKeepAlive.failed,
        keepAlives.size());
    std::printf("login, quiet broker: median %.1f ms, slowest %.1f ms, failed %d\n", quietLogin.median,
                quietLogin.slowest, quietLogin.failed);
    std::printf("login, during the flood: median %.1f ms, slowest %.1f ms, failed %d of %zu\n\n",
                floodLogin.median, floodLogin.slowest, floodLogin.failed, logins.size());
    const bool flooded = flood.failure.empty() && flood.accepted == kOrders;
    const bool keepAliveMet = flooded && floodKeepAlive.failed == 0 && floodKeepAlive.p99 <= kKeepAliveGoalMs;
    PrintGoal("keep-alive during the order flood, p99", floodKeepAlive.p99, floodKeepAlive, "ms",
              kKeepAliveGoalMs, keepAliveMet);
    // Every login counts: the slowest is the measure.
    const bool loginMet =
        flooded && floodLogin.failed == 0 && floodLogin.answered > 0 && floodLogin.slowest <= kLoginGoalMs;
    PrintGoal("login during the order flood, slowest", floodLogin.slowest, floodLogin, "ms", kLoginGoalMs,
              loginMet);
    return keepAliveMet && loginMet ? 0 : 1;
}

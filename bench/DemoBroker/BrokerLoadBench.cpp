// The demo broker under a bounded loopback flood. A client logs in on the main server and asks
// the file server for its account file (with its proof) again and again: first on a quiet
// broker, then with 2,000 idle connections open on the file server (from 40 loopback addresses)
// and 16 threads guessing the proxy password. Prints the median and the slowest answer of each
// phase and their ratio; the goal is every answer within 50 ms under the flood.

#include "BrokerClient.h"
#include "DemoBrokerFixture.h"
#include "ZelCommon/EnvMgr.h"
#include "ZelCommon/FileLimit.h"
#include "versign/AccountProof.h"

#include <QCoreApplication>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kIdle = 2000;
constexpr int kGuessers = 16;
constexpr int kRequests = 60;
constexpr double kGoalMs = 50;

std::string Field(const std::string& value, size_t width) {
    std::string out = value.substr(0, width);
    out.resize(width, ' ');
    return out;
}

// The logged-in client's file connection: each request proves the account file under the
// challenge of the reply before.
class AccountFetcher {
public:
    AccountFetcher(uint16_t port, std::string key) : m_client(port, true), m_key(std::move(key)) {
        m_challenge = Ask("Orvexa2/./ZelVerTbl.fgx", {}).second;
    }
    // Milliseconds to the answer; negative when it failed.
    double Fetch() {
        const std::string file = "acnt/DEMO01/account.dat.gz";
        const Clock::time_point start = Clock::now();
        const auto [error, challenge] = Ask(file, CAccountProof::Make(m_key, m_challenge, file, "0"));
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        m_challenge = challenge;
        return error == 0 ? ms : -1;
    }

private:
    std::pair<uint32_t, std::string> Ask(const std::string& key, const std::string& proof) {
        const std::string body = key + '\x01' + '0' + '\x01' + (proof.empty() ? "" : proof + '\x01');
        m_client.SendRaw(m_client.Frame(30001, body));
        CBrokerReply reply = m_client.Read();
        if (!reply.ok) return {~0u, {}};
        return {reply.header.errorCode, std::string(reply.header.userId, CAccountProof::kChallengeSize)};
    }
    CBrokerClient m_client;
    std::string m_key, m_challenge;
};

struct Figures {
    double median = 0, fastest = 0, slowest = 0;
    int failed = 0;
};

Figures Measure(AccountFetcher& fetcher) {
    std::vector<double> times;
    Figures figures;
    for (int i = 0; i < kRequests; ++i) {
        const double ms = fetcher.Fetch();
        if (ms < 0)
            ++figures.failed;
        else
            times.push_back(ms);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (times.empty()) return figures;
    std::sort(times.begin(), times.end());
    figures.median = times[times.size() / 2];
    figures.fastest = times.front();
    figures.slowest = times.back();
    return figures;
}

// One guesser: CONNECT with a wrong password from its own address, again and again.
void Guess(uint16_t port, const QString& from, const std::atomic<bool>& stop, std::atomic<int>& answers) {
    while (!stop) {
        QTcpSocket socket;
        socket.bind(QHostAddress(from), 0);
        socket.connectToHost("127.0.0.1", port);
        if (!socket.waitForConnected(5000)) continue;
        socket.write("CONNECT 127.0.0.1:1 HTTP/1.0\r\nProxy-Authorization: Basic " +
                     QByteArray("proxy:guess").toBase64() + "\r\n\r\n");
        if (socket.waitForReadyRead(10000)) ++answers;
    }
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    CFileLimit::Raise();
    CDemoBrokerFixture broker;
    if (!broker.Start()) {
        std::fprintf(stderr, "the broker did not start:\n%s\n", broker.Output().c_str());
        return 1;
    }
    CEnvMgr::Reset(broker.Root() + "/Bin/Pelion");
    // Log in on the main server, as the communications process does.
    CClientCrypto crypto;
    CBrokerClient main(broker.MainPort());
    if (!crypto.Load(std::string(ZEL_BINARY_DIR) + "/Bin") || !crypto.MakeKey()) return 1;
    CBrokerReply key = main.Call(10, "");
    if (main.Call(11, crypto.KeyBlock(key.body.substr(3))).header.errorCode != 0) return 1;
    const std::string password = broker.Password("DEMO01");
    if (CallSealed(main, crypto, 20000,
                   Field("DEMO01", 10) + Field(password, 20) + "E" + std::string(19, '0'))
            .header.errorCode != 0)
        return 1;
    AccountFetcher fetcher(broker.FilePort(), CAccountProof::DeriveKey("DEMO01", password));

    const Figures quiet = Measure(fetcher);

    std::vector<std::unique_ptr<QTcpSocket>> idle;
    for (int i = 0; i < kIdle; ++i) {
        auto socket = std::make_unique<QTcpSocket>();
        socket->bind(QHostAddress(QString("127.0.1.%1").arg(1 + i % 40)), 0);
        socket->connectToHost("127.0.0.1", broker.FilePort());
        if (socket->waitForConnected(5000)) idle.push_back(std::move(socket));
    }
    std::atomic<bool> stop{false};
    std::atomic<int> answers{0};
    std::vector<std::thread> guessers;
    for (int i = 0; i < kGuessers; ++i)
        guessers.emplace_back(Guess, broker.ProxyPort(), QString("127.0.2.%1").arg(i + 1), std::cref(stop),
                              std::ref(answers));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const Figures loaded = Measure(fetcher);
    stop = true;
    for (std::thread& guesser : guessers)
        guesser.join();

    std::printf("idle connections open: %zu of %d; proxy answers to the guessers: %d\n", idle.size(), kIdle,
                answers.load());
    std::printf("file request, quiet broker: median %.2f ms, slowest %.2f ms, failed %d\n", quiet.median,
                quiet.slowest, quiet.failed);
    std::printf("file request, under the flood: median %.2f ms, slowest %.2f ms, failed %d\n", loaded.median,
                loaded.slowest, loaded.failed);
    if (quiet.median > 0) std::printf("flooded / quiet median: %.2f\n", loaded.median / quiet.median);
    // The summary line bench/run-all reads: the slowest answer is the measure, so there is no
    // spread to miss it within.
    const bool met = loaded.failed == 0 && loaded.slowest <= kGoalMs;
    std::printf("\nfile request under the flood, slowest (ms): %.3g (spread %.3g to %.3g over %zu requests, wall "
                "time: across processes; goal: at most %g) %s\n",
                loaded.slowest, loaded.fastest, loaded.slowest, size_t(kRequests - loaded.failed), kGoalMs,
                met ? "met" : "MISSED");
    return met ? 0 : 1;
}

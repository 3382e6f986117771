// The demo broker under a bounded loopback flood. A client logs in on the main server and asks
// the file server for its account file (with its proof) again and again: first on a quiet
// broker, then with 2,000 idle connections open on the file server (from 40 loopback addresses)
// and 16 threads guessing the proxy password. Then the same client sends keep-alives on its main
// connection, on a quiet broker and while 16 connections guess a user's password at the main
// server's login (each guess costs a slow hash). Prints the median and the slowest answers of each
// phase and their ratios; the goals are every file answer within 50 ms under the first flood and a
// 99th-percentile keep-alive answer within 50 ms under the login flood.

#include "DemoBrokerFixture.h"
#include "LoadFigures.h"
#include "ZelCommon/files/EnvMgr.h"
#include "ZelCommon/system/FileLimit.h"
#include "versign/AccountProof.h"

#include <QCoreApplication>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using namespace loadbench;
constexpr int kIdle = 2000;
constexpr int kGuessers = 16;
constexpr int kRequests = 60;
constexpr int kKeepAlives = 300;
constexpr double kGoalMs = 50;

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

// One guesser at the main server: a keyed connection that sends a wrong password for a user again
// and again (the sealed login body is the same each time).
void GuessLogin(uint16_t port, CClientCrypto& crypto, std::mutex& cryptoLock, const std::string& login,
                const std::atomic<bool>& stop, std::atomic<int>& answers) {
    CBrokerClient client(port);
    {
        const std::lock_guard lock(cryptoLock);
        if (!ExchangeKeys(client, crypto)) return;
    }
    while (!stop) {
        // Each guess sealed anew: the broker takes a sealed body once, under its own header.
        std::string frame;
        {
            const std::lock_guard lock(cryptoLock);
            frame = crypto.SealedFrame(client, 20000, login);
        }
        client.SendRaw(frame);
        if (!client.Read().ok) return;
        ++answers;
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
    if (!ExchangeKeys(main, crypto)) return 1;
    const std::string password = broker.Password("DEMO01");
    if (CallSealed(main, crypto, 20000, LoginBody("DEMO01", password)).header.errorCode != 0) return 1;
    AccountFetcher fetcher(broker.FilePort(), CAccountProof::DeriveKey("DEMO01", password));

    const Figures quiet = Measure(kRequests, 20, [&] { return fetcher.Fetch(); });
    const Figures quietKeepAlive = Measure(kKeepAlives, 5, [&] { return KeepAlive(main); });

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
    const Figures loaded = Measure(kRequests, 20, [&] { return fetcher.Fetch(); });
    stop = true;
    for (std::thread& guesser : guessers)
        guesser.join();
    guessers.clear();

    stop = false;
    std::atomic<int> loginAnswers{0};
    std::mutex cryptoLock;
    const std::string guess = LoginBody("DEMO00023", "guess");
    for (int i = 0; i < kGuessers; ++i)
        guessers.emplace_back(GuessLogin, broker.MainPort(), std::ref(crypto), std::ref(cryptoLock),
                              std::cref(guess), std::cref(stop), std::ref(loginAnswers));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const Figures guessed = Measure(kKeepAlives, 5, [&] { return KeepAlive(main); });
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
    std::printf("login answers to the guessers: %d\n", loginAnswers.load());
    std::printf("keep-alive, quiet broker: median %.2f ms, p99 %.2f ms, failed %d\n", quietKeepAlive.median,
                quietKeepAlive.p99, quietKeepAlive.failed);
    std::printf("keep-alive, under the login flood: median %.2f ms, p99 %.2f ms, failed %d\n", guessed.median,
                guessed.p99, guessed.failed);
    if (quietKeepAlive.p99 > 0) std::printf("flooded / quiet p99: %.2f\n", guessed.p99 / quietKeepAlive.p99);
    // The summary line bench/run-all reads: the slowest answer is the measure, so there is no
    // spread to miss it within.
    const bool met = loaded.failed == 0 && loaded.slowest <= kGoalMs;
    std::printf("\n");
    PrintGoal("file request under the flood, slowest", loaded.slowest, loaded, "ms", kGoalMs, met);
    // The 99th percentile is the measure; the spread shown is that of all the answers.
    const bool keepAliveMet = guessed.failed == 0 && loginAnswers > 0 && guessed.p99 <= kGoalMs;
    PrintGoal("keep-alive under the login flood, p99", guessed.p99, guessed, "ms", kGoalMs, keepAliveMet);
    return met && keepAliveMet ? 0 : 1;
}

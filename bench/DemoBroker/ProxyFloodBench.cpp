// The demo broker's CONNECT proxy under a flood of wrong answers: 2,000 connections each send one
// wrong proxy password and hold their connection open; once every one of them has been written,
// a client sends the right password, asking again after a 503 as the client does after a refused
// tunnel. Measured: the time from its first request to its 200, in a few rounds (each round's
// flood answered and closed before the next), and how the flood was answered. Goal: the 200
// within 2 s in every round.

#include "DemoBrokerFixture.h"
#include "LoadFigures.h"
#include "ZelCommon/system/FileLimit.h"

#include <QCoreApplication>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace loadbench;
constexpr int kFlood = 2000;
constexpr int kRounds = 3;
constexpr double kGoalMs = 2000;

std::string ConnectRequest(uint16_t mainPort, const std::string& credentials) {
    return "CONNECT 127.0.0.1:" + std::to_string(mainPort) + " HTTP/1.0\r\nProxy-Authorization: Basic " +
           QByteArray::fromStdString(credentials).toBase64().toStdString() + "\r\n\r\n";
}

// The status line of a reply, once it came (empty when none came within the time).
std::string StatusLine(QTcpSocket& socket, int milliseconds) {
    QByteArray answer = socket.readAll();
    while (!answer.contains("\r\n") && socket.waitForReadyRead(milliseconds))
        answer += socket.readAll();
    return answer.left(answer.indexOf("\r\n")).toStdString();
}

struct Round {
    double ms = -1; // to the right password's 200; negative when it never came
    int attempts = 0, wrong = 0, unchecked = 0, other = 0;
};

Round Flood(const CDemoBrokerFixture& broker, const std::string& password) {
    Round round;
    const std::string guess = ConnectRequest(broker.MainPort(), "proxy:guess");
    std::vector<std::unique_ptr<QTcpSocket>> flood;
    for (int i = 0; i < kFlood; ++i) {
        auto socket = std::make_unique<QTcpSocket>();
        socket->connectToHost("127.0.0.1", broker.ProxyPort());
        if (!socket->waitForConnected(5000)) continue;
        socket->write(guess.data(), qint64(guess.size()));
        socket->waitForBytesWritten(5000);
        flood.push_back(std::move(socket));
    }
    const Clock::time_point start = Clock::now();
    const std::string right = ConnectRequest(broker.MainPort(), "proxy:" + password);
    for (std::string status; status != "HTTP/1.0 200 Connection established" && round.attempts < 20;) {
        QTcpSocket socket;
        socket.connectToHost("127.0.0.1", broker.ProxyPort());
        if (!socket.waitForConnected(5000)) break;
        ++round.attempts;
        socket.write(right.data(), qint64(right.size()));
        status = StatusLine(socket, 15000);
        if (status == "HTTP/1.0 200 Connection established") round.ms = MillisecondsSince(start);
        else if (status != "HTTP/1.0 503 Service Unavailable") break;
    }
    for (auto& socket : flood) {
        const std::string status = StatusLine(*socket, 15000);
        if (status == "HTTP/1.0 407 Proxy Authentication Required") ++round.wrong;
        else if (status == "HTTP/1.0 503 Service Unavailable") ++round.unchecked;
        else ++round.other;
    }
    round.other += kFlood - int(flood.size());
    return round;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    CFileLimit::Raise();
    if (CFileLimit::Current() < kFlood + 200) {
        std::fprintf(stderr, "the open-file limit is too low for %d connections\n", kFlood);
        return 1;
    }
    CDemoBrokerFixture broker;
    if (!broker.Start()) {
        std::fprintf(stderr, "the broker did not start:\n%s\n", broker.Output().c_str());
        return 1;
    }
    const std::string password = broker.Password("proxy");
    std::vector<double> times;
    bool answered = true;
    for (int i = 0; i < kRounds; ++i) {
        const Round round = Flood(broker, password);
        std::printf("round %d: the right password's 200 after %.0f ms, %d request(s); the flood: %d answered "
                    "407, %d refused unchecked with 503, %d otherwise\n",
                    i + 1, round.ms, round.attempts, round.wrong, round.unchecked, round.other);
        times.push_back(round.ms);
        answered = answered && round.ms >= 0 && round.other == 0;
    }
    const Figures figures = Summarize(times);
    const bool met = answered && figures.failed == 0 && figures.slowest <= kGoalMs;
    std::printf("\n");
    PrintGoal("the right proxy password after 2,000 wrong ones held open, slowest", figures.slowest, figures, "ms",
              kGoalMs, met);
    return met ? 0 : 1;
}

// 1 KB reports from a local server: through the main-server connection of a keyed session whose
// TR table lists their type, as the broker pushes them (receive thread, queue, received-packet
// thread, delivery to an owner window on the UI thread), against a plain blocking read loop of
// the same frames from the same kind of server, in the same run. Goal: at most 3 times the plain
// loop (two thread hand-offs per report, some microseconds, against reports that take
// milliseconds to cross the network). Wall time: the work is across threads. Every wait for
// frames has a bound: a run whose frames stop coming fails with a line saying so.

#include "ConnTestSupport.h"
#include "Pelion/conn/ConnTCPMainServer.h"
#include "Pelion/frames/ConnMsgTTbl.h"
#include "ServerPacketHeader.h"

#include <QCoreApplication>
#include <QTimer>

#include "RatioReporter.h"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr int kBatch = 200;
constexpr size_t kBody = 1024;
// How long a batch may take before the run fails.
constexpr std::chrono::seconds kBatchLimit{30};
constexpr uint32_t kReportTr = 190082;

// A report of a pushed type, sealed as on a keyed session (the connection passes bodies on
// unopened, so the flag is all it reads).
std::string Reply() {
    ServerPacketHeader header;
    header.trNumber = kReportTr;
    header.encrypted = 1;
    std::string wire(4 + ServerPacketHeader::kSize + kBody, 'r');
    uint32_t length = htonl(kBody);
    std::memcpy(wire.data(), &length, 4);
    header.Write(reinterpret_cast<uint8_t*>(wire.data() + 4));
    return wire;
}

// Answers every 48-byte request (length and header) with kBatch replies.
void AnswerRequests(int client) {
    std::string batch;
    for (int i = 0; i < kBatch; ++i)
        batch += Reply();
    char request[4 + ServerPacketHeader::kSize];
    while (::recv(client, request, sizeof request, MSG_WAITALL) == ssize_t(sizeof request))
        ::send(client, batch.data(), batch.size(), MSG_NOSIGNAL);
}

void BM_BlockingReadLoop(benchmark::State& state) {
    CFakeServer server(AnswerRequests);
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(server.Port());
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        state.SkipWithError("connect failed");
        return;
    }
    const timeval limit{kBatchLimit.count(), 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    std::string request(4 + ServerPacketHeader::kSize, '\0');
    std::vector<uint8_t> frame;
    size_t bytes = 0;
    for (auto _ : state) {
        ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
        bool whole = true;
        for (int i = 0; i < kBatch && whole; ++i) {
            uint32_t length = 0;
            whole = ::recv(fd, &length, 4, MSG_WAITALL) == 4;
            frame.resize(ntohl(length) + ServerPacketHeader::kSize);
            whole = whole && ::recv(fd, frame.data(), frame.size(), MSG_WAITALL) == ssize_t(frame.size());
            bytes += frame.size();
        }
        if (!whole) {
            std::fprintf(stderr, "BM_BlockingReadLoop: a batch of %d frames did not come within %lld s\n", kBatch,
                         static_cast<long long>(kBatchLimit.count()));
            state.SkipWithError("frames stopped coming");
            break;
        }
    }
    ::close(fd);
    benchmark::DoNotOptimize(bytes);
    state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(BM_BlockingReadLoop)->UseRealTime();

void BM_Connection(benchmark::State& state) {
    CFakeServer server(AnswerRequests);
    int arrived = 0;
    CMsgWindow owner([&](const CMsg& msg) -> int64_t {
        if (msg.message == UM_SERVER_PACKET && msg.data.size() == ServerPacketHeader::kSize + kBody)
            ++arrived;
        return 0;
    });
    // The reports are a real-time row of the table, as Realconfig.cfg makes them.
    CConnMsgTTbl table;
    table.AddRealtimeRows(std::to_string(kReportTr) + " 82\n");
    CConnTCPMainServer conn;
    conn.SetOwner(owner.GetHwnd());
    conn.SetTRTable(&table);
    if (!conn.Connect(server.Address(), "")) {
        state.SkipWithError("connect failed");
        return;
    }
    // Wakes the wait below now and then, so that its bound holds when nothing arrives.
    QTimer wake;
    wake.start(100);
    // Sends a request of the TR and waits for the batch it brings; false once the bound passed.
    auto batch = [&](uint32_t tr) {
        arrived = 0;
        const std::string request = MakeFrame(tr, "");
        conn.Send(reinterpret_cast<const uint8_t*>(request.data()), request.size());
        const auto limit = std::chrono::steady_clock::now() + kBatchLimit;
        while (arrived < kBatch && conn.IsConnected()) {
            if (std::chrono::steady_clock::now() > limit) {
                std::fprintf(stderr, "BM_Connection: %d of %d reports came within %lld s\n", arrived, kBatch,
                             static_cast<long long>(kBatchLimit.count()));
                return false;
            }
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
        return arrived == kBatch;
    };
    // The session key (TR 11) keys the session: reports are taken from then on.
    if (!batch(11)) {
        state.SkipWithError(conn.IsConnected() ? "reports stopped coming" : "connection lost");
        return;
    }
    for (auto _ : state) {
        if (!batch(2)) {
            state.SkipWithError(conn.IsConnected() ? "reports stopped coming" : "connection lost");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(BM_Connection)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    int appArgc = 1;
    QCoreApplication app(appArgc, argv);
    return RunRatioBenchmarks(argc, argv,
                              {{"BM_Connection/real_time", "BM_BlockingReadLoop/real_time",
                                "Main-server connection / blocking read loop", 3, true}});
}

// Messages between two processes: copy-data round trips per second and one-way post throughput,
// against a raw Unix socket carrying the same messages (header and bytes, split by the reader)
// between the same two processes as baseline.
// The program starts itself a second time as the peer ("--peer <name>"). Goal: posts at most 2
// times the socket pair per message. Wall time: the work is across processes.

#include "winmsg/WinMsg.h"

#include <QCoreApplication>
#include <QProcess>

#include "RatioReporter.h"

#include <benchmark/benchmark.h>

#include <csignal>
#include <cstring>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr uint32_t UM_COUNT = zel::WM_USER + 1;   // posted: counted
constexpr uint32_t UM_REPORT = zel::WM_USER + 2;  // sent: the count so far, then zero
constexpr int kBatch = 1000;

zel::HWND g_peer = 0;

int RunPeer(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    int64_t count = 0;
    CMsgWindow window([&](const CMsg& msg) -> int64_t {
        switch (msg.message) {
        case zel::WM_COPYDATA:
            if (msg.reply)
                *msg.reply = std::string(msg.data);
            return static_cast<int64_t>(msg.data.size());
        case UM_COUNT:
            ++count;
            return 0;
        case UM_REPORT:
            return std::exchange(count, 0);
        case zel::WM_CLOSE:
            app.quit();
            return 0;
        default:
            return 0;
        }
    });
    if (!window.SetName(argv[2]))
        return 1;
    std::printf("ready\n");
    std::fflush(stdout);
    return app.exec();
}

void BM_CopyDataRoundTrip(benchmark::State& state) {
    std::string payload(static_cast<size_t>(state.range(0)), 'c');
    for (auto _ : state) {
        CSendResult reply = CWinMsg::SendCopyData(g_peer, 0, 1, payload);
        if (reply.data.size() != payload.size()) {
            state.SkipWithError("copy-data lost");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_CopyDataRoundTrip)->Arg(64)->Arg(64 * 1024)->UseRealTime();

// One way: a batch of posts, then one send that returns when the peer has handled them all.
void BM_PostOneWay(benchmark::State& state) {
    std::string payload(static_cast<size_t>(state.range(0)), 'p');
    for (auto _ : state) {
        for (int i = 0; i < kBatch; ++i)
            CWinMsg::PostMessage(g_peer, UM_COUNT, 0, i, payload);
        if (CWinMsg::SendMessage(g_peer, UM_REPORT) != kBatch) {
            state.SkipWithError("posts lost");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
    state.SetBytesProcessed(state.iterations() * kBatch * state.range(0));
}
BENCHMARK(BM_PostOneWay)->Arg(64)->Arg(1024)->UseRealTime();

// Baseline: the same messages over a socket pair by hand. Each is written as a post frame is,
// a 40-byte header whose first field is the length of the bytes after it, then the bytes; the
// other process splits the stream into messages by those lengths and counts them, with one byte
// back per batch.
constexpr size_t kHeader = 40;

void BM_RawSocketOneWay(benchmark::State& state) {
    int fds[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, fds) != 0) {
        state.SkipWithError("socketpair");
        return;
    }
    pid_t child = ::fork();
    if (child == 0) {
        ::close(fds[0]);
        std::string buffer(1 << 16, '\0');
        size_t have = 0;
        int count = 0;
        for (;;) {
            if (have == buffer.size())
                buffer.resize(buffer.size() * 2);
            ssize_t n = ::read(fds[1], buffer.data() + have, buffer.size() - have);
            if (n <= 0)
                ::_exit(0);
            have += static_cast<size_t>(n);
            size_t at = 0;
            for (;;) {
                uint32_t length = 0;
                if (have - at < kHeader)
                    break;
                std::memcpy(&length, buffer.data() + at, sizeof length);
                if (have - at < kHeader + length)
                    break;
                at += kHeader + length;
                if (++count == kBatch) {
                    count = 0;
                    (void)!::write(fds[1], "k", 1);
                }
            }
            std::memmove(buffer.data(), buffer.data() + at, have - at);
            have -= at;
        }
    }
    ::close(fds[1]);
    std::string message(kHeader + static_cast<size_t>(state.range(0)), 'r');
    const auto length = static_cast<uint32_t>(state.range(0));
    std::memcpy(message.data(), &length, sizeof length);
    char ack;
    for (auto _ : state) {
        for (int i = 0; i < kBatch; ++i)
            (void)!::write(fds[0], message.data(), message.size());
        (void)!::read(fds[0], &ack, 1);
    }
    ::close(fds[0]);
    ::waitpid(child, nullptr, 0);
    state.SetItemsProcessed(state.iterations() * kBatch);
    state.SetBytesProcessed(state.iterations() * kBatch * state.range(0));
}
BENCHMARK(BM_RawSocketOneWay)->Arg(64)->Arg(1024)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--peer")
        return RunPeer(argc, argv);
    QCoreApplication app(argc, argv);
    std::string name = "ZeltaBenchPeer" + std::to_string(::getpid());
    QProcess peer;
    peer.start(QCoreApplication::applicationFilePath(), {"--peer", QString::fromStdString(name)});
    if (!peer.waitForReadyRead(10000) || !(g_peer = CWinMsg::FindWindow(name))) {
        std::fprintf(stderr, "peer did not start\n");
        return 1;
    }
    const int result = RunRatioBenchmarks(
        argc, argv,
        {{"BM_PostOneWay/64/real_time", "BM_RawSocketOneWay/64/real_time", "Posts / socket pair, 64 bytes", 2, true},
         {"BM_PostOneWay/1024/real_time", "BM_RawSocketOneWay/1024/real_time", "Posts / socket pair, 1 KiB", 2,
          true}});
    CWinMsg::PostMessage(g_peer, zel::WM_CLOSE);
    CWinMsg::IsWindow(g_peer);  // a round trip, so the close has gone out
    peer.waitForFinished(5000);
    return result;
}

// Load on the messaging between processes: one receiver window, many sender processes that
// each post numbered messages and return from main at once.
//   winmsgload [processes] [posts] [bytes]   defaults 100 10000 64
// Prints what arrived, what was lost or came out of order, and the throughput.

#include "winmsg/WinMsg.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr uint32_t UM_LOAD = zel::WM_USER + 77;

// A sender: posts n messages numbered 0..n-1 (wParam: the sender) and returns; the exit code
// counts the posts that reported failure.
int Send(zel::HWND target, uint64_t sender, int posts, size_t bytes) {
    std::string data(bytes, 'l');
    int refused = 0;
    for (int i = 0; i < posts; ++i)
        refused += CWinMsg::PostMessage(target, UM_LOAD, sender, i, data) ? 0 : 1;
    return refused > 255 ? 255 : refused;
}

int Receive(QCoreApplication& app, int processes, int posts, size_t bytes) {
    std::vector<int64_t> next(static_cast<size_t>(processes), 0);
    int64_t received = 0;
    int64_t reordered = 0;
    int64_t foreign = 0;
    QElapsedTimer clock;
    qint64 lastArrival = 0;
    CMsgWindow window([&](const CMsg& msg) -> int64_t {
        if (msg.message != UM_LOAD || msg.wParam >= next.size() || msg.data.size() != bytes) {
            ++foreign;
            return 0;
        }
        int64_t& expected = next[msg.wParam];
        if (msg.lParam != expected)
            ++reordered;
        expected = msg.lParam + 1;
        ++received;
        lastArrival = clock.elapsed();
        return 0;
    });

    std::vector<std::unique_ptr<QProcess>> senders;
    clock.start();
    for (int i = 0; i < processes; ++i) {
        auto process = std::make_unique<QProcess>();
        process->setProcessChannelMode(QProcess::ForwardedChannels);
        process->start(QCoreApplication::applicationFilePath(),
                       {"send", QString::number(window.GetHwnd()), QString::number(i), QString::number(posts),
                        QString::number(bytes)});
        senders.push_back(std::move(process));
    }
    const int64_t expected = static_cast<int64_t>(processes) * posts;
    int running = processes;
    int refused = 0;
    qint64 quietSince = 0;
    while (received < expected) {
        app.processEvents(QEventLoop::AllEvents, 50);
        running = 0;
        for (auto& process : senders) {
            if (process->state() != QProcess::NotRunning)
                ++running;
        }
        // Senders all gone and nothing more for two seconds: what is missing is lost.
        if (running == 0) {
            if (quietSince == 0)
                quietSince = clock.elapsed();
            if (clock.elapsed() - std::max(quietSince, lastArrival) > 2000)
                break;
        }
        QThread::usleep(100);
    }
    for (auto& process : senders) {
        process->waitForFinished(10000);
        refused += process->exitCode();
    }
    double seconds = static_cast<double>(lastArrival) / 1000.0;
    std::printf("processes %d, posts each %d, bytes each %zu\n", processes, posts, bytes);
    std::printf("sent %lld, refused by post %d, received %lld, lost %lld, out of order %lld, stray %lld\n",
                static_cast<long long>(expected), refused, static_cast<long long>(received),
                static_cast<long long>(expected - refused - received), static_cast<long long>(reordered),
                static_cast<long long>(foreign));
    std::printf("first start to last arrival %.2f s: %.0f messages/s, %.1f MB/s of payload\n", seconds,
                static_cast<double>(received) / seconds, static_cast<double>(received * bytes) / seconds / 1e6);
    return received == expected && reordered == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 6 && std::string(argv[1]) == "send") {
        QCoreApplication app(argc, argv);
        return Send(static_cast<zel::HWND>(std::strtoul(argv[2], nullptr, 10)), std::strtoull(argv[3], nullptr, 10),
                    std::atoi(argv[4]), std::strtoul(argv[5], nullptr, 10));
    }
    int processes = argc > 1 ? std::atoi(argv[1]) : 100;
    int posts = argc > 2 ? std::atoi(argv[2]) : 10000;
    size_t bytes = argc > 3 ? std::strtoul(argv[3], nullptr, 10) : 64;
    if (processes <= 0 || posts <= 0) {
        std::fprintf(stderr, "usage: winmsgload [processes] [posts] [bytes]\n");
        return 2;
    }
    // A runtime folder of its own, shared with the senders it starts.
    QTemporaryDir runtime;
    ::setenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit().constData(), 1);
    QCoreApplication app(argc, argv);
    return Receive(app, processes, posts, bytes);
}

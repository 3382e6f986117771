// The memory of the communications side under pushed replies of the largest size: a server on
// loopback (a child process) answers the session key as the broker does, then, once the session
// has logged in and asked for its reports, pushes 64 sealed order reports (TR 190085) of 64 MiB
// as fast as the socket carries them, each as one frame, or each in segments of 16 KiB as the
// broker cuts long replies; the dialog and its main-server connection in this process open them
// and relay them to a client window in another process (a second child standing for the main
// client). That window reads them as they come, or its process is stopped for 90 s (longer than
// the relay waits for a window: the window is given up) or for 20 s (every report arrives, in
// order, once it runs again). Measured: this process's peak resident size for each form, from
// the session's start, and the reports that arrived in order. Goal: under 300 MB (decimal) for
// all. Run by hand: bench/run-all leaves it out (a form takes some six minutes alone on a busy
// machine and up to twenty with the other three and a build beside it, most of it the relay of
// 8 GiB between processes). The forms share nothing but the machine: each has its own
// installation folder and so its own dialog window name, its own window and server processes,
// a free port and its own block of window ids.
//
//   PushMemoryProbe            the probe, each form in a process of its own (this program again,
//                              as are the server and the client window)
//   PushMemoryProbe whole|segmented|stopped90|stopped20
//   PushMemoryProbe --server <key in hex> <segment size>
//   PushMemoryProbe --peer <window name> <the probe's window>

#include "ConnTestSupport.h"
#include "PelionRoot.h"
#include "PromptRecorder.h"

#include "IZelCrypto.h"
#include "Pelion/PelionApp.h"
#include "Pelion/conn/ConnTCPMainServer.h"
#include "Pelion/dialog/PelionDlg.h"
#include "Pelion/frames/ServerPacket.h"
#include "ServerPacketHeader.h"
#include "ZelCommon/system/ModuleLoader.h"
#include "winmsg/WinMsg.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <unistd.h>

namespace {

constexpr int kPushes = 64;
constexpr uint32_t kPushTr = 190085;
constexpr uint32_t kPushType = 85; // Data/Realconfig.cfg
constexpr size_t kSegment = 16 * 1024;
constexpr double kGoalMB = 300;
// A session ends after this even when not done: beside a full build a form runs for well over
// ten minutes, each report costing seconds of copies and page faults.
constexpr int kTimeLimitMs = 3600000;
constexpr int kSettledMs = 60000;
constexpr uint32_t kCount = zel::WM_USER + 1;
const std::string kBin = std::string(ZEL_BINARY_DIR) + "/Bin";

std::string Hex(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (unsigned char c : bytes) {
        text += digits[c >> 4];
        text += digits[c & 15];
    }
    return text;
}

std::string Unhex(const std::string& text) {
    std::string bytes;
    for (size_t i = 0; i + 1 < text.size(); i += 2)
        bytes += char(std::stoi(text.substr(i, 2), nullptr, 16));
    return bytes;
}

// A value of /proc/self/status in bytes ("VmHWM", "VmRSS").
size_t StatusBytes(const std::string& field) {
    std::ifstream in("/proc/self/status");
    for (std::string line; std::getline(in, line);)
        if (line.starts_with(field + ":")) return std::stoul(line.substr(field.size() + 1)) * 1024;
    return 0;
}

// The broker's side: answers the session key (TR 11, which keys the connection) in the clear, as
// the broker does, and pushes once the session asks for its reports (a request of the reports'
// TR): each report numbered in its first four bytes, sealed anew under the session key, bound
// to its header, in order. Says "pushed" when the last has gone to the socket.
int RunServer(const std::string& key, size_t segment) {
    std::signal(SIGPIPE, SIG_IGN);
    CModuleObject<IZelCrypto> crypto;
    if (!crypto.Create("ZelCrypto", kBin)) return 1;
    CFakeServer server([&](int fd) {
        for (ServerPacketHeader request; request.trNumber != kPushTr;) {
            if (!CFakeServer::ReadRequest(fd, request)) return;
            if (request.trNumber == 11)
                CFakeServer::SendAll(fd, OnWire(MakeFrame(11, "", request.sequence, 0, request.requestKey)));
        }
        std::string plain(CServerPacket::kMaxBodyLength - IZelCrypto::kBodyOverhead, 'r');
        for (int i = 0; i < kPushes; ++i) {
            char ordinal[8];
            std::snprintf(ordinal, sizeof ordinal, "%04d", i);
            plain.replace(0, 4, ordinal);
            ServerPacketHeader push;
            push.encrypted = 1;
            push.trNumber = kPushTr;
            push.decryptedLength = uint32_t(plain.size());
            uint8_t bound[ServerPacketHeader::kSize];
            push.Write(bound);
            std::string sealed;
            if (!CServerPacket::SealBody(crypto.Get(), key, bound, reinterpret_cast<const uint8_t*>(plain.data()),
                                         plain.size(), sealed))
                return;
            for (size_t at = 0; at < sealed.size();) {
                const size_t piece = segment ? std::min(segment, sealed.size() - at) : sealed.size();
                push.moreSegments = at + piece < sealed.size() ? 1 : 0;
                // One write a frame, as the broker writes them (a header written alone would
                // wait for the peer's acknowledgement of the bytes before it).
                std::string frame(ServerPacketHeader::kLengthSize + ServerPacketHeader::kSize, '\0');
                zel::wire::PutBE(reinterpret_cast<uint8_t*>(frame.data()), uint32_t(piece));
                push.Write(reinterpret_cast<uint8_t*>(frame.data()) + ServerPacketHeader::kLengthSize);
                frame.append(sealed, at, piece);
                CFakeServer::SendAll(fd, frame);
                at += piece;
            }
        }
        std::printf("pushed\n");
        std::fflush(stdout);
        CFakeServer::ReadUntilClosed(fd, kTimeLimitMs);
    });
    std::printf("%s\n", server.Address().c_str());
    std::fflush(stdout);
    // Until the parent closes the pipe.
    char byte;
    while (::read(STDIN_FILENO, &byte, 1) > 0) {
    }
    return 0;
}

// The main client's place: takes the relayed reports, counts those that come whole and in order
// (a report after a gap counts from there on) and posts the count to the probe's window. Posted,
// not asked for: a question would wait behind the reports on their way, as long as the machine
// makes it, and time the probe by the scheduler.
int RunPeer(int argc, char** argv) {
    const auto probe = zel::HWND(std::stoul(argv[3]));
    QCoreApplication app(argc, argv);
    int64_t reports = 0;
    int next = 0;
    CMsgWindow window([&](const CMsg& msg) -> int64_t {
        if (msg.message == zel::WM_CLOSE) app.quit();
        if (msg.message == zel::WM_COPYDATA && msg.copyId == kPushType &&
            msg.data.size() == CServerPacket::kMaxBodyLength - IZelCrypto::kBodyOverhead) {
            const int ordinal = std::stoi(std::string(msg.data.substr(0, 4)));
            if (ordinal == next) CWinMsg::PostMessage(probe, kCount, uint64_t(++reports));
            next = ordinal + 1;
        }
        return 0;
    });
    if (!window.SetName(argv[2])) return 1;
    std::printf("ready\n");
    std::fflush(stdout);
    return app.exec();
}

struct Figures {
    double seconds = 0, beforeMB = 0, peakMB = 0;
    int delivered = 0;
};

// One session: a new key, a server of the form, the login, the reports relayed to the peer, whose
// process is stopped for the given seconds from the start. delivered is the peer's count.
Figures Probe(CPelionDlg& dlg, IZelCrypto* crypto, const int64_t& delivered, pid_t peerPid, size_t segment,
              int stopSeconds) {
    Figures figures;
    uint8_t *key = nullptr, *companion = nullptr;
    int keyLength = 0, companionLength = 0;
    if (!crypto->DeriveSessionKey(reinterpret_cast<const uint8_t*>("seed"), 4, &key, &keyLength, &companion,
                                  &companionLength))
        return figures;
    const std::string sessionKey(reinterpret_cast<char*>(key), size_t(keyLength));
    crypto->FreeBuffer(key);
    crypto->FreeBuffer(companion);

    QProcess server;
    server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    server.start(QCoreApplication::applicationFilePath(),
                 {"--server", QString::fromStdString(Hex(sessionKey)), QString::number(segment)});
    if (!server.waitForReadyRead(30000)) return figures;
    const std::string address = server.readLine().trimmed().toStdString();
    auto conn = std::make_unique<CConnTCPMainServer>();
    conn->SetOwner(dlg.GetHwnd());
    if (!conn->Connect(address, "")) return figures;
    dlg.SetConnection(1, std::move(conn));
    dlg.SetSession(crypto, sessionKey);

    std::ofstream("/proc/self/clear_refs") << "5"; // the peak from here on
    figures.beforeMB = double(StatusBytes("VmRSS")) / 1e6;
    QElapsedTimer timer;
    timer.start();
    // Waits for events rather than polling for them: the session's threads need the processors.
    QTimer wake;
    wake.start(200);
    // Progress every 10 s: a run beside other work may take many minutes.
    QTimer progress;
    QObject::connect(&progress, &QTimer::timeout, [&] {
        std::fprintf(stderr, "%.0f s: %lld reports at the window; resident %.0f MB, peak %.0f MB\n",
                     double(timer.elapsed()) / 1000, static_cast<long long>(delivered),
                     double(StatusBytes("VmRSS")) / 1e6, double(StatusBytes("VmHWM")) / 1e6);
    });
    progress.start(10000);
    auto runUntil = [&](const std::function<bool()>& done) {
        while (!done() && timer.elapsed() < kTimeLimitMs)
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    };
    // The key, its answer (which sends the login request), the login's last step, then the
    // request for the reports.
    dlg.SendToServer(1, MakeFrame(11, "key"), false);
    runUntil([&] { return dlg.GetLoginState() == 6; });
    dlg.OnLoginStep(10);
    if (stopSeconds > 0) ::kill(peerPid, SIGSTOP);
    dlg.SendToServer(1, MakeFrame(kPushTr, ""), true);
    if (stopSeconds > 0) {
        runUntil([&] { return timer.elapsed() >= stopSeconds * 1000; });
        ::kill(peerPid, SIGCONT);
    }
    // Every report at the window, or, for a window given up, everything pushed and nothing left
    // waiting for it or on its way. A copy lost on its way leaves the count short for good: once
    // everything was pushed, the relay holds nothing and the count has not moved for a minute, the
    // session is over.
    bool pushed = false;
    int64_t counted = -1;
    qint64 countedAt = 0;
    runUntil([&] {
        pushed = pushed || server.readLine().trimmed() == "pushed";
        if (delivered != counted) {
            counted = delivered;
            countedAt = timer.elapsed();
        }
        const bool settled =
            pushed && dlg.Relay().Held()->load() == 0 && timer.elapsed() - countedAt > kSettledMs;
        return (pushed && stopSeconds * 1000 > CClientRelay::kTakeTimeLimitMs && dlg.Relay().Quiet()) ||
               delivered >= kPushes || settled;
    });
    figures.seconds = double(timer.elapsed()) / 1000;
    figures.peakMB = double(StatusBytes("VmHWM")) / 1e6;
    figures.delivered = int(delivered);
    dlg.SetConnection(1, nullptr);
    server.closeWriteChannel();
    server.waitForFinished(30000);
    return figures;
}

// One form in a process of its own: the peak is that form's alone, and each session starts
// from a fresh dialog.
int RunForm(int argc, char** argv, const char* form, size_t segment, int stopSeconds) {
    QApplication app(argc, argv);
    CPelionRoot root;
    // The login's last step starts the main client, which this installation has not.
    PromptRecorder prompts;
    const std::string name = "ZeltaPushMemoryProbeClient" + std::to_string(::getpid());
    int64_t delivered = 0;
    CMsgWindow counter([&](const CMsg& msg) -> int64_t {
        if (msg.message == kCount) delivered = std::max(delivered, int64_t(msg.wParam));
        return 0;
    });
    QProcess peer;
    peer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    peer.start(QCoreApplication::applicationFilePath(),
               {"--peer", QString::fromStdString(name), QString::number(counter.GetHwnd())});
    const zel::HWND client = peer.waitForReadyRead(10000) ? CWinMsg::FindWindow(name) : 0;
    if (!client) {
        std::fprintf(stderr, "the client window did not start\n");
        return 1;
    }
    CPelionApp pelion;
    CPelionDlg dlg(pelion);
    if (!dlg.Create()) {
        std::fprintf(stderr, "another communications window of this tree is running\n");
        return 1;
    }
    dlg.SetTimerControl([](int, int) {});
    dlg.OnInitDialog();
    dlg.OnRegisterClient(client);
    CModuleObject<IZelCrypto> crypto;
    if (!crypto.Create("ZelCrypto", kBin)) {
        std::fprintf(stderr, "no crypto module in %s\n", kBin.c_str());
        return 1;
    }
    const Figures figures =
        Probe(dlg, crypto.Get(), delivered, pid_t(peer.processId()), segment, stopSeconds);
    std::printf("%s: %d of %d pushed reports of 64 MiB relayed in order in %.1f s; resident %.0f MB before, peak %.0f MB\n",
                form, figures.delivered, kPushes, figures.seconds, figures.beforeMB, figures.peakMB);
    // A window stopped for longer than the relay waits is given up: its reports are dropped.
    const bool met = (figures.delivered == kPushes || stopSeconds * 1000 > CClientRelay::kTakeTimeLimitMs) &&
                     figures.peakMB < kGoalMB;
    std::printf("pushed reports of 64 MiB, %s, peak resident (MB): %.0f (spread %.0f to %.0f over %d reports, "
                "peak resident size of the communications side; goal: at most %g) %s\n",
                form, figures.peakMB, figures.peakMB, figures.peakMB, figures.delivered, kGoalMB, met ? "met" : "MISSED");
    std::fflush(stdout);
    dlg.DestroyWindow();
    CWinMsg::PostMessage(client, zel::WM_CLOSE);
    CWinMsg::IsWindow(client); // a round trip, so the close has gone out
    peer.waitForFinished(5000);
    return met ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::string(argv[1]) == "--server") return RunServer(Unhex(argv[2]), std::stoul(argv[3]));
    if (argc == 4 && std::string(argv[1]) == "--peer") return RunPeer(argc, argv);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    std::signal(SIGPIPE, SIG_IGN);
    if (argc == 2 && std::string(argv[1]) == "whole") return RunForm(argc, argv, "whole", 0, 0);
    if (argc == 2 && std::string(argv[1]) == "segmented") return RunForm(argc, argv, "segmented", kSegment, 0);
    if (argc == 2 && std::string(argv[1]) == "stopped90") return RunForm(argc, argv, "window stopped 90 s", 0, 90);
    if (argc == 2 && std::string(argv[1]) == "stopped20") return RunForm(argc, argv, "window stopped 20 s", 0, 20);
    // Every form, each in a process of its own.
    int failed = 0;
    for (const char* form : {"whole", "segmented", "stopped90", "stopped20"}) {
        QProcess run;
        run.setProcessChannelMode(QProcess::ForwardedChannels);
        run.start(QString::fromLocal8Bit(argv[0]), {form});
        failed += !run.waitForFinished(-1) || run.exitCode() != 0;
    }
    return failed ? 1 : 0;
}

// A second process for the messaging tests.
//   WinMsgPeer window <name>  a named window; prints "ready <id>" and serves until WM_CLOSE
//   WinMsgPeer lock <name>    takes the instance lock; prints "locked" and waits for the end of
//                             its input, or prints "busy" and exits with 1
//   WinMsgPeer post <id> <n>  posts n UM_SEQ to the window and returns from main at once
//   WinMsgPeer wpost <id> <n> the same, the posts made on a worker thread
//   WinMsgPeer pair <name>    two windows, the first named; prints "ready <id> <id>"; each keeps
//                             the copy-data it takes, which UM_RECORD answers; serves until WM_CLOSE

#include "PeerMessages.h"
#include "winmsg/InstanceLock.h"
#include "winmsg/WinMsg.h"

#include <QCoreApplication>

#include <cstdio>
#include <iostream>
#include <string>
#include <thread>

namespace {

int RunWindow(QCoreApplication& app, const std::string& name) {
    int64_t nextSeq = 0;
    int64_t inOrder = 0;
    zel::HWND self = 0;
    CMsgWindow window([&](const CMsg& msg) -> int64_t {
        switch (msg.message) {
        case zel::WM_COPYDATA:
            if (msg.reply)
                *msg.reply = std::string(msg.data);
            return static_cast<int64_t>(msg.data.size());
        case peer::UM_SLOW:
            // Tell the caller first: it must see this before its send returns.
            CWinMsg::SendCopyData(static_cast<zel::HWND>(msg.wParam), self, peer::kNoticeId, "handler ran");
            if (msg.reply)
                *msg.reply = "after";
            return 42;
        case peer::UM_CALL_BACK:
            CWinMsg::SendCopyData(static_cast<zel::HWND>(msg.wParam), self, peer::kNoticeId, "posted");
            return 0;
        case peer::UM_SEQ:
            if (msg.lParam == nextSeq && msg.data.size() == peer::kPostBytes)
                ++inOrder;
            nextSeq = msg.lParam + 1;
            return 0;
        case peer::UM_REPORT:
            return inOrder;
        case zel::WM_CLOSE:
            app.quit();
            return 0;
        default:
            return -1;
        }
    });
    self = window.GetHwnd();
    if (!window.SetName(name)) {
        std::printf("name taken\n");
        return 2;
    }
    std::printf("ready %u\n", window.GetHwnd());
    std::fflush(stdout);
    return app.exec();
}

int RunPair(QCoreApplication& app, const std::string& name) {
    // Per window: "<copy id> <length>\n<bytes>" for each copy-data taken, in order.
    std::string records[2];
    auto handler = [&](std::string& record) {
        return [&](const CMsg& msg) -> int64_t {
            switch (msg.message) {
            case zel::WM_COPYDATA:
                record += std::to_string(msg.copyId) + " " + std::to_string(msg.data.size()) + "\n";
                record += msg.data;
                return 0;
            case peer::UM_RECORD:
                if (msg.reply)
                    *msg.reply = record;
                return 0;
            case zel::WM_CLOSE:
                app.quit();
                return 0;
            default:
                return -1;
            }
        };
    };
    CMsgWindow first(handler(records[0]));
    CMsgWindow second(handler(records[1]));
    if (!first.SetName(name)) {
        std::printf("name taken\n");
        return 2;
    }
    std::printf("ready %u %u\n", first.GetHwnd(), second.GetHwnd());
    std::fflush(stdout);
    return app.exec();
}

int RunLock(const std::string& name) {
    CInstanceLock lock;
    switch (lock.TryAcquire(name)) {
    case CInstanceLock::Outcome::Acquired:
        break;
    case CInstanceLock::Outcome::Busy:
        std::printf("busy\n");
        return 1;
    case CInstanceLock::Outcome::NoRuntimeFolder:
        std::printf("no runtime folder\n");
        return 3;
    }
    std::printf("locked\n");
    std::fflush(stdout);
    std::string line;
    while (std::getline(std::cin, line)) {
    }
    return 0;
}

int RunPost(const std::string& target, const std::string& count, bool worker) {
    zel::HWND hwnd = static_cast<zel::HWND>(std::stoul(target));
    int posts = std::stoi(count);
    const std::string bytes(peer::kPostBytes, 'q');
    int refused = 0;
    auto post = [&] {
        for (int i = 0; i < posts; ++i)
            refused += CWinMsg::PostMessage(hwnd, peer::UM_SEQ, 0, i, bytes) ? 0 : 1;
    };
    if (worker)
        std::thread(post).join();
    else
        post();
    return refused == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    std::string mode = argc > 1 ? argv[1] : "";
    if ((mode == "post" || mode == "wpost") && argc == 4)
        return RunPost(argv[2], argv[3], mode == "wpost");
    if (argc != 3)
        return 2;
    if (mode == "window")
        return RunWindow(app, argv[2]);
    if (mode == "pair")
        return RunPair(app, argv[2]);
    if (mode == "lock")
        return RunLock(argv[2]);
    return 2;
}

#pragma once
// The process's endpoint: a Unix socket in the runtime folder named after the block of window
// ids that the process owns, so that a window id alone tells where its process listens. Peers
// are checked with SO_PEERCRED in both directions; frames from another user are never read.
// Lives on the application thread; CWinMsg brings calls from other threads there.
// Incoming connections are capped, and so is the memory they may hold for frames still arriving
// (a sender waits until others completed theirs; one that stalls inside its frame is dropped).
// Posts are written at once and, when the application ends, drained within a bounded time; what
// cannot be delivered is reported.

#include "Frame.h"
#include "RuntimeDir.h"
#include "WinMsg.h"
#include "winmsg/WinMsgApi.h"

#include <QObject>
#include <QPointer>

#include <cstdint>
#include <string>
#include <unordered_map>

class QLocalSocket;

namespace winmsg {

class CListener;
class COutConn;

// How many connections other processes may have open to one endpoint; more are refused.
constexpr int kMaxInConnections = 256;
// Frames up to this size are read as they come; larger ones first reserve their whole size from
// a budget shared by all incoming connections.
constexpr uint64_t kSmallFrameBytes = kFrameHeader + (64u << 10);
constexpr uint64_t kHeldFrameBudget = 2 * (kFrameHeader + uint64_t{kMaxFrameBytes});

class ZEL_WINMSG_API CEndpoint : public QObject {
public:
    // Created on first use; null without a QCoreApplication or a safe runtime folder.
    static CEndpoint* Instance();
    static std::string SocketPath(uint16_t block);
    // Whether the socket's peer runs as this user.
    static bool SameUser(QLocalSocket& socket);
    // pid, when given, gets the peer's process id.
    static bool SameUser(int fd, int* pid = nullptr);
    // The process that listens on a block's socket, as the kernel tells it, without waiting for
    // that process to answer: 0 when nobody listens there (the process ended) or the listener is
    // another user's, -1 when it is too busy to take a connection.
    static int ListenerPid(uint16_t block);

    uint16_t Block() const { return m_block; }

    bool Post(zel::HWND target, uint32_t message, uint64_t wParam, int64_t lParam, std::string_view data);
    CSendResult Send(FrameKind kind, zel::HWND target, uint32_t message, uint64_t wParam, int64_t lParam,
                     std::string_view data);
    // A copy-data send whose answer goes to done (CWinMsg::SendCopyDataAsync).
    void SendAsync(zel::HWND target, uint32_t copyId, uint64_t wParam, std::string_view data,
                   CWinMsg::SendDone done);
    // Ends the connection to the target's process (CWinMsg::AbandonSends).
    void Abandon(zel::HWND target);
    // A post from another thread: written by the application thread in the order of the calls,
    // and still written when the application ends before its event loop ran again.
    static void PostFromWorker(zel::HWND target, uint32_t message, uint64_t wParam, int64_t lParam,
                               std::string_view data);
    // How long a send waits for its answer before it reports the window as not reached (a
    // stopped or hung peer); tests shorten it.
    static void SetSendTimeLimit(int milliseconds);
    // How long a peer that reserved room for a large frame may send nothing more before it is
    // dropped and its room given to others (5 s); tests shorten it.
    static void SetFrameStallLimit(int milliseconds);
    // Writes out what is still queued for other processes, waiting at most the time given and
    // giving up a peer that takes nothing for the stall time; reports on stderr what could not be
    // written. Runs when the application ends.
    void Drain(int milliseconds, int stallMilliseconds);

    ~CEndpoint() override;

private:
    CEndpoint() = default;
    bool Start();
    COutConn* Connection(uint16_t block);
    void OnAccepted(int fd);

    CListener* m_listener = nullptr;
    CLockFile m_lock;
    uint16_t m_block = 0;
    std::unordered_map<uint16_t, QPointer<COutConn>> m_out;
};

}  // namespace winmsg

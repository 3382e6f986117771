#pragma once
// The process's endpoint: a Unix socket in the runtime folder named after the block of window
// ids that the process owns, so that a window id alone tells where its process listens. Peers
// are checked with SO_PEERCRED in both directions; frames from another user are never read.
// Lives on the application thread; CWinMsg brings calls from other threads there.

#include "Frame.h"
#include "RuntimeDir.h"
#include "WinMsg.h"
#include "winmsg/WinMsgApi.h"

#include <QObject>
#include <QPointer>

#include <cstdint>
#include <string>
#include <unordered_map>

class QLocalServer;
class QLocalSocket;

namespace winmsg {

class COutConn;

class ZEL_WINMSG_API CEndpoint : public QObject {
public:
    // Created on first use; null without a QCoreApplication or a safe runtime folder.
    static CEndpoint* Instance();
    static std::string SocketPath(uint16_t block);
    // Whether the socket's peer runs as this user.
    static bool SameUser(QLocalSocket& socket);
    // The process that listens on a block's socket, as the kernel tells it, without waiting for
    // that process to answer: 0 when nobody listens there (the process ended) or the listener is
    // another user's, -1 when it is too busy to take a connection.
    static int ListenerPid(uint16_t block);

    uint16_t Block() const { return m_block; }

    bool Post(zel::HWND target, uint32_t message, uint64_t wParam, int64_t lParam, std::string_view data);
    CSendResult Send(FrameKind kind, zel::HWND target, uint32_t message, uint64_t wParam, int64_t lParam,
                     std::string_view data);

    ~CEndpoint() override;

private:
    CEndpoint() = default;
    bool Start();
    COutConn* Connection(uint16_t block);
    void OnNewConnection();

    QLocalServer* m_server = nullptr;
    CLockFile m_lock;
    uint16_t m_block = 0;
    std::unordered_map<uint16_t, QPointer<COutConn>> m_out;
};

}  // namespace winmsg

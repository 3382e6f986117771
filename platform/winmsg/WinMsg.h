#pragma once
// Window messages between the objects of one process and between the processes of one user.
//
// An object that receives messages owns a CMsgWindow, which gives it a 32-bit window id. Ids are
// unique among all running processes of the user (each process owns a block of ids), so an id
// handed to another process in a message (a requester window, a client to register) can be
// used there as a target. Post queues a call on the UI thread; send calls the handler and
// returns its result. A window may take a name (class or title) by which others find it.

#include "winmsg/WinMsgApi.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

class CLockFile;

namespace zel {
using HWND = uint32_t;  // 0 is no window

constexpr uint32_t WM_CLOSE = 0x0010;
constexpr uint32_t WM_COPYDATA = 0x004A;
constexpr uint32_t WM_USER = 0x0400;
}  // namespace zel

// One message as a handler sees it.
struct CMsg {
    uint32_t message = 0;
    uint64_t wParam = 0;  // WM_COPYDATA: the sending window
    int64_t lParam = 0;
    uint32_t copyId = 0;   // WM_COPYDATA: the message id (dwData)
    std::string_view data;  // the bytes; they belong to the sender and live only during the call
    // Sent messages only: bytes that travel back to the sender with the result.
    std::string* reply = nullptr;
    // True when another process sent it; a window refuses from peers what only its own process sends.
    bool fromPeer = false;
    // From a peer: the sending process's id, as the kernel gave it when the peer connected.
    int32_t peerPid = 0;
};

// What a send brought back. delivered is false when no such window exists or its process went
// away before answering; the result is then 0.
struct CSendResult {
    bool delivered = false;
    int64_t result = 0;
    std::string data;
    // Not delivered because the connection to the window's process was given up
    // (CWinMsg::AbandonSends, for this window or another of that process): the window itself may
    // well be there, and the message was not handled.
    bool abandoned = false;
};

class ZEL_WINMSG_API CMsgWindow {
public:
    using Handler = std::function<int64_t(const CMsg&)>;

    // Creates the window on the calling thread, which must be the UI thread.
    explicit CMsgWindow(Handler handler);
    // The id dies with the object: later messages to it find nothing.
    ~CMsgWindow();
    CMsgWindow(const CMsgWindow&) = delete;
    CMsgWindow& operator=(const CMsgWindow&) = delete;

    zel::HWND GetHwnd() const { return m_hwnd; }

    // Makes the window findable by this name (a designed class name or title, with the
    // installation folded in by CEnvMgr::GetZelClassName/GetZelWndName). False when another
    // live window holds the name. The name is given up with the window.
    bool SetName(const std::string& name);

private:
    zel::HWND m_hwnd = 0;
    std::unique_ptr<CLockFile> m_name;
};

class ZEL_WINMSG_API CWinMsg {
public:
    // Queues the message for the window; false when there is no such window (or it is in a
    // process that cannot be reached). Callable from any thread.
    static bool PostMessage(zel::HWND target, uint32_t message, uint64_t wParam = 0, int64_t lParam = 0,
                            std::string_view data = {});
    // Calls the window's handler and returns its result (0 when there is no window). Another
    // process's window answers after its handler returned; meanwhile this thread's event loop
    // keeps running. From a worker thread the call runs on the UI thread while the worker waits.
    static int64_t SendMessage(zel::HWND target, uint32_t message, uint64_t wParam = 0, int64_t lParam = 0);
    static CSendResult Send(zel::HWND target, uint32_t message, uint64_t wParam, int64_t lParam,
                            std::string_view data = {});
    // WM_COPYDATA: the message id and bytes, from the window "from" (its wParam).
    static CSendResult SendCopyData(zel::HWND target, zel::HWND from, uint32_t copyId, std::string_view data);
    // WM_COPYDATA without waiting, from the application thread: done gets what the send brought
    // back once the window has handled it (before the call returns for a window of this process,
    // or when there is no such window). No time limit: a stopped peer answers when it runs again.
    using SendDone = std::function<void(const CSendResult&)>;
    static void SendCopyDataAsync(zel::HWND target, zel::HWND from, uint32_t copyId, std::string_view data,
                                  SendDone done);
    // Gives up what is still on its way to the window's process (another process's only): the
    // connection to it ends, its sends (to any of its windows) end undelivered and abandoned, and
    // the bytes queued for it are freed. That process handles none of them, not even those it
    // reads later. For a process that has stopped taking messages; the next message connects anew.
    static void AbandonSends(zel::HWND target);

    // The window holding the name, or 0.
    static zel::HWND FindWindow(const std::string& name);
    static bool IsWindow(zel::HWND hwnd);
    // The id of the process holding the window (this process's for its own windows); 0 when it
    // cannot be told. Compared with CMsg::peerPid to accept a message only from that window's process.
    static int ProcessOf(zel::HWND hwnd);

    // Installs the sender through which CUtilLib::BrelTrace reaches the "pyTrace" window.
    static void InstallTraceSender();
};

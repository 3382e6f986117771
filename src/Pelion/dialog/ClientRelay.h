#pragma once
// The client windows of the communications process and what it relays to them: the windows
// that registered (in order, each once), the window that asked for a TR whose reply goes to it
// alone, and the bus switch that every window is told. Every copy to a window waits in that
// window's queue and goes when the window has taken the one before, so a window gets its copies
// in order and a slow or stopped window holds up neither the others nor this thread. The bytes
// queued count against the main connection's receive limit (Held). A window that takes nothing
// for the take time limit is treated as ended: its queue is dropped and logged, and it is
// registered no more. A window that is gone simply misses its copies.

#include "PelionMessages.h"
#include "winmsg/WinMsg.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class QTimer;

class CClientRelay {
public:
    // Delivers one copy and calls taken once the window has handled it or cannot be reached
    // (before it returns for a window of this process). Tests put their own in place.
    using Sender = std::function<void(zel::HWND to, zel::HWND from, uint32_t copyId, std::string_view data,
                                      std::function<void()> taken)>;
    using LogLine = std::function<void(const std::string&)>;
    static constexpr int kTakeTimeLimitMs = 60000;

    explicit CClientRelay(zel::HWND dialog, LogLine log = {});
    ~CClientRelay();
    CClientRelay(const CClientRelay&) = delete;
    CClientRelay& operator=(const CClientRelay&) = delete;

    void SetSender(Sender sender) { m_sender = std::move(sender); }
    void SetTakeTimeLimit(int milliseconds) { m_takeLimit = std::chrono::milliseconds(milliseconds); }
    // The bytes of the copies not yet taken by their windows, for the connection that must not
    // read past them (CConnBase::CountHeldElsewhere).
    std::shared_ptr<const std::atomic<size_t>> Held() const { return m_held; }

    // Registers a window and sends it the login block, the session tag when there is one, then
    // the bus switch. False, with nothing sent, when the window had registered before.
    bool Register(zel::HWND client, std::string_view loginBlock);
    const std::vector<zel::HWND>& Clients() const { return m_clients; }

    // The window that asked for this TR gets its first reply alone.
    void SetTrWindow(uint32_t tr, zel::HWND window) { m_trWindows[tr] = window; }
    // A server reply frame (header and plain body) as PT_RESULT: to the TR's window (wParam the
    // dialog) when one asked, else to every window (wParam 0).
    void RelayResult(const uint8_t* frame, size_t length);
    // The body of a real-time frame, without its header, to every window.
    void RelayRealtime(uint32_t type, const uint8_t* frame, size_t length);
    // Any copy-data to every window with the given wParam; tr names it in the log of a drop.
    void Broadcast(uint32_t copyId, std::string_view data, zel::HWND from = 0, uint32_t tr = 0);

    int BusEnabled() const { return m_nBusEnabled; }
    void SetBusEnabled(int value) { m_nBusEnabled = value; }
    // PT_BUS_SWITCH with the value as one digit and a zero byte, to every window.
    void BroadcastBusState();
    // The tag of the session just logged in: kept for windows that register later and sent as
    // PT_SESSION_TAG to every window now, so that orders are signed for the new session.
    void SetSessionTag(std::string tag);
    const std::string& SessionTag() const { return m_sessionTag; }

    // The login block's bytes that a registering window gets.
    static constexpr size_t kLoginBlockSize = 155;
    // PT_LOGIN_BLOCK: the login block, the account block ("%06d" + list) or six zero bytes, the
    // certificate block ("%04d" + data) or four zero bytes.
    static std::string MakeLoginBlock(std::string_view loginBlock, std::string_view accountBlock,
                                      std::string_view caBlock);
    // The PT_RESULT bytes for a server reply frame: the result header and the body.
    static std::string MakeResult(const uint8_t* frame, size_t length);

private:
    using Clock = std::chrono::steady_clock;
    struct Copy {
        zel::HWND from;
        uint32_t copyId;
        uint32_t tr;
        std::shared_ptr<const std::string> data; // one for all the windows that get it
    };
    struct Window {
        uint64_t id = 0; // tells a taken call of this window from one of an earlier window of its handle
        std::deque<Copy> queue;
        bool sending = false; // a copy is on its way and not yet taken
        bool pumping = false;
        uint32_t sendingTr = 0;
        size_t sendingBytes = 0;
        Clock::time_point since; // the last take, or the send that followed a time with nothing to send
    };

    // kept is the copy of the bytes made for a window that cannot take them now, shared by the
    // next such window.
    void Queue(zel::HWND to, zel::HWND from, uint32_t copyId, uint32_t tr, std::string_view data,
               std::shared_ptr<const std::string>& kept);
    void Send(zel::HWND to, Window& window, zel::HWND from, uint32_t copyId, uint32_t tr, std::string_view data);
    void Pump(zel::HWND to);
    void Taken(zel::HWND to, uint64_t id);
    void CheckTakes();
    void Drop(zel::HWND to);

    zel::HWND m_dialog;
    LogLine m_log;
    Sender m_sender;
    std::chrono::milliseconds m_takeLimit{kTakeTimeLimitMs};
    std::shared_ptr<std::atomic<size_t>> m_held = std::make_shared<std::atomic<size_t>>(0);
    std::map<zel::HWND, Window> m_windows;
    uint64_t m_nextWindowId = 0;
    std::unique_ptr<QTimer> m_watch;
    std::shared_ptr<int> m_lifetime = std::make_shared<int>(0);
    std::vector<zel::HWND> m_clients;
    std::map<uint32_t, zel::HWND> m_trWindows;
    int m_nBusEnabled = 1;
    std::string m_sessionTag;
};

#pragma once
// The client windows of the communications process and what it relays to them: the windows
// that registered (in order, each once, for as long as the process runs), the window that asked
// for a TR whose reply goes to it alone, and the bus switch that every window is told. Every copy
// to a window waits in that window's queue and goes when the window has taken the one before, so
// a window gets its copies in order and a slow or stopped window holds up neither the others nor
// this thread. The bytes queued count against the main connection's receive limit (Held).
// A window that takes nothing for the take time limit (from its last take, or from the first
// send of the copy on its way if later; a copy sent again keeps that time) is given up: its
// copies are dropped and logged, and so is every copy relayed to it until it takes again;
// meanwhile the bus switch alone goes to it, one at a time, to tell when it does. Then it gets
// the session tag and the bus switch first, and what is relayed after. A copy whose window is
// gone is dropped and logged; one that lost its way only because another window of its process
// was given up goes again, first, once.

#include "PelionMessages.h"
#include "winmsg/WinMsg.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QTimer;

class CClientRelay {
public:
    // How a copy's send ended: the window handled it; the connection to its process was given up
    // (for it or another window of that process) before it did; it is gone or cannot be reached.
    enum class Outcome { Taken, Abandoned, Gone };
    // Delivers one copy and calls ended once the window has handled it or it cannot be (before it
    // returns for a window of this process). Tests put their own in place.
    using Sender = std::function<void(zel::HWND to, zel::HWND from, uint32_t copyId, std::string_view data,
                                      std::function<void(Outcome)> ended)>;
    using Clock = std::chrono::steady_clock;
    using LogLine = std::function<void(const std::string&)>;
    static constexpr int kTakeTimeLimitMs = 60000;

    explicit CClientRelay(zel::HWND dialog, LogLine log = {});
    ~CClientRelay();
    CClientRelay(const CClientRelay&) = delete;
    CClientRelay& operator=(const CClientRelay&) = delete;

    void SetSender(Sender sender) { m_sender = std::move(sender); }
    // The clock the take time limit is measured on; tests move their own.
    void SetClock(std::function<Clock::time_point()> now) { m_now = std::move(now); }
    // The bytes of the copies not yet taken by their windows, for the connection that must not
    // read past them (CConnBase::CountHeldElsewhere).
    std::shared_ptr<const std::atomic<size_t>> Held() const { return m_held; }

    // Registers a window and sends it the login block, the session tag when there is one, then
    // the bus switch. False, with nothing sent, when the window had registered before.
    bool Register(zel::HWND client, std::string_view loginBlock);
    const std::vector<zel::HWND>& Clients() const { return m_clients; }
    // Whether no copy waits for any window or is on its way to one.
    bool Quiet() const;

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
    // The tag of the session just logged in: kept for windows that register later or take again,
    // and sent as PT_SESSION_TAG to every window now, ahead of the copies waiting for it (a tag
    // still waiting is replaced), so that the orders it sends on what it reads next are signed
    // for the new session. settled runs once the window watched has taken its tag or the tag was
    // dropped; at once when that window is not registered.
    void SetSessionTag(std::string tag, zel::HWND watched = 0, std::function<void()> settled = {});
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
    struct Copy {
        zel::HWND from = 0;
        uint32_t copyId = 0;
        uint32_t tr = 0;
        std::shared_ptr<const std::string> data; // one for all the windows that get it
        size_t bytes = 0;
        bool counted = false; // in Held
        bool retried = false; // sent again once after its connection was given up for another window
        // Its first send: a copy sent again after its connection was given up keeps it.
        std::optional<Clock::time_point> firstSent;
        std::function<void()> settled; // the watched window's session tag
    };
    static Copy NewCopy(uint32_t copyId, zel::HWND from = 0, uint32_t tr = 0) {
        Copy copy;
        copy.from = from;
        copy.copyId = copyId;
        copy.tr = tr;
        return copy;
    }
    struct Window {
        std::deque<Copy> queue;
        std::optional<Copy> onWay; // sent and not yet taken
        uint64_t sendId = 0; // tells the end of the copy on its way from that of one given up
        bool pumping = false;
        bool givenUp = false;
        int process = 0; // a registered window's (CWinMsg::ProcessOf), 0 when not told
        Clock::time_point lastTake;
    };

    // kept is the copy of the bytes made for a window that cannot take them now, shared by the
    // next such window.
    // first: ahead of the copies waiting (never ahead of the one on its way).
    void Queue(zel::HWND to, Copy copy, std::string_view data, std::shared_ptr<const std::string>& kept,
               bool first = false);
    void Send(zel::HWND to, Window& window, Copy copy, std::string_view data,
              std::shared_ptr<const std::string>& kept);
    void Pump(zel::HWND to);
    // Whether another registered window lives in the window's process.
    bool HasSibling(zel::HWND to, const Window& window) const;
    void Ended(zel::HWND to, uint64_t sendId, Outcome outcome);
    // Whether the window has taken nothing for the limit: since the later of its last take and
    // the first send of the copy on its way.
    bool Stalled(const Window& window) const;
    void CheckTakes();
    void GiveUp(zel::HWND to);
    // What goes to a window given up, so that it is seen to take again.
    void SendProbe(zel::HWND to, Window& window);
    // Forgets the copy: its bytes no longer count, the line says why, a watcher hears of it.
    void Dropped(zel::HWND to, Copy& copy, const char* why);
    void Settle(Copy& copy);
    // PT_BUS_SWITCH's bytes: the value as one digit and a zero byte.
    std::string BusStateText() const;

    zel::HWND m_dialog;
    LogLine m_log;
    Sender m_sender;
    const std::chrono::milliseconds m_takeLimit{kTakeTimeLimitMs};
    std::shared_ptr<std::atomic<size_t>> m_held = std::make_shared<std::atomic<size_t>>(0);
    std::function<Clock::time_point()> m_now = [] { return Clock::now(); };
    std::map<zel::HWND, Window> m_windows; // never erased: references stay valid
    uint64_t m_nextSendId = 0;
    std::unique_ptr<QTimer> m_watch;
    std::shared_ptr<int> m_lifetime = std::make_shared<int>(0);
    std::vector<zel::HWND> m_clients;
    std::map<uint32_t, zel::HWND> m_trWindows;
    int m_nBusEnabled = 1;
    std::string m_sessionTag;
};

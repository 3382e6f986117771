#pragma once
// The client windows of the communications process and what it relays to them: the windows
// that registered (in order, each once), the window that asked for a TR whose reply goes to it
// alone, and the bus switch that every window is told. Deliveries are synchronous copy-data
// sends in registration order; a window that is gone simply misses its copy.

#include "PelionMessages.h"
#include "winmsg/WinMsg.h"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

class CClientRelay {
public:
    explicit CClientRelay(zel::HWND dialog) : m_dialog(dialog) {}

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
    // Any copy-data to every window with the given wParam.
    void Broadcast(uint32_t copyId, std::string_view data, zel::HWND from = 0);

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
    zel::HWND m_dialog;
    std::vector<zel::HWND> m_clients;
    std::map<uint32_t, zel::HWND> m_trWindows;
    int m_nBusEnabled = 1;
    std::string m_sessionTag;
};

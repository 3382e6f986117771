#pragma once
// The window messages of the communications process, as the main client, its modules and the
// process's own parts send them to the communications window (found by the window name
// CEnvMgr::GetZelWndName("Zelta_PELION")). UM_LOGIN_RESULT is in IZelLogin.h, UM_VERSION_DONE
// and UM_FILESERVER_STATUS in IVersionKeeper.h.

#include <cstdint>

// wParam the client window; answered -1 for none, else 0.
constexpr uint32_t UM_REGISTER_CLIENT = 1123;
// wParam 1 connected, 2 disconnected; lParam the connection id (0 file, 1 main).
constexpr uint32_t UM_CONN_NOTICE = 2025;
// wParam the login step.
constexpr uint32_t UM_LOGIN_STEP = 2027;
constexpr uint32_t UM_CONN_STATE = 2033;
constexpr uint32_t UM_START_LOGIN = 2044;
// wParam the connection id, lParam the packet type, data the frame (header and body).
constexpr uint32_t UM_SERVER_PACKET = 2046;
constexpr uint32_t UM_BUS_FORWARD = 2052;
constexpr uint32_t UM_BUS_RESUBSCRIBE = 2053;
// Posted by the communications window to itself: the bus clients stopped while one of their
// messages was being handled can be ended now.
constexpr uint32_t UM_BUS_RETIRE = 2055;
// Sent or posted by the bus client to the communications window: wParam kBusDown when its session
// lost the connection, kBusReopened when a new session waits to be taken in.
constexpr uint32_t UM_BUS_STATE = 2056;
constexpr uint64_t kBusDown = 0;
constexpr uint64_t kBusReopened = 1;
// Posted by the communications window to the main client's window: wParam 0 while the message
// bus is lost and being reconnected, 1 when quotes flow on it again.
constexpr uint32_t UM_BUS_LINK = 2057;
// Sent to the main client's window: the rectangle of its screen area on the desktop, answered as
// x, y, width and height in 16-bit fields from the lowest up (x and y signed); 0 for none.
constexpr uint32_t UM_SCREEN_AREA = 2054;

// Copy-data ids between the communications process and its client windows. The server packet
// types that travel inside the process (login phase, version files) are the TR table's.
enum PelionCopyId : uint32_t {
    PT_RESULT = 5,
    PT_REQUEST = 6,
    PT_DIRECT_REPLY = 9,
    PT_BUS_SWITCH = 80,
    PT_BUS_RESTART = 81,
    PT_LOGIN_BLOCK = 153,
    // The tag of the current main-server session (versign/SessionTag.h), which signed orders
    // carry: sent after the login block and again after every re-login.
    PT_SESSION_TAG = 154,
};
// Every id above: a packet type of the TR table that took one over would be handled as it.
constexpr PelionCopyId kPelionCopyIds[] = {PT_RESULT,      PT_REQUEST,     PT_DIRECT_REPLY, PT_BUS_SWITCH,
                                           PT_BUS_RESTART, PT_LOGIN_BLOCK, PT_SESSION_TAG};

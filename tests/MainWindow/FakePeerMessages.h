#pragma once
// The test's commands to the fake communications process.

#include <cstdint>

namespace fakepeer {
// wParam the copy-data id; the data goes to the registered client.
constexpr uint32_t kCmdCopy = 0x7001;
// wParam the message; lParam the two parameters (high and low 32 bits), posted to the client.
constexpr uint32_t kCmdPost = 0x7002;
// The reply carries what the peer saw, one line each; the result is the line count.
constexpr uint32_t kCmdLog = 0x7003;
// A request with this TR makes the peer send a result to the window named in its body before
// it answers (a result arriving while the client waits in its send).
constexpr const char* kNestedTr = "777001";
// A request with this TR is answered at once with its own result (to the window named in its
// body), but the peer's call returns only seconds later: a communications process slow to answer.
constexpr const char* kSlowTr = "777002";
} // namespace fakepeer

#pragma once
// The test's commands to the fake communications process of the certificate tests.

#include <cstdint>

namespace cafake {
// wParam: the result code of the replies to "100040"; lParam: the reply mode.
constexpr uint32_t kCmdReply = 0x7101;
// The reply carries what the peer saw, one line each.
constexpr uint32_t kCmdLog = 0x7103;
// A re-login: the session's tag becomes 32 times the character in wParam.
constexpr uint32_t kCmdRelogin = 0x7104;
// The tag of the session the peer starts in.
constexpr char kFirstTagChar = 'd';

enum ReplyMode : int64_t {
    kAnswer = 0,
    kSilent = 1,
    // First a success result that claims another sender, then the real reply.
    kForgedFirst = 2,
};
} // namespace cafake

#pragma once
// The waits of the certificate confirmation, each a nested event loop: the server's check of the
// confirmation text (request "100040", answered to a window of the wait's own) and the
// certificate manager (request "100043", which returns when the manager ends). One wait at a
// time: a wait asked for while another runs fails at once. Besides, the question of the session
// a confirmation goes in (request "100041", answered while it is sent).

#include "ZelMsg.h"

#include <string>

class CCaWait {
public:
    // The end of a wait whose reply carried result code 0.
    static constexpr int kSuccess = 23828232;
    static constexpr int kDefaultTimeLimit = 30000;

    // Sends the confirmation text (and a NUL) as request "100040" with the requester in its
    // header and waits for the communications window's reply: kSuccess for result code 0; 0 for
    // another code or no reply within the time limit; -1 when the request could not be sent or
    // another wait runs.
    static int ServerConfirm(zel::HWND requester, zel::HWND comm, const std::string& text);
    // Request "100043" with the requester in its header; waits, without a time limit, for the
    // communications window's answer once the certificate manager has ended: its exit code, or
    // -1 when the request could not be sent, another wait runs or the window went away.
    static int RunCertManager(zel::HWND requester, zel::HWND comm);

    // The tag of the main-server session the communications process is in now: asked before
    // each confirmation, since a re-login while the confirmation waits for its user starts a
    // session with another tag. Empty when the question could not be sent.
    static std::string SessionTag(zel::HWND requester, zel::HWND comm);

    static bool IsWaiting();
    // Tests shorten the time limit.
    static void SetTimeLimit(int milliseconds);
};

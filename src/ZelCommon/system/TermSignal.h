#pragma once
// A program that ends on SIGTERM or SIGINT the way it ends when its user closes it: the signal is
// taken from its handler into the event loop (a pipe the UI thread watches), where the callback
// runs. The launcher's Ctrl-C stops the chain this way, and every window lets go of its socket.
// A modal box open at that moment, or opened before the program has ended, is closed as its user
// closes it, so that its event loop does not hold the program.
// An event loop that does not take the signal within 3 s (a script or a call that never returns),
// or a close that has not ended the program 20 s after the loop took it, no longer decides: a
// thread of its own ends the program by the signal.
// The handlers are recorded as the program's own (OwnSignals.h), which script calls set back.

#include "ZelCommon/ZelCommonApi.h"

#include <chrono>
#include <functional>

class ZEL_COMMON_API CTermSignal {
public:
    // After the application object exists; a second call replaces the callback.
    static void Install(std::function<void()> onTerm);
    // Whether SIGTERM or SIGINT has been caught: from then on a message box is not shown (it
    // would only hold the close) and gets the answer of a box closed by its user.
    static bool Caught();
    // Tests on a loaded machine give the event loop longer than the 3 s to take the signal.
    static void SetGraceForTests(std::chrono::seconds grace);
};

#pragma once
// Script calls running on the user-interface thread, and the releases that wait until none runs.
// A call into the script API resolves the form, its variables and controls, then may run the
// script's own code (an item's conversion, a nested loop of a box or a modal dialog) before it
// uses them: a form closed meanwhile keeps its objects until every call has returned.

#include "ZelCommon/ZelCommonApi.h"

#include <functional>

class IZelForm;
class QObject;

namespace zel {
namespace detail {
struct ScriptCallState {
    int running = 0;       // calls in progress, nested ones counted
    bool waiting = false;  // a release waits for the last call to return
};
ZEL_COMMON_API ScriptCallState& ScriptCalls();
ZEL_COMMON_API void PostWaitingReleases();
} // namespace detail

// One script call from its start to its return. Only the user-interface thread makes them.
class CScriptCallScope {
public:
    CScriptCallScope() : m_state(detail::ScriptCalls()) { ++m_state.running; }
    ~CScriptCallScope() {
        if (--m_state.running == 0 && m_state.waiting) detail::PostWaitingReleases();
    }
    CScriptCallScope(const CScriptCallScope&) = delete;
    CScriptCallScope& operator=(const CScriptCallScope&) = delete;

private:
    detail::ScriptCallState& m_state;
};

inline bool ScriptCallRunning() {
    return detail::ScriptCalls().running > 0;
}

// Runs release at once when no script call runs. Otherwise it is posted when the last call
// returns (the caller of that call may still hold the objects), and kept for the next return when
// it comes due while a call runs again (a posted event can run in the nested loop of a call: a
// box, a modal dialog). Dropped when a context given is destroyed first.
ZEL_COMMON_API void ReleaseOutsideScriptCalls(QObject* context, std::function<void()> release);

// A form closed under a running script call, until its release: it loses its window, no request
// result or real-time record reaches it, and its engine no longer names it, so that a call
// resuming finds it closed.
ZEL_COMMON_API void UnregisterClosedForm(IZelForm& form);
} // namespace zel

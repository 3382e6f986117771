#pragma once
// The deadline of script calls on the user-interface thread. A watchdog thread sends that thread
// a wake signal while a call has run past the limit without the event loop turning (a modal
// dialog or a message pump inside the call keeps it alive); the signal's handler, registered
// with the interpreter, raises KeyboardInterrupt in the running code. The signal also interrupts
// a blocking system call (a sleep, a socket read, select). Past its first time-out a call gets
// no fresh period: it raises again at every line until it returns, so a script that swallows the
// interrupt still ends. Code that stays inside one C function is not interrupted.

namespace zel::script {

// One script call, outermost or nested, from its start to its end.
class CScriptRun {
public:
    CScriptRun();
    ~CScriptRun();
    CScriptRun(const CScriptRun&) = delete;
    CScriptRun& operator=(const CScriptRun&) = delete;
    // Whether the watchdog interrupted this call (its KeyboardInterrupt came from the deadline).
    bool TimedOut() const;

private:
    unsigned m_nTimeouts; // the count of interrupts when the call started
};

// The signal the watchdog wakes the user-interface thread with.
int WakeSignal();

// The interpreter stops: the wake signal's handler goes with it, and the next interpreter gets
// its own.
void ForgetWakeHandler();

} // namespace zel::script

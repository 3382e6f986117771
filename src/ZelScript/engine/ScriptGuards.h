#pragma once
// What a script may not do to the client's process: fork it (the copy keeps the window and the
// launcher's lock, and hears no stop), take the program's signals (the deadline's wake signal,
// SIGTERM, SIGINT) by changing or blocking them or by loading _signal again, or raise the
// recursion limit past what the user-interface thread's stack holds, or run Python in the copy
// subprocess forks (preexec_fn). Calls into the C library through ctypes are not refused; the
// signals they change are set back after the call, and a copy of the process they fork ends with
// the script call it was made in.

#include <Python.h>

#include <atomic>

namespace zel::script {

// Before each start of the interpreter (its stop removes the hook): refuses forks, and notes the
// ways to the signals that go around the functions GuardInterpreter replaces.
bool AddForkRefusal();

// After the interpreter started, before the first script runs: the signal, siginterrupt and
// pthread_sigmask functions of signal and _signal refuse the program's signals,
// _imp.exec_builtin and _imp.exec_dynamic refuse to set up another _signal,
// _posixsubprocess.fork_exec (subprocess) refuses a preexec_fn, and sys.setrecursionlimit and
// threading.stack_size keep to RecursionCap. False when this Python's functions are not the ones
// expected.
bool GuardInterpreter();

// Sets the handler of one of the program's signals, as signal.signal did before it was guarded.
bool SetProgramSignalHandler(int signal, PyObject* handler);

// Whether the interpreter's handler of the wake signal, as signal.getsignal answers, is the
// built-in function of that C function; false before GuardInterpreter.
bool WakeHandlerIs(PyCFunction function);

// Once C code has run through ctypes, a fork of the process can go around the refusal: an
// outermost script call notes the process it starts in, and EndIfCopy, at the start and end of
// every call, ends a copy at once. Neither reads anything but a flag until then.
extern std::atomic<bool> g_cCodeRan;
void NoteThisProcess();
void EndIfNotTheNotedProcess();
inline void NoteProcess() {
    if (g_cCodeRan.load(std::memory_order_relaxed)) NoteThisProcess();
}
inline void EndIfCopy() {
    if (g_cCodeRan.load(std::memory_order_relaxed)) EndIfNotTheNotedProcess();
}

// Whether code that can change signal handlers without the guarded functions ran (C code through
// ctypes, a module just loaded) since the last answer.
bool SignalsMayHaveChanged();

// The highest recursion limit a script gets: the deepest C recursion per level of the limit
// (Python functions called back from C, a sort's the deepest; repr, json, pickle of nested
// containers) that the user-interface thread's stack holds, and never below Python's own 1000.
int RecursionCap();

} // namespace zel::script

#include "ScriptDeadline.h"

#include "../PyRef.h"
#include "../ZelScriptExports.h"
#include "CutImports.h"
#include "ScriptGuards.h"
#include "ZelCommon/system/OwnSignals.h"

#include <Python.h>

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QObject>
#include <QPointer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <mutex>
#include <pthread.h>
#include <thread>

namespace zel::script {
namespace {

using Clock = std::chrono::steady_clock;

// What the user-interface thread and the watchdog share.
struct Watch {
    std::mutex mutex;
    std::condition_variable wake;
    std::atomic<int> depth{0};                 // script calls in progress (nested ones counted)
    // Counts the starts of calls and the turns of the event loop; the watchdog looks at it from
    // time to time, so that a call start costs no reading of the clock.
    std::atomic<unsigned> progress{0};
    std::atomic<unsigned> overdueProgress{~0u}; // the progress the watchdog last found overdue
    std::atomic<Clock::rep> limit{std::chrono::duration_cast<Clock::duration>(std::chrono::seconds(5)).count()};
    std::atomic<unsigned> timeouts{0};         // interrupts raised so far
    std::atomic<int> overdueDepth{0};          // the depth of the call that timed out; 0: none
    bool started = false;
    bool handlerSet = false;                   // the interpreter holds the wake signal's handler
    QPointer<QAbstractEventDispatcher> dispatcher; // the loop whose turns count as progress
    pthread_t scriptThread{};                  // the user-interface thread, which runs scripts
};

Watch& TheWatch();

// A copy of the program made by fork has only the thread that forked: a lock the watchdog (or a
// change of the limit on another thread) held at that moment would stay held in the copy for
// good, and the copy's first change of the limit would wait forever. The fork waits for the lock,
// so that both sides find it free.
Watch* MakeWatch() {
    ::pthread_atfork([] { TheWatch().mutex.lock(); }, [] { TheWatch().mutex.unlock(); },
                     [] { TheWatch().mutex.unlock(); });
    return new Watch;
}

// Never destroyed: the watchdog runs until the process ends.
Watch* const g_watch = MakeWatch();

Watch& TheWatch() {
    return *g_watch;
}

// Only the user-interface thread counts.
void Touch(Watch& watch) {
    watch.progress.store(watch.progress.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
}

bool Overdue(const Watch& watch) {
    return watch.depth > 0 && watch.progress.load() == watch.overdueProgress.load();
}

// The trace of a call that timed out: every line it runs raises again. Calls nested in it (a
// modal loop's events) run on.
int RaiseEveryLine(PyObject*, PyFrameObject*, int what, PyObject*) {
    const Watch& watch = TheWatch();
    if ((what != PyTrace_LINE && what != PyTrace_CALL) || watch.depth != watch.overdueDepth) return 0;
    PyErr_SetNone(PyExc_KeyboardInterrupt);
    return -1;
}

// The interpreter's handler of the wake signal, run on its main thread (the user-interface
// thread) between two instructions or when a blocking call is interrupted: raises in whatever
// Python code is running, which is the innermost call (the outer ones wait in C for it).
PyObject* OnWake(PyObject*, PyObject*) {
    Watch& watch = TheWatch();
    // The call ended, or the loop turned, after the watchdog looked.
    if (!Overdue(watch)) Py_RETURN_NONE;
    ++watch.timeouts;
    if (watch.overdueDepth == 0) {
        watch.overdueDepth = watch.depth.load();
        PyEval_SetTrace(RaiseEveryLine, nullptr);
    }
    PyErr_SetNone(PyExc_KeyboardInterrupt);
    return nullptr;
}
PyMethodDef kOnWake = {"_zel_deadline", OnWake, METH_VARARGS, nullptr};

// Without the interpreter's handler (before it is registered, after it stopped) the signal does
// nothing; its default would end the program.
void IgnoreWake(int) {}
void InstallIdleHandler() {
    struct sigaction action {};
    action.sa_handler = IgnoreWake;
    sigemptyset(&action.sa_mask);
    sigaction(WakeSignal(), &action, nullptr);
    KeepSignalHandler(WakeSignal());
}

// Registered as signal.signal registers a handler: the interpreter's own C handler takes the
// signal (without SA_RESTART, so a blocking call returns EINTR) and runs OnWake. Looked at again
// at the start of every outermost call: _signal set up again (through C code, as its import and
// _imp.exec_builtin are refused) sets the interpreter's handler to None. Nothing runs under the
// deadline between two outermost calls, so the look costs a call one read of the handler, not
// two.
void SetWakeHandler(Watch& watch) {
    // Set only while the interpreter runs.
    if (watch.handlerSet ? WakeHandlerIs(OnWake) : !Py_IsInitialized()) return;
    PyObject *type, *value, *traceback;
    PyErr_Fetch(&type, &value, &traceback);
    CPyRef handler(PyCFunction_New(&kOnWake, nullptr));
    watch.handlerSet = handler && SetProgramSignalHandler(WakeSignal(), handler.Get());
    if (watch.handlerSet) KeepSignalHandler(WakeSignal());
    PyErr_Clear();
    PyErr_Restore(type, value, traceback);
}

// A call is overdue once the progress has stood still for the limit while it ran, as seen by
// looks a tenth of the limit apart (the start of a call tells the watchdog nothing, so that it
// costs neither a clock reading nor a wake-up): it ends between the limit and 1.1 times it
// after the last progress.
void WatchLoop(Watch& watch) {
    std::unique_lock lock(watch.mutex);
    unsigned seen = watch.progress.load();
    Clock::time_point seenAt = Clock::now();
    for (;;) {
        const Clock::duration limit{watch.limit.load()};
        const Clock::time_point now = Clock::now();
        if (const unsigned progress = watch.progress.load(); progress != seen || watch.depth == 0) {
            seen = progress;
            seenAt = now;
        }
        if (now < seenAt + limit) {
            watch.wake.wait_until(lock, std::min(seenAt + limit, now + limit / 10));
            continue;
        }
        watch.overdueProgress = seen;
        // Until the innermost call has raised once: from then on its trace raises. Each signal
        // makes a blocking system call of the thread fail, Python's or the program's own.
        if (watch.depth != watch.overdueDepth) pthread_kill(watch.scriptThread, WakeSignal());
        // Looked at again soon: the handler may have found the call ended or the loop turned.
        watch.wake.wait_for(lock, std::chrono::milliseconds(100));
    }
}

// Every turn of the user-interface thread's event loop is progress: a modal dialog or a pump
// inside a call keeps the screen alive.
void FollowEventLoop(Watch& watch) {
    // Followed until it goes with its application; without one there is none.
    if (watch.dispatcher || !QCoreApplication::instance()) return;
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    if (!dispatcher) return;
    watch.dispatcher = dispatcher;
    QObject::connect(dispatcher, &QAbstractEventDispatcher::awake, dispatcher, [] {
        Watch& watch = TheWatch();
        if (watch.depth.load(std::memory_order_relaxed) > 0) Touch(watch);
    });
}

} // namespace

// A real-time signal nothing else in the program uses.
int WakeSignal() {
    return SIGRTMIN + 3;
}

CScriptRun::CScriptRun() {
    Watch& watch = TheWatch();
    m_nTimeouts = watch.timeouts;
    Touch(watch);
    // Only the user-interface thread changes the depth; the watchdog reads it.
    const int depth = watch.depth.load(std::memory_order_relaxed);
    if (depth > 0) EndIfCopy();
    watch.depth.store(depth + 1, std::memory_order_release);
    if (depth > 0) return;
    NoteProcess();
    if (!watch.started) {
        watch.scriptThread = pthread_self();
        InstallIdleHandler();
        std::thread(WatchLoop, std::ref(watch)).detach();
        watch.started = true;
    }
    SetWakeHandler(watch);
    FollowEventLoop(watch);
}

CScriptRun::~CScriptRun() {
    EndIfCopy();
    Watch& watch = TheWatch();
    const int depth = watch.depth.load(std::memory_order_relaxed) - 1;
    watch.depth.store(depth, std::memory_order_release);
    if (depth < watch.overdueDepth) {
        watch.overdueDepth = 0;
        PyEval_SetTrace(nullptr, nullptr);
    }
    if (depth > 0) return;
    if (TimedOut()) ForgetCutImports();
    // The program's signals, as the call may have left them through C code.
    if (SignalsMayHaveChanged()) RestoreSignalHandlers();
}

bool CScriptRun::TimedOut() const {
    return TheWatch().timeouts != m_nTimeouts;
}

CProgramPythonRun::CProgramPythonRun() {
    const Watch& watch = TheWatch();
    if (watch.depth > 0 && pthread_equal(pthread_self(), watch.scriptThread))
        m_run = std::make_unique<CScriptRun>();
}

CProgramPythonRun::~CProgramPythonRun() = default;

void ForgetWakeHandler() {
    Watch& watch = TheWatch();
    watch.handlerSet = false;
    if (watch.started) InstallIdleHandler();
}

void SetRunTimeLimit(std::chrono::milliseconds limit) {
    Watch& watch = TheWatch();
    watch.limit = std::chrono::duration_cast<Clock::duration>(limit).count();
    std::lock_guard lock(watch.mutex);
    watch.wake.notify_one();
}

} // namespace zel::script

#pragma once
// The trace worker: a thread that waits for a start, runs one trace (or only reports done when
// the request says not to trace), reports done and waits again, until told to quit. Lines and
// the done report go to the callbacks from the worker thread; the owner passes them on to its
// own thread.

#include "PingRequest.h"
#include "TraceRun.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace icmp {
class IIcmpEcho;
}
class INameLookup;

class CPingThread {
public:
    CPingThread(std::unique_ptr<icmp::IIcmpEcho> echo, std::unique_ptr<INameLookup> names, TraceLine line,
                std::function<void()> done);
    ~CPingThread();
    CPingThread(const CPingThread&) = delete;
    CPingThread& operator=(const CPingThread&) = delete;

    // Starts a trace of the request (the done flag drops until it ends).
    void Start(const PingRequest& request);
    // False while a trace runs.
    bool IsDone() const;
    // Read before every probe.
    void Interrupt() { m_interrupt = 1; }
    // Tells the loop to end once the running trace has; HasExited turns true when it has.
    void RequestQuit();
    bool HasExited() const { return m_exited.load(); }
    // Tells the loop to end and waits for the thread.
    void Quit();

private:
    void Loop();

    std::unique_ptr<icmp::IIcmpEcho> m_echo;
    std::unique_ptr<INameLookup> m_names;
    TraceLine m_line;
    std::function<void()> m_done;
    std::atomic<int> m_interrupt{0};
    std::atomic<bool> m_exited{false};

    mutable std::mutex m_lock;
    std::condition_variable m_wake;
    PingRequest m_request;
    bool m_bStart = false;
    bool m_bQuit = false;
    bool m_bDone = true;
    std::thread m_thread;
};

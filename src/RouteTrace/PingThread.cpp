#include "PingThread.h"

#include "NameLookup.h"
#include "icmp/IcmpEcho.h"

CPingThread::CPingThread(std::unique_ptr<icmp::IIcmpEcho> echo, std::unique_ptr<INameLookup> names, TraceLine line,
                         std::function<void()> done)
    : m_echo(std::move(echo)), m_names(std::move(names)), m_line(std::move(line)), m_done(std::move(done)),
      m_thread([this] { Loop(); }) {}

CPingThread::~CPingThread() {
    Quit();
}

void CPingThread::Start(const PingRequest& request) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_request = request;
    m_bDone = false;
    m_bStart = true;
    m_wake.notify_all();
}

bool CPingThread::IsDone() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_bDone;
}

void CPingThread::RequestQuit() {
    std::lock_guard<std::mutex> lock(m_lock);
    m_bQuit = true;
    m_wake.notify_all();
}

void CPingThread::Quit() {
    RequestQuit();
    if (m_thread.joinable()) m_thread.join();
}

void CPingThread::Loop() {
    for (;;) {
        PingRequest request;
        {
            std::unique_lock<std::mutex> lock(m_lock);
            m_wake.wait(lock, [this] { return m_bStart || m_bQuit; });
            if (m_bQuit) {
                m_exited = true;
                return;
            }
            m_bStart = false;
            request = m_request;
        }
        if (request.trace) {
            m_interrupt = 0;
            RunTrace(request, *m_echo, *m_names, m_interrupt, m_line);
        }
        {
            std::lock_guard<std::mutex> lock(m_lock);
            m_bDone = true;
        }
        m_done();
    }
}

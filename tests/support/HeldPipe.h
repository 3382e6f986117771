#pragma once
// A named pipe as a file that a reader must refuse at once rather than wait on: with a writer
// (held open, never writing, so a read waits) or without one (so an open for reading waits). A
// reader that waits anyway is let go after a generous bound (the writer closes, or one comes and
// goes), so that the fault fails its test instead of hanging it; ReaderWaited then says so.

#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

class HeldPipe {
public:
    HeldPipe(const std::filesystem::path& path, bool withWriter) : m_path(path) {
        std::filesystem::create_directories(path.parent_path());
        std::error_code gone;
        std::filesystem::remove(path, gone); // left by an earlier run of the test
        m_made = ::mkfifo(path.c_str(), 0600) == 0;
        // Read and write: open at once without a reader, and a writer for readers.
        if (withWriter) m_writer = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
        m_ready = m_made && (!withWriter || m_writer >= 0);
        m_release = std::thread([this, withWriter] {
            const auto done = [this] { return m_done; };
            std::unique_lock lock(m_mutex);
            if (m_finished.wait_for(lock, std::chrono::seconds(60), done)) return;
            m_waited = true;
            if (withWriter) {
                ::close(m_writer);
                m_writer = -1;
                return;
            }
            // Every open that waits is let go, until the reader is through.
            do {
                if (const int writer = ::open(m_path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC); writer >= 0)
                    ::close(writer);
            } while (!m_finished.wait_for(lock, std::chrono::milliseconds(100), done));
        });
    }
    ~HeldPipe() {
        Done();
        m_release.join();
        if (m_writer >= 0) ::close(m_writer);
    }
    HeldPipe(const HeldPipe&) = delete;
    HeldPipe& operator=(const HeldPipe&) = delete;

    bool Ready() const { return m_ready; }
    // The reader is through: nothing is let go any more.
    void Done() {
        std::lock_guard lock(m_mutex);
        m_done = true;
        m_finished.notify_one();
    }
    bool ReaderWaited() {
        std::lock_guard lock(m_mutex);
        return m_waited;
    }

private:
    std::filesystem::path m_path;
    bool m_made = false;
    bool m_ready = false;
    int m_writer = -1;
    std::mutex m_mutex;
    std::condition_variable m_finished;
    bool m_done = false;
    bool m_waited = false;
    std::thread m_release;
};

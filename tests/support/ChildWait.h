#pragma once
// Waiting for a forked child program of a test.

#include <chrono>
#include <csignal>
#include <optional>
#include <sys/wait.h>
#include <thread>

// The child's wait status once it ended, or nothing when it still runs after the bound (it is
// then killed, so that no test leaves it behind).
inline std::optional<int> WaitForChild(pid_t child, std::chrono::seconds bound) {
    const auto due = std::chrono::steady_clock::now() + bound;
    int status = 0;
    while (std::chrono::steady_clock::now() < due) {
        if (::waitpid(child, &status, WNOHANG) == child) return status;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ::kill(child, SIGKILL);
    ::waitpid(child, &status, 0);
    return std::nullopt;
}

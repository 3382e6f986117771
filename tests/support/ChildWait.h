#pragma once
// Waiting for a forked child program of a test.

#include <chrono>
#include <csignal>
#include <functional>
#include <optional>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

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

// The body's result as the exit status of a child program, which it runs in: for cases that
// would crash or take over the test program, and for the program's own signal handlers. Nothing
// when the child ended otherwise (a signal) or ran past the bound. The sanitizer ends a child
// that overflows its stack with status 1.
inline std::optional<int> ExitOfChild(const std::function<int()>& body,
                                      std::chrono::seconds bound = std::chrono::seconds(120)) {
    const pid_t child = ::fork();
    if (child < 0) return std::nullopt;
    if (child == 0) ::_exit(body());
    const std::optional<int> status = WaitForChild(child, bound);
    return status && WIFEXITED(*status) ? std::optional<int>(WEXITSTATUS(*status)) : std::nullopt;
}

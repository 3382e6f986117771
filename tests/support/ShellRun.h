#pragma once
// Runs a shell command for a cross-check (the openssl command) and gives its exit status and
// standard output; the standard error stream is dropped.

#include <cstdio>
#include <string>
#include <sys/wait.h>

struct ShellResult {
    int status = -1;
    std::string output;
};

inline ShellResult ShellRun(const std::string& command) {
    ShellResult run;
    FILE* pipe = ::popen((command + " 2>/dev/null").c_str(), "r");
    if (!pipe)
        return run;
    char buffer[512];
    while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
        run.output.append(buffer, n);
    const int status = ::pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

#pragma once
// The launcher's log: each line formatted once, then written as plain text and flushed; the
// previous run's log is kept as the ".bak".

#include <cstdio>
#include <string>

class CLauncherLog {
public:
    ~CLauncherLog() { Close(); }
    // Deletes the backup, renames the log to it and opens a new log.
    bool Open(const std::string& path, const std::string& backupPath);
    void Close();
    void Write(const std::string& text);
    // printf-style; the result is written as text, never used as a format again.
    void Printf(const char* format, ...) __attribute__((format(printf, 2, 3)));

private:
    std::FILE* m_file = nullptr;
};

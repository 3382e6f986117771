#pragma once
// "ZelCA.log" in the log folder, kept while the LOG setting of PelionConf.xml is "YES": one line
// per event, "[yy/mm/dd HH:MM:SS] - " and the text, flushed at once. Readable by the user only;
// no line carries a password. The worker threads write to it too.

#include <cstdio>
#include <mutex>
#include <string>

class CCaLog {
public:
    ~CCaLog();
    // Opens the file anew (truncated) or, with on false, closes it.
    void Open(bool on);
    void Write(const std::string& text);

private:
    std::mutex m_lock;
    FILE* m_file = nullptr;
};

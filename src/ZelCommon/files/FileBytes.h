#pragma once
// Whole-file reads and writes that never leave a half-written file behind: a new file is
// written beside its target under a temporary name and takes the target's name only when
// complete.

#include "ZelCommon/ZelCommonApi.h"

#include <cstdint>
#include <string>
#include <string_view>

class ZEL_COMMON_API CFileBytes {
public:
    // The most a form file, or another XML file read whole, may hold, packed or plain: a longer
    // one is a damaged or hostile file, and failing it keeps one file from taking gigabytes.
    static constexpr size_t kFormLimit = 64u << 20;

    // False for what is no regular file (a pipe or a device, refused without waiting), and for a
    // file longer than maxBytes, refused before anything is read.
    static bool Read(const std::string& path, std::string& bytes, size_t maxBytes = SIZE_MAX);
    // mode: the new file's permissions before the umask (0600 for a file of secrets).
    static bool WriteReplacing(const std::string& path, std::string_view bytes, unsigned mode = 0666);
};

// A file written in pieces under a temporary name beside path; Commit gives it the name path,
// and an uncommitted file is removed. The mode is the new file's before the umask (0600 for keys).
class ZEL_COMMON_API CReplacingFile {
public:
    explicit CReplacingFile(std::string path, unsigned mode = 0666);
    ~CReplacingFile();
    CReplacingFile(const CReplacingFile&) = delete;
    CReplacingFile& operator=(const CReplacingFile&) = delete;

    bool IsOpen() const { return m_fd >= 0; }
    bool Write(std::string_view bytes);
    bool Commit();

private:
    std::string m_path;
    std::string m_temp;
    int m_fd = -1;
};

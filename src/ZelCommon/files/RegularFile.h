#pragma once
// Files read only when they are regular files, judged by the descriptor that was opened: a pipe
// without a writer or a device is refused at once instead of waited on, and a name swapped for
// one between a check and the open cannot make the reader wait, since nothing is checked by name.

#include "ZelCommon/ZelCommonApi.h"

#include <cstddef>
#include <cstdint>
#include <istream>
#include <memory>
#include <string>

class ZEL_COMMON_API CRegularFile {
public:
    // path as the file system names it; not open when it is no regular file or does not open.
    explicit CRegularFile(const std::string& path);
    ~CRegularFile();
    CRegularFile(const CRegularFile&) = delete;
    CRegularFile& operator=(const CRegularFile&) = delete;

    bool IsOpen() const { return m_fd >= 0; }
    // The file's length when it was opened.
    std::uint64_t Size() const { return m_size; }
    // The whole file into bytes. False, bytes as they were, for a file longer than maxBytes
    // (refused before a byte is read) and on a read error.
    bool ReadAll(std::string& bytes, size_t maxBytes);
    // The descriptor, from now on the caller's to close; -1 when not open.
    int Release();

private:
    int m_fd = -1;
    std::uint64_t m_size = 0;
};

// A regular file read as a stream (lines, records); one that does not open leaves it failed.
class ZEL_COMMON_API CRegularFileStream : public std::istream {
public:
    CRegularFileStream();
    explicit CRegularFileStream(const std::string& path);
    ~CRegularFileStream() override;

    // Opens path in place of the file open before; false, and the stream failed, when it is no
    // regular file.
    bool Open(const std::string& path);
    // The file's length when it was opened.
    std::uint64_t Size() const { return m_size; }

private:
    std::unique_ptr<std::streambuf> m_buffer;
    std::uint64_t m_size = 0;
};

#include "ZelCommon/files/RegularFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <ext/stdio_filebuf.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

CRegularFile::CRegularFile(const std::string& path) {
    // Without waiting: the open of a pipe that has no writer would wait for one.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return;
    struct stat info;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return;
    }
    m_fd = fd;
    m_size = static_cast<std::uint64_t>(info.st_size);
}

CRegularFile::~CRegularFile() {
    if (m_fd >= 0)
        ::close(m_fd);
}

bool CRegularFile::ReadAll(std::string& bytes, size_t maxBytes) {
    if (m_fd < 0 || m_size > maxBytes)
        return false;
    // A file that grew since it was opened is read on to its end: a byte past the cap refuses it.
    const size_t cap = maxBytes < SIZE_MAX ? maxBytes + 1 : maxBytes;
    std::string text;
    text.resize(std::min<std::uint64_t>(cap, m_size + 1));
    size_t filled = 0;
    for (;;) {
        if (filled == text.size()) {
            if (filled >= cap)
                return false;
            text.resize(filled + std::min(cap - filled, std::max<size_t>(filled, 1 << 16)));
        }
        const ssize_t read = ::read(m_fd, text.data() + filled, text.size() - filled);
        if (read < 0 && errno == EINTR)
            continue;
        if (read < 0)
            return false;
        if (read == 0)
            break;
        filled += static_cast<size_t>(read);
    }
    text.resize(filled);
    bytes = std::move(text);
    return true;
}

int CRegularFile::Release() {
    const int fd = m_fd;
    m_fd = -1;
    return fd;
}

CRegularFileStream::CRegularFileStream() : std::istream(nullptr) { setstate(std::ios::failbit); }

CRegularFileStream::CRegularFileStream(const std::string& path) : CRegularFileStream() { Open(path); }

CRegularFileStream::~CRegularFileStream() = default;

bool CRegularFileStream::Open(const std::string& path) {
    rdbuf(nullptr);
    m_buffer.reset();
    m_size = 0;
    CRegularFile file(path);
    if (!file.IsOpen()) {
        setstate(std::ios::failbit);
        return false;
    }
    m_size = file.Size();
    const int fd = file.Release();
    auto buffer = std::make_unique<__gnu_cxx::stdio_filebuf<char>>(fd, std::ios::in | std::ios::binary);
    if (!buffer->is_open()) {
        ::close(fd);
        setstate(std::ios::failbit);
        return false;
    }
    // The buffer owns the descriptor from here and closes it.
    m_buffer = std::move(buffer);
    rdbuf(m_buffer.get());  // also clears the stream's state
    return true;
}

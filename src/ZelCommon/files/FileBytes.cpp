#include "ZelCommon/files/FileBytes.h"

#include "ZelCommon/files/RegularFile.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <random>
#include <unistd.h>

bool CFileBytes::Read(const std::string& path, std::string& bytes, size_t maxBytes) {
    return CRegularFile(path).ReadAll(bytes, maxBytes);
}

bool CFileBytes::WriteReplacing(const std::string& path, std::string_view bytes, unsigned mode) {
    CReplacingFile file(path, mode);
    return file.Write(bytes) && file.Commit();
}

CReplacingFile::CReplacingFile(std::string path, unsigned mode) : m_path(std::move(path)) {
    std::random_device random;
    for (int attempt = 0; attempt < 16 && m_fd < 0; ++attempt) {
        m_temp = m_path + ".tmp" + std::to_string(random());
        // 0666 before the umask unless asked otherwise, as any new file of the user's.
        m_fd = ::open(m_temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, static_cast<mode_t>(mode));
        if (m_fd < 0 && errno != EEXIST)
            break;
    }
}

CReplacingFile::~CReplacingFile() {
    if (m_fd >= 0) {
        ::close(m_fd);
        ::unlink(m_temp.c_str());
    }
}

bool CReplacingFile::Write(std::string_view bytes) {
    while (m_fd >= 0 && !bytes.empty()) {
        ssize_t written = ::write(m_fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        bytes.remove_prefix(static_cast<size_t>(written));
    }
    return m_fd >= 0;
}

bool CReplacingFile::Commit() {
    if (m_fd < 0)
        return false;
    bool closed = ::close(m_fd) == 0;
    m_fd = -1;
    if (closed && std::rename(m_temp.c_str(), m_path.c_str()) == 0)
        return true;
    ::unlink(m_temp.c_str());
    return false;
}

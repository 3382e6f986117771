#include "RuntimeDir.h"

#include <QCryptographicHash>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A socket path holds at most 107 bytes; the sockets are "/p0000.sock" in the folder.
constexpr size_t kMaxDirLength = 107 - 11;

std::mutex g_mutex;
bool g_ready = false;
std::string g_path;

bool SafeDir(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0)
        return false;
    return S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 077) == 0;
}

std::string MakeDir(const std::string& path) {
    if (path.size() > kMaxDirLength)
        return {};
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
        return {};
    return SafeDir(path) ? path : std::string();
}

std::string Compute() {
    const char* xdg = std::getenv("XDG_RUNTIME_DIR");
    if (xdg && xdg[0] == '/') {
        std::string dir = MakeDir(std::string(xdg) + "/zelta");
        if (!dir.empty())
            return dir;
    }
    return MakeDir("/tmp/zelta-" + std::to_string(::geteuid()));
}

}  // namespace

std::string CRuntimeDir::Path() {
    std::lock_guard lock(g_mutex);
    if (!g_ready) {
        g_path = Compute();
        g_ready = true;
    }
    return g_path;
}

void CRuntimeDir::Reset() {
    std::lock_guard lock(g_mutex);
    g_ready = false;
}

std::string CRuntimeDir::FileName(const std::string& prefix, const std::string& name, const std::string& suffix) {
    std::string readable;
    for (char c : name) {
        if (readable.size() == 32)
            break;
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')
            readable += c;
    }
    QByteArray hash = QCryptographicHash::hash(QByteArray(name.data(), static_cast<qsizetype>(name.size())),
                                               QCryptographicHash::Sha256);
    return prefix + readable + "-" + hash.left(10).toHex().toStdString() + suffix;
}

bool CLockFile::TryLock(const std::string& path) {
    Release();
    // A holder that ends removes the file; if that happened between our open and our lock, the
    // lock is on a file nobody else will see, so try again with the new one.
    for (int attempt = 0; attempt < 8; ++attempt) {
        int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0)
            return false;
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(fd);
            return false;
        }
        struct stat held {}, named {};
        if (::fstat(fd, &held) == 0 && ::stat(path.c_str(), &named) == 0 && held.st_ino == named.st_ino &&
            held.st_dev == named.st_dev) {
            m_fd = fd;
            m_path = path;
            return true;
        }
        ::close(fd);
    }
    return false;
}

bool CLockFile::Write(const std::string& content) {
    if (m_fd < 0 || ::ftruncate(m_fd, 0) != 0)
        return false;
    return ::pwrite(m_fd, content.data(), content.size(), 0) == static_cast<ssize_t>(content.size());
}

void CLockFile::Release() {
    if (m_fd < 0)
        return;
    // Removed while still held, so a waiting taker re-checks and takes a fresh file.
    ::unlink(m_path.c_str());
    ::close(m_fd);
    m_fd = -1;
    m_path.clear();
}

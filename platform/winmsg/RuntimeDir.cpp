#include "RuntimeDir.h"

#include <QCryptographicHash>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <system_error>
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
    return S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 0777) == 0700;
}

std::string MakeDir(const std::string& path) {
    if (path.size() > kMaxDirLength)
        return {};
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
        return {};
    return SafeDir(path) ? path : std::string();
}

std::string Absolute(const char* variable) {
    const char* value = std::getenv(variable);
    return value && value[0] == '/' ? std::string(value) : std::string();
}

// Under the user's home, which nobody else can take first; per host, as homes may be shared.
std::string HomeDir() {
    std::string home = Absolute("HOME");
    if (home.empty())
        return {};
    std::string cache = Absolute("XDG_CACHE_HOME");
    std::string base = (cache.empty() ? home + "/.cache" : cache) + "/zelta";
    char host[65] = {};
    ::gethostname(host, sizeof host - 1);
    std::string name = "run-";
    for (const char* c = host; *c && name.size() < 36; ++c)
        name += (*c == '/' ? '_' : *c);
    std::error_code ec;
    std::filesystem::create_directories(base, ec);
    return MakeDir(base + "/" + name);
}

std::string Compute() {
    std::string xdg = Absolute("XDG_RUNTIME_DIR");
    if (!xdg.empty()) {
        std::string dir = MakeDir(xdg + "/zelta");
        if (!dir.empty())
            return dir;
    }
    // The shared temporary folder: another user may have made our name there first, and then
    // it is refused.
    std::string tmp = Absolute("TMPDIR");
    std::string dir = MakeDir((tmp.empty() ? std::string("/tmp") : tmp) + "/zelta-" + std::to_string(::geteuid()));
    return dir.empty() ? HomeDir() : dir;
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

#pragma once
// The per-user runtime folder in which the processes of one user meet: sockets, id blocks,
// window names and instance locks. It is $XDG_RUNTIME_DIR/zelta, or zelta-<uid> in the temporary
// folder when that is not usable, or a folder under the user's home when another user took that
// name first; it must be a real folder owned by the user with mode 0700.

#include "winmsg/WinMsgApi.h"

#include <string>

class ZEL_WINMSG_API CRuntimeDir {
public:
    // The folder (created 0700 when missing), or empty when it is missing and cannot be made,
    // or is not safe (a link, another owner, open to others).
    static std::string Path();
    // A file name for a designed name: a readable part and a hash of the whole name, so that any
    // name (long, Big5 bytes, separators) fits a socket path.
    static std::string FileName(const std::string& prefix, const std::string& name, const std::string& suffix);
    // Computes the folder again on next use (tests change XDG_RUNTIME_DIR).
    static void Reset();
};

// An exclusive flock on a file, taken without waiting. The kernel releases it when the holder
// dies; a holder that ends normally removes the file.
class ZEL_WINMSG_API CLockFile {
public:
    CLockFile() = default;
    ~CLockFile() { Release(); }
    CLockFile(const CLockFile&) = delete;
    CLockFile& operator=(const CLockFile&) = delete;

    // False when another open file holds the lock (or the file cannot be opened).
    bool TryLock(const std::string& path);
    // Replaces the file's content (the lock must be held).
    bool Write(const std::string& content);
    void Release();
    bool IsLocked() const { return m_fd >= 0; }
    const std::string& GetPath() const { return m_path; }

private:
    int m_fd = -1;
    std::string m_path;
};

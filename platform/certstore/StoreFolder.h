#pragma once
// Private folders and files of the certificate store: created 0700 and 0600, read only when
// they belong to the user, written whole through a temporary file.

#include <string>

namespace storefolder {
// $XDG_DATA_HOME/zelta/certstore (or ~/.local/share/...), made private when missing; empty when
// there is no usable home.
std::string Root();
// Creates the folder (0700) when missing; false when it cannot be made or is not the user's.
bool MakePrivate(const std::string& folder);
bool ReadFile(const std::string& path, std::string& bytes);
bool WriteFile(const std::string& path, const std::string& bytes);

// An exclusive lock on a folder's lock file for one read-modify-write of its index.
class CLock {
public:
    explicit CLock(const std::string& folder);
    ~CLock();
    CLock(const CLock&) = delete;
    CLock& operator=(const CLock&) = delete;

private:
    int m_fd = -1;
};
} // namespace storefolder

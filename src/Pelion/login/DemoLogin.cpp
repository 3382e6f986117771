#include "DemoLogin.h"

#include "ZelCommon/files/Profile.h"

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

bool CDemoLogin::Read(std::string& userId, std::string& password, std::string& edition) {
    userId.clear();
    password.clear();
    edition.clear();
    const char* path = std::getenv(kVariable);
    struct stat info {};
    if (!path || !*path || ::lstat(path, &info) != 0 || !S_ISREG(info.st_mode) ||
        info.st_uid != ::geteuid() || (info.st_mode & 077) != 0)
        return false;
    userId = CProfile::GetString(path, "Login", "User", "");
    password = userId.empty() ? std::string() : CProfile::GetString(path, userId, "Password", "");
    if (password.empty()) {
        userId.clear();
        return false;
    }
    edition = CProfile::GetString(path, userId, "Edition", "");
    if (edition.size() != 1 || edition[0] < '0' || edition[0] > '9') edition.clear();
    return true;
}

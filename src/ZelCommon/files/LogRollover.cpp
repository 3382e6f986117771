#include "ZelCommon/files/LogRollover.h"

#include <cstdio>
#include <sys/stat.h>

bool CLogRollover::IfOver(const std::string& path, uint64_t cap) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || uint64_t(info.st_size) <= cap) return false;
    // A rename replaces the older file in one step: no moment without either.
    return std::rename(path.c_str(), OlderFile(path).c_str()) == 0;
}

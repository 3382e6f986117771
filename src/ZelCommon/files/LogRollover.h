#pragma once
// Logs that must not grow without bound roll over past a size cap: the full file becomes its
// older file ("<name>.bak", replacing the one before) and writing goes on in a new one, so at
// most about twice the cap stays on disk and the newest lines are under the log's own name.

#include "ZelCommon/ZelCommonApi.h"

#include <cstdint>
#include <string>

class ZEL_COMMON_API CLogRollover {
public:
    // Rolls the file over when it holds more than cap bytes; true when it did.
    static bool IfOver(const std::string& path, uint64_t cap);
    static std::string OlderFile(const std::string& path) { return path + ".bak"; }
};

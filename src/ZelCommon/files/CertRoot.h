#pragma once
// Where the users' certificates lie, one folder per personal ID below it.

#include "ZelCommon/ZelCommonApi.h"

#include <string>

namespace zel {
// [Signing] CertRoot of Config/Vantor.ini ("Tollo/551" when absent), under the given home folder
// unless absolute (engine text).
ZEL_COMMON_API std::string CertRootDir(const std::string& home);
} // namespace zel

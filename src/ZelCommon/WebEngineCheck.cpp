#include "ZelCommon/WebEngineCheck.h"

#include <cstdlib>
#include <cstring>
#include <unistd.h>

std::string CWebEngineCheck::StartProblem() {
    if (::geteuid() != 0) return {};
    const char* off = std::getenv("QTWEBENGINE_DISABLE_SANDBOX");
    const char* flags = std::getenv("QTWEBENGINE_CHROMIUM_FLAGS");
    if ((off && std::strcmp(off, "1") == 0) || (flags && std::strstr(flags, "--no-sandbox"))) return {};
    return "瀏覽器元件無法以系統管理員 (root) 身分在沙箱模式下啟動。\n"  // UTF-8
           "以一般使用者身分執行，或設定 QTWEBENGINE_DISABLE_SANDBOX=1";  // UTF-8
}

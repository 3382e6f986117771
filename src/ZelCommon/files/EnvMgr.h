#pragma once
// Where the installation's folders are, and the per-installation window names through which
// the processes of one installation find each other. The root is derived from the running
// program's own location (<root>/Bin/<program>), never from the working directory.

#include "ZelCommon/ZelCommonApi.h"

#include <string>

class ZEL_COMMON_API CEnvMgr {
public:
    // <program folder>/.. : the root written relative to Bin.
    static std::string GetMainDir();
    // The program folder with its last component removed.
    static std::string GetMainDirEx();
    static std::string GetBinDir();
    static std::string GetConfigDir();
    static std::string GetDataDir();
    static std::string GetDataUserDir();
    static std::string GetOfflineDataDir();
    static std::string GetDlgDir();
    static std::string GetFormDir();
    static std::string GetHelpDir();
    static std::string GetHtmlDir();
    static std::string GetImageDir();
    static std::string GetLogDir();
    static std::string GetRequestDir();
    static std::string GetTempDir();
    static std::string GetDownDir();
    // Also creates Temp/Del when Temp exists.
    static std::string GetDelDir();
    static std::string GetFormFile(const std::string& formName);
    // [Log] Level of Data/Connect.ini; 0 when absent or not a number.
    static int GetLogLevel();
    // The prefix and the root with every "\", "/", ":" and "." removed.
    static std::string GetZelClassName(const std::string& prefix);
    static std::string GetZelWndName(const std::string& prefix);

    // Recomputes the folders from the given program path (tests), or from the running program
    // when empty.
    static void Reset(const std::string& programPath = {});
};

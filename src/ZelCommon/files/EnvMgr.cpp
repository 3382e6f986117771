#include "ZelCommon/files/EnvMgr.h"

#include "ZelCommon/files/Profile.h"
#include "ZelCommon/UtilLib.h"
#include "ZelCommon/files/ZelPath.h"

#include <filesystem>
#include <mutex>
#include <sys/stat.h>

namespace {

struct Roots {
    std::mutex mutex;
    std::string programPath;  // empty: the running program
    bool ready = false;
    std::string mainDir;
    std::string mainDirEx;
};

Roots& State() {
    static Roots roots;
    return roots;
}

void Compute(Roots& r) {
    std::string program = r.programPath;
    if (program.empty()) {
        std::error_code ec;
        program = CUtilLib::UTF8toANSI(std::filesystem::read_symlink("/proc/self/exe", ec).string());
    }
    program = CZelPath::Normalize(program);
    size_t slash = program.rfind('/');
    std::string dir = slash == std::string::npos ? "." : program.substr(0, slash);
    r.mainDir = dir + "/..";
    size_t up = dir.rfind('/');
    r.mainDirEx = up == std::string::npos ? std::string() : dir.substr(0, up);
    r.ready = true;
}

const Roots& Ready() {
    Roots& r = State();
    std::lock_guard lock(r.mutex);
    if (!r.ready)
        Compute(r);
    return r;
}

}  // namespace

void CEnvMgr::Reset(const std::string& programPath) {
    Roots& r = State();
    std::lock_guard lock(r.mutex);
    r.programPath = programPath;
    r.ready = false;
}

std::string CEnvMgr::GetMainDir() { return Ready().mainDir; }
std::string CEnvMgr::GetMainDirEx() { return Ready().mainDirEx; }
std::string CEnvMgr::GetBinDir() { return GetMainDir() + "/Bin"; }
std::string CEnvMgr::GetConfigDir() { return GetMainDir() + "/Config"; }
std::string CEnvMgr::GetDataDir() { return GetMainDir() + "/Data"; }
std::string CEnvMgr::GetDataUserDir() { return GetDataDir() + "/UserDef"; }
std::string CEnvMgr::GetOfflineDataDir() { return GetMainDir() + "/Data/Offline"; }
std::string CEnvMgr::GetDlgDir() { return GetMainDir() + "/Dlg"; }
std::string CEnvMgr::GetFormDir() { return GetMainDir() + "/Form"; }
std::string CEnvMgr::GetHelpDir() { return GetMainDir() + "/Help"; }
std::string CEnvMgr::GetHtmlDir() { return GetMainDir() + "/Html"; }
std::string CEnvMgr::GetImageDir() { return GetMainDir() + "/Image"; }
std::string CEnvMgr::GetLogDir() { return GetMainDir() + "/Log"; }
std::string CEnvMgr::GetRequestDir() { return GetMainDir() + "/Request"; }
std::string CEnvMgr::GetTempDir() { return GetMainDir() + "/Temp"; }
std::string CEnvMgr::GetDownDir() { return GetTempDir() + "/Down"; }

std::string CEnvMgr::GetDelDir() {
    std::string del = GetTempDir() + "/Del";
    // Only the last folder is made: without Temp this fails, as intended.
    ::mkdir(CZelPath::Resolve(del).c_str(), 0755);
    return del;
}

std::string CEnvMgr::GetFormFile(const std::string& formName) { return GetFormDir() + "/" + formName + ".fgx"; }

int CEnvMgr::GetLogLevel() { return CProfile::GetInt(GetDataDir() + "/Connect.ini", "Log", "Level", 0); }

std::string CEnvMgr::GetZelClassName(const std::string& prefix) {
    std::string name = prefix + GetMainDirEx();
    std::erase_if(name, [](char c) { return c == '\\' || c == '/' || c == ':' || c == '.'; });
    return name;
}

std::string CEnvMgr::GetZelWndName(const std::string& prefix) { return GetZelClassName(prefix); }

// Starting and stopping the interpreter for the main program, and the switch of the run
// statistics.

#include "../PyRef.h"
#include "RunStatistics.h"
#include "ZelAnal/ZelAnalExports.h"
#include "../vm/ZelApiModule.h"
#include "ZelCommon/files/EnvMgr.h"
#include "ZelCommon/files/Profile.h"
#include "ZelCommon/UtilLib.h"
#include "ZelScript.h"
#include "../ZelScriptExports.h"
#include "ScriptDeadline.h"
#include "ScriptGuards.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <pthread.h>
#include <string>
#include <thread>

namespace {
// Modules built into the program, registered before the interpreter starts.
const struct _inittab kBuiltinModules[] = {
    {"ZelAnal", PyInit_ZelAnal},
    {nullptr, nullptr},
};

bool Failed(const PyStatus& status) {
    if (!PyStatus_Exception(status)) return false;
    std::fprintf(stderr, "Python start failed: %s%s%s\n", status.func ? status.func : "",
                 status.func ? ": " : "", status.err_msg ? status.err_msg : "");
    return true;
}

PyStatus AppendPath(PyConfig& config, const std::string& path) {
    std::u16string utf16 = CUtilLib::UTF8toUTF16(path);
    std::wstring wide(utf16.begin(), utf16.end());
    return PyWideStringList_Append(&config.module_search_paths, wide.c_str());
}

bool g_leftRunning = false; // a script's thread outlived the stop: the interpreter stays

// Whether every thread other than the calling one has let go of the interpreter within the
// bound; they run meanwhile.
bool ScriptThreadsEnded(std::chrono::milliseconds bound) {
    const auto due = std::chrono::steady_clock::now() + bound;
    for (;;) {
        const PyThreadState* self = PyThreadState_Get();
        bool others = false;
        for (PyThreadState* state = PyInterpreterState_ThreadHead(PyInterpreterState_Main()); state && !others;
             state = PyThreadState_Next(state))
            others = state != self;
        if (!others) return true;
        if (std::chrono::steady_clock::now() >= due) return false;
        Py_BEGIN_ALLOW_THREADS
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        Py_END_ALLOW_THREADS
    }
}

// A fork through the C library (ctypes) copies the program's stop handlers, which only wake an
// event loop the copy never runs again: the copy takes the stop signals by their defaults.
void StopSignalsByDefault() {
    std::signal(SIGTERM, SIG_DFL);
    std::signal(SIGINT, SIG_DFL);
}

std::wstring Widen(const std::string& big5) {
    // Code points outside the basic plane come as surrogate pairs; wchar_t holds them whole.
    std::u16string utf16 = CUtilLib::ANSItoUTF16(big5);
    std::wstring wide;
    for (size_t i = 0; i < utf16.size(); ++i) {
        char32_t c = utf16[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < utf16.size())
            c = 0x10000 + ((c - 0xD800) << 10) + (utf16[++i] - 0xDC00);
        wide.push_back(static_cast<wchar_t>(c));
    }
    return wide;
}
} // namespace

extern "C" {
ZEL_SCRIPT_API bool ZelScriptInitPython() {
    if (Py_IsInitialized()) return true;
    static const bool forkHandled = ::pthread_atfork(nullptr, nullptr, StopSignalsByDefault) == 0;
    if (!forkHandled) return false;
    const int limit = CProfile::GetInt(CEnvMgr::GetDataDir() + "/Connect.ini", "Script", "TimeLimit", 5);
    zel::script::SetRunTimeLimit(std::chrono::seconds(limit > 0 ? limit : 5));
    for (const struct _inittab* module = kBuiltinModules; module->name; ++module)
        PyImport_AppendInittab(module->name, module->initfunc);

    PyPreConfig preConfig;
    PyPreConfig_InitIsolatedConfig(&preConfig);
    preConfig.utf8_mode = 1; // file names and texts in UTF-8 whatever the locale
    // The environment is ignored, except the allocator switch that the sanitizer builds need.
    const char* allocator = std::getenv("PYTHONMALLOC");
    if (allocator && std::strcmp(allocator, "malloc") == 0) preConfig.allocator = PYMEM_ALLOCATOR_MALLOC;
    if (Failed(Py_PreInitialize(&preConfig))) return false;
    if (!zel::script::AddForkRefusal()) return false;

    PyConfig config;
    PyConfig_InitIsolatedConfig(&config);
    config.install_signal_handlers = 0; // the program's own handlers stay
    config.site_import = 0;             // no site folders beyond the ones below
    config.write_bytecode = 0;          // Bin and the system folders are not ours to write
    config.module_search_paths_set = 1;
    PyStatus status = AppendPath(config, CEnvMgr::GetBinDir());
    for (const char* path : {ZEL_PYTHON_STDLIB, ZEL_PYTHON_DYNLOAD, ZEL_PYTHON_DISTPACKAGES})
        if (!PyStatus_Exception(status)) status = AppendPath(config, path);
    if (!PyStatus_Exception(status)) status = Py_InitializeFromConfig(&config);
    PyConfig_Clear(&config);
    if (Failed(status)) return false;
    if (zel::script::GuardInterpreter()) return true;
    Py_FinalizeEx();
    return false;
}

ZEL_SCRIPT_API bool ZelScriptFinalizePython() {
    if (g_leftRunning) return false;
    if (!Py_IsInitialized()) return true;
    // Stopping the interpreter joins the threads scripts started: one that never ends would keep
    // the program alive for good.
    if (!ScriptThreadsEnded(std::chrono::seconds(1))) {
        g_leftRunning = true;
        return false;
    }
    CZelScript::ForgetPython();
    zel::script::ReleaseTypes();
    Py_FinalizeEx();
    zel::script::ForgetWakeHandler();
    return true;
}

ZEL_SCRIPT_API const wchar_t* ZelScriptEnablePyRunDiagnostic() {
    static std::wstring path;
    path = Widen(CRunStatistics::EnableDiagnostic());
    return path.c_str();
}
}

namespace zel::script {
void SetStatisticsClock(std::function<std::chrono::system_clock::time_point()> clock) {
    CRunStatistics::SetClock(std::move(clock));
}
} // namespace zel::script

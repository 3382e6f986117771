#pragma once
// The exports of the script library for the main program and the tests. Python.h is not needed
// to include this header.

#include "ScriptExport.h"

#include <chrono>
#include <functional>
#include <memory>

class IZelScript;
struct PyMethodDef;

extern "C" {
ZEL_SCRIPT_API IZelScript* CreateZelScript();
// Null is ignored.
ZEL_SCRIPT_API void DestroyZelScript(IZelScript* script);
// Switches the run statistics on and returns the diagnostic file's path (static storage).
ZEL_SCRIPT_API const wchar_t* ZelScriptEnablePyRunDiagnostic();
// Starts the interpreter on the calling thread, which then runs every script: an isolated
// configuration (no environment, no user site) whose module path is Bin, the system's standard
// library and Debian's dist-packages. True when the interpreter runs (also when it already ran).
ZEL_SCRIPT_API bool ZelScriptInitPython();
// Stops the interpreter; engines still alive let go of their Python objects first. Threads that
// scripts started get about a second to end; when one still runs, the interpreter is left as it
// is and false comes back: the program then ends with _exit once the rest of its close is done.
// Calling it again gives the same answer; before ZelScriptInitPython it does nothing (true).
ZEL_SCRIPT_API bool ZelScriptFinalizePython();
// The functions of the module ZelApi: FormVar, VM and Control.
ZEL_SCRIPT_API extern PyMethodDef ZelApi_methods[];
}

namespace zel::script {
class CScriptRun;

// Python the program runs for itself on the user-interface thread (a chart computing its lines).
// Inside a script call it runs as a call nested in that one: with a period of its own, and out of
// reach of the interrupts meant for the script (whose deadline may have fallen while the program
// worked for it, a long load say). Outside script calls it changes nothing.
class ZEL_SCRIPT_API CProgramPythonRun {
public:
    CProgramPythonRun();
    ~CProgramPythonRun();
    CProgramPythonRun(const CProgramPythonRun&) = delete;
    CProgramPythonRun& operator=(const CProgramPythonRun&) = delete;

private:
    std::unique_ptr<CScriptRun> m_run;
};

// Adds a family of VM methods (a table ended by an entry with a null name). Every name must be
// one of the designed VM methods; the VM type lists what was added in the designed order. Only
// before the first engine is made; false (nothing added) after that, or for an unknown name.
ZEL_SCRIPT_API bool AddVMMethods(const PyMethodDef* methods);
// The wall clock of the run statistics (an empty function restores the system clock).
ZEL_SCRIPT_API void SetStatisticsClock(std::function<std::chrono::system_clock::time_point()> clock);
// How long one script call on the user-interface thread may run without the event loop turning
// before it is interrupted; ZelScriptInitPython sets it from [Script] TimeLimit (seconds, 5 when
// absent) of Data/Connect.ini.
ZEL_SCRIPT_API void SetRunTimeLimit(std::chrono::milliseconds limit);
} // namespace zel::script

#include "ZelScript.h"

#include "IZelForm.h"
#include "ScriptDeadline.h"
#include "ScriptText.h"
#include "StderrCapture.h"
#include "../vm/ZelApiModule.h"
#include "ZelCommon/files/EnvMgr.h"
#include "ZelCommon/script/HandleRegistry.h"
#include "ZelCommon/script/ScriptCallScope.h"
#include "ZelCommon/text/LiteralText.h"
#include "ZelCommon/system/Prompt.h"
#include "ZelCommon/UtilLib.h"
#include "ZelCommon/xml/XMLText.h"
#include "ZelCommon/files/ZelPath.h"
#include "../ZelScriptExports.h"

#include <marshal.h>

#include <array>
#include <fstream>
#include <unordered_set>

namespace {
// What the engines of the process share: made by the first engine, released by the last.
struct SharedState {
    int engines = 0;
    bool ready = false; // the objects below belong to the running interpreter
    CPyRef api;
    CPyRef vmFunction;
    CPyRef formVarFunction;
    CPyRef controlFunction;
    CPyRef mainKey; // "__main__", interned: looked up on every call
    uint64_t modulesVersion = 0; // sys.modules as last seen holding "__main__"
    CPyRef savedStderr;
    bool redirected = false;
    int moduleCounter = 0; // never reset: module names are not reused
    std::unordered_set<CZelScript*> live;
};

SharedState& Shared() {
    static SharedState state;
    return state;
}

// Script text is converted to UTF-8 before it is compiled, so a coding line left in an old
// script must not make the compiler decode it again.
PyCompilerFlags CompilerFlags() {
    PyCompilerFlags flags = _PyCompilerFlags_INIT;
    flags.cf_flags = PyCF_IGNORE_COOKIE;
    return flags;
}

std::string ScriptSource(const std::string& big5) {
    return CUtilLib::ANSItoUTF8(big5) + "\n\n";
}

// The temporary copy of the last script, for whoever reads a traceback's line numbers.
std::string WriteTempScript(const std::string& source) {
    std::string path = CEnvMgr::GetTempDir() + "/MapEvent.py";
    std::ofstream out(CZelPath::Resolve(path), std::ios::binary | std::ios::trunc);
    if (out) {
        std::string utf8 = CUtilLib::ANSItoUTF8(source);
        out.write(utf8.data(), static_cast<std::streamsize>(utf8.size()));
    }
    return path;
}

void SetArgvZero() {
    CPyRef argv(Py_BuildValue("[s]", "0"));
    if (!argv || PySys_SetObject("argv", argv.Get()) < 0) PyErr_Clear();
}

bool SetModuleAttr(PyObject* module, const char* name, PyObject* value) {
    return value && PyObject_SetAttrString(module, name, value) == 0;
}

void MakeSharedObjects(SharedState& shared) {
    shared.ready = true;
    shared.mainKey.Reset(PyUnicode_InternFromString("__main__"));
    CPyRef api(zel::script::NewZelApiModule());
    PyObject* modules = PyImport_GetModuleDict();
    PyObject* mainModule = PyImport_AddModule("__main__");
    if (!api || PyDict_SetItemString(modules, "ZelApi", api.Get()) < 0 || !mainModule ||
        PyDict_SetItemString(PyModule_GetDict(mainModule), "ZelApi", api.Get()) < 0) {
        PyErr_Clear();
        CPrompt::Show("import ZelApi error...");
    } else {
        shared.vmFunction.Reset(PyObject_GetAttrString(api.Get(), "VM"));
        shared.formVarFunction.Reset(PyObject_GetAttrString(api.Get(), "FormVar"));
        shared.controlFunction.Reset(PyObject_GetAttrString(api.Get(), "Control"));
        PyErr_Clear();
        shared.api = std::move(api);
    }
}

void RestoreSharedStderr(SharedState& shared) {
    if (!shared.redirected || !Py_IsInitialized()) return;
    if (shared.savedStderr && PySys_SetObject("stderr", shared.savedStderr.Get()) < 0) PyErr_Clear();
    shared.savedStderr.Reset();
    shared.redirected = false;
}

void ReleaseSharedObjects(SharedState& shared) {
    shared.api.Reset();
    shared.vmFunction.Reset();
    shared.formVarFunction.Reset();
    shared.controlFunction.Reset();
    shared.mainKey.Reset();
    shared.modulesVersion = 0;
    shared.ready = false;
}
} // namespace

CZelScript::CZelScript() {
    SharedState& shared = Shared();
    m_nHandle = CHandleRegistry::Instance().Register(this);
    shared.live.insert(this);
    ++shared.engines;
    if (shared.ready || !Py_IsInitialized()) return;
    MakeSharedObjects(shared);
    RedirectStderr();
}

CZelScript::~CZelScript() {
    for (RunGuard* guard = m_pRunGuard; guard; guard = guard->outer)
        guard->destroyed = true;
    SharedState& shared = Shared();
    shared.live.erase(this);
    CHandleRegistry::Instance().Release(m_nHandle);
    if (Py_IsInitialized()) ReleasePython();
    if (--shared.engines == 0 && shared.ready) {
        ReleaseSharedObjects(shared);
        RestoreStderr();
    }
}

CZelScript* CZelScript::FromHandle(uint32_t handle) {
    auto* engine = static_cast<CZelScript*>(CHandleRegistry::Instance().Lookup(handle));
    // The registry also holds forms and request descriptors: only a live engine counts.
    return engine && Shared().live.count(engine) ? engine : nullptr;
}

CZelScript* CZelScript::OfOwner(const void* form) {
    if (!form) return nullptr;
    for (CZelScript* engine : Shared().live)
        if (static_cast<const void*>(engine->m_pOwner) == form) return engine;
    return nullptr;
}

void CZelScript::ForgetPython() {
    // Called while the interpreter still runs, just before it stops: every object goes back now.
    SharedState& shared = Shared();
    for (CZelScript* engine : shared.live)
        engine->ReleasePython();
    if (shared.ready) {
        ReleaseSharedObjects(shared);
        RestoreSharedStderr(shared);
    }
    zel::script::ResetStderrText();
}

void CZelScript::DropModule() {
    if (!m_module) return;
    PyObject* modules = PyImport_GetModuleDict();
    PyObject* listed = PyDict_GetItemString(modules, m_strName.c_str());
    if (listed == m_module.Get() && PyDict_DelItemString(modules, m_strName.c_str()) < 0) PyErr_Clear();
    m_module.Reset();
    m_pDict = nullptr;
}

void CZelScript::PrintError() {
    // Displayed rather than printed: printing would end the process on SystemExit and keep the
    // failed frames alive in sys.last_traceback.
    PyObject* type = nullptr;
    PyObject* value = nullptr;
    PyObject* traceback = nullptr;
    PyErr_Fetch(&type, &value, &traceback);
    if (!type) return;
    PyErr_NormalizeException(&type, &value, &traceback);
    if (traceback && value) PyException_SetTraceback(value, traceback);
    PyErr_Display(type, value, traceback);
    Py_XDECREF(type);
    Py_XDECREF(value);
    Py_XDECREF(traceback);
    PyErr_Clear();
}

bool CZelScript::PrepareModule() {
    if (!PyImport_AddModule("__main__")) {
        PyErr_Clear();
        return false;
    }
    SharedState& shared = Shared();
    PyObject* module = PyImport_AddModule(m_strName.c_str());
    if (!module || !shared.vmFunction) {
        PyErr_Clear();
        CPrompt::Show(m_strName + " add module error...");
        return false;
    }
    m_module = CPyRef::Borrowed(module);
    m_pDict = PyModule_GetDict(module);
    CPyRef vm(PyObject_CallFunction(shared.vmFunction.Get(), "(I)", m_nHandle));
    CPyRef vmptr(PyLong_FromUnsignedLong(m_nHandle));
    bool ok = SetModuleAttr(module, "vm", vm.Get()) && SetModuleAttr(module, "vmptr", vmptr.Get()) &&
              SetModuleAttr(module, "FormVar", shared.formVarFunction.Get()) &&
              SetModuleAttr(module, "Control", shared.controlFunction.Get());
    for (PyMethodDef* method = zel::script::VMMethodTable(); ok && method->ml_name; ++method) {
        CPyRef bound(PyObject_GetAttrString(vm.Get(), method->ml_name));
        ok = SetModuleAttr(module, method->ml_name, bound.Get());
    }
    if (ok && !PyDict_GetItemString(m_pDict, "__builtins__"))
        ok = PyDict_SetItemString(m_pDict, "__builtins__", PyEval_GetBuiltins()) == 0;
    if (!ok) {
        PyErr_Clear();
        CPrompt::Show(m_strName + " add module error...");
        DropModule();
    }
    return ok;
}

void CZelScript::LoadScript(const std::string& source, const unsigned char*, int) {
    // Byte code from a form file is never unmarshalled: foreign marshal data can crash the
    // interpreter, and the files carry byte code of another Python. The source is compiled.
    if (!Py_IsInitialized()) return;
    DropModule();
    m_strName = "MapEvent" + std::to_string(Shared().moduleCounter++);
    WriteTempScript(source);
    if (!PrepareModule()) return;
    if (!m_code) {
        PyCompilerFlags flags = CompilerFlags();
        std::string fileName = m_strName + ".py";
        m_code.Reset(Py_CompileStringExFlags(ScriptSource(source).c_str(), fileName.c_str(), Py_file_input,
                                             &flags, -1));
    }
    if (m_code) {
        zel::CScriptCallScope call;
        zel::script::CScriptRun run;
        CPyRef result(PyEval_EvalCode(m_code.Get(), m_pDict, m_pDict));
        if (!result && TimedOut(run)) {
            ReportTimeout("import");
        } else if (!result) {
            PrintError();
            CPrompt::Show("import " + m_strName + " error...");
        }
    } else {
        PrintError();
        ReportRuntimeError();
        CPrompt::Show("Error in execution module.");
    }
    SetArgvZero();
}

namespace {
// Function names are short: compared byte by byte, they cost less than a library compare's call.
bool SameName(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (std::string::size_type k = 0; k < a.size(); ++k)
        if (a[k] != b[k]) return false;
    return true;
}
} // namespace

inline CZelScript::CallSite* CZelScript::CallSiteOf(const std::string& function) {
    // Events come in runs of the same function (a timer, a stream of real-time updates).
    if (m_pLastSite && SameName(m_pLastSite->first, function)) return &m_pLastSite->second;
    return OtherCallSite(function);
}

CZelScript::CallSite* CZelScript::OtherCallSite(const std::string& function) {
    auto found = m_callSites.find(function);
    if (found != m_callSites.end()) {
        m_pLastSite = &*found;
        return &found->second;
    }
    // The name's parts between dots, each as an interned str.
    CallSite site;
    std::string_view rest = function;
    for (bool first = true;; first = false) {
        const std::string_view::size_type dot = rest.find('.');
        PyObject* part = zel::script::ToPyStr(rest.substr(0, dot));
        if (!part) return nullptr;
        PyUnicode_InternInPlace(&part);
        if (first)
            site.key.Reset(part);
        else
            site.attributes.emplace_back(part);
        if (dot == std::string_view::npos) break;
        rest.remove_prefix(dot + 1);
    }
    site.counter = &m_statistics.CounterOf(function);
    m_pLastSite = &*m_callSites.emplace(function, std::move(site)).first;
    return &m_pLastSite->second;
}

namespace {
// CPython 3.11 gives every dictionary a version tag that changes with each change to it: while
// the tag stands, an earlier lookup in that dictionary still holds.
uint64_t DictVersion(PyObject* dict) {
    return reinterpret_cast<PyDictObject*>(dict)->ma_version_tag;
}

// Whether sys.modules, changed since it was last seen holding "__main__", still holds it.
bool MainModuleStillPresent(SharedState& shared, PyObject* modules) {
    if (!shared.mainKey) return false;
    if (!PyDict_GetItemWithError(modules, shared.mainKey.Get())) {
        PyErr_Clear();
        return false;
    }
    shared.modulesVersion = DictVersion(modules);
    return true;
}

// Whether sys.modules still holds "__main__" (a script may remove it).
inline bool MainModulePresent() {
    SharedState& shared = Shared();
    PyObject* modules = PyImport_GetModuleDict();
    // The version is 0 while nothing was seen (and once the shared objects are released).
    return (shared.modulesVersion != 0 && shared.modulesVersion == DictVersion(modules)) ||
           MainModuleStillPresent(shared, modules);
}
} // namespace

bool CZelScript::FindGlobal(CallSite& site) {
    site.global.Reset();
    PyObject* found = PyDict_GetItemWithError(m_pDict, site.key.Get());
    if (!found) {
        if (!PyErr_Occurred()) PyErr_Format(PyExc_NameError, "name '%U' is not defined", site.key.Get());
        return false;
    }
    site.global = CPyRef::Borrowed(found);
    site.dictVersion = DictVersion(m_pDict);
    return true;
}

inline PyObject* CZelScript::FindFunction(CallSite& site) {
    if ((!site.global || site.dictVersion != DictVersion(m_pDict)) && !FindGlobal(site)) return nullptr;
    // A dotted name reaches an attribute of a module global, looked up on every call.
    CPyRef object = CPyRef::Borrowed(site.global.Get());
    for (const CPyRef& attribute : site.attributes) {
        object.Reset(PyObject_GetAttr(object.Get(), attribute.Get()));
        if (!object) break;
    }
    return object.Release();
}

void CZelScript::ReleasePython() {
    m_pLastSite = nullptr;
    m_callSites.clear();
    m_code.Reset();
    DropModule();
}

namespace {
// The str arguments of one call, owned here and laid out for a vectorcall; most events pass at
// most a few, which stay on the stack (slots are written before they are read).
class CTextArgs {
public:
    CTextArgs() = default;
    ~CTextArgs() {
        PyObject* const* items = Items();
        for (size_t k = 0; k < m_count; ++k)
            Py_DECREF(items[k]);
    }
    CTextArgs(const CTextArgs&) = delete;
    CTextArgs& operator=(const CTextArgs&) = delete;

    // False, with a Python error, when a text cannot become a str. ASCII text needs no conversion.
    bool Add(std::string_view text, bool ascii) {
        PyObject* item = ascii ? PyUnicode_FromStringAndSize(text.data(), static_cast<Py_ssize_t>(text.size()))
                               : zel::script::ToPyStr(text);
        if (!item) return false;
        if (m_count < m_inline.size()) {
            m_inline[m_count] = item;
        } else {
            // Past the stack's slots every item moves to the heap, so that they stay in one row.
            if (m_count == m_inline.size()) m_heap.assign(m_inline.begin(), m_inline.end());
            m_heap.push_back(item);
        }
        ++m_count;
        return true;
    }
    PyObject* const* Items() const { return m_count > m_inline.size() ? m_heap.data() : m_inline.data(); }
    size_t Count() const { return m_count; }

private:
    std::array<PyObject*, 8> m_inline;
    std::vector<PyObject*> m_heap;
    size_t m_count = 0;
};
} // namespace

int CZelScript::RunFunction(const std::string& function, const std::string& arguments) {
    return Run(function, [&arguments](CTextArgs& args) {
        // Checked once for all the arguments: event arguments are mostly ASCII.
        const bool ascii = zel::xml::IsAscii(arguments);
        bool made = true;
        zel::ForEachScriptArg(arguments, [&](std::string_view text) { made = made && args.Add(text, ascii); });
        return made;
    });
}

int CZelScript::RunFunctionArgs(const std::string& function, const std::vector<std::string>& arguments) {
    return Run(function, [&arguments](CTextArgs& args) {
        for (const std::string& argument : arguments)
            if (!args.Add(argument, zel::xml::IsAscii(argument))) return false;
        return true;
    });
}

template <class MakeArgs> int CZelScript::Run(const std::string& function, MakeArgs makeArgs) {
    if ((m_pOwner && !m_pOwner->IsRunMode()) || !m_pDict) return 0;
    if (!MainModulePresent()) return -1;
    CallSite* site = CallSiteOf(function);
    CPyRef result;
    RunGuard guard{false, m_pRunGuard};
    m_pRunGuard = &guard;
    const bool counted = CRunStatistics::IsEnabled();
    const uint64_t start = counted ? CRunStatistics::Ticks() : 0;
    bool timedOut = false;
    {
        zel::CScriptCallScope call;
        zel::script::CScriptRun run;
        if (CPyRef callable{site ? FindFunction(*site) : nullptr}) {
            CTextArgs args;
            if (makeArgs(args))
                result.Reset(PyObject_Vectorcall(callable.Get(), args.Items(), args.Count(), nullptr));
        }
        timedOut = !result && TimedOut(run);
    }
    const uint64_t end = counted ? CRunStatistics::Ticks() : 0;
    if (guard.destroyed) {
        // The script closed its own form: only the error, if any, is kept.
        if (!result) PrintError();
        return 0;
    }
    m_pRunGuard = guard.outer;
    if (counted) {
        if (site) m_statistics.Add(*site->counter, end - start);
        m_statistics.MinuteStep(end, [this] { return StatisticsPrefix(); });
    }
    if (timedOut) {
        ReportTimeout(function);
    } else if (!result) {
        PrintError();
        // Functions the frame calls every second report nothing: the box would repeat.
        if (function.compare(0, 7, "CTIDATA") != 0) ReportRuntimeError();
    }
    return 0;
}

bool CZelScript::TimedOut(const zel::script::CScriptRun& run) {
    return run.TimedOut() && PyErr_ExceptionMatches(PyExc_KeyboardInterrupt);
}

void CZelScript::ReportTimeout(const std::string& event) {
    // The box names the screen and the event; the interrupted traceback follows as its detail.
    PrintError();
    std::string traceback;
    ReadStderr(traceback);
    const std::string screen = m_pOwner ? m_pOwner->GetFormCode() : m_strName;
    CPrompt::Show(Big5("畫面 ") + screen + Big5(" 的 ") + event + Big5(" 執行逾時, 已中止") + "\n\n" + traceback,
                  "Runtime Error : " + screen, zel::MB_OK);
}

std::string CZelScript::StatisticsPrefix() {
    return m_pOwner ? m_pOwner->GetFormCode() : m_strName;
}

int CZelScript::RunString(const std::string& statement) {
    if (!m_pDict) return 0;
    PyCompilerFlags flags = CompilerFlags();
    zel::CScriptCallScope call;
    zel::script::CScriptRun run;
    CPyRef result(
        PyRun_StringFlags(CUtilLib::ANSItoUTF8(statement).c_str(), Py_file_input, m_pDict, m_pDict, &flags));
    if (!result && TimedOut(run)) {
        ReportTimeout(statement);
    } else if (!result) {
        PrintError();
        CPrompt::Show("run error = \n" + statement);
    }
    return 0;
}

bool CZelScript::CompileScript(const std::string& source, std::vector<unsigned char>& byteCode) {
    if (!Py_IsInitialized()) return false;
    std::string tempScript = WriteTempScript(source);
    // The compiler's messages go to compile.out in Temp, where the designer shows them.
    std::string outPath = CZelPath::Resolve(CEnvMgr::GetTempDir() + "/compile.out").string();
    CPyRef io(PyImport_ImportModule("io"));
    CPyRef compileOut(io ? PyObject_CallMethod(io.Get(), "open", "ssis", outPath.c_str(), "w", -1, "utf-8")
                         : nullptr);
    if (!compileOut) {
        PyErr_Clear();
        CPrompt::Show("form file error");
    }
    CPyRef savedStderr = CPyRef::Borrowed(PySys_GetObject("stderr"));
    if (compileOut) PySys_SetObject("stderr", compileOut.Get());

    PyCompilerFlags flags = CompilerFlags();
    std::string fileName = CZelPath::Resolve(tempScript).string() + ".py";
    CPyRef code(
        Py_CompileStringExFlags(ScriptSource(source).c_str(), fileName.c_str(), Py_file_input, &flags, -1));
    CPyRef marshalled(code ? PyMarshal_WriteObjectToString(code.Get(), 0) : nullptr);
    if (!marshalled) PrintError();
    if (savedStderr) PySys_SetObject("stderr", savedStderr.Get());
    if (compileOut) {
        CPyRef closed(PyObject_CallMethod(compileOut.Get(), "close", nullptr));
        if (!closed) PyErr_Clear();
    }
    if (!marshalled) return false;
    const auto* bytes = reinterpret_cast<const unsigned char*>(PyBytes_AS_STRING(marshalled.Get()));
    byteCode.assign(bytes, bytes + PyBytes_GET_SIZE(marshalled.Get()));
    return true;
}

void CZelScript::BindControl(IZelControl* control) {
    if (!control || !m_module) return;
    std::string name = control->getName("NAME");
    CPyRef object(zel::script::NewControlObject(m_nHandle, name));
    CPyRef attribute(zel::script::ToPyStr(name));
    if (!object || !attribute || PyObject_SetAttr(m_module.Get(), attribute.Get(), object.Get()) < 0)
        PyErr_Clear();
}

void CZelScript::BindControls(const CControlMap& controls) {
    for (const auto& entry : controls) {
        if (!m_module) return;
        BindControl(entry.second);
    }
}

void CZelScript::ReadStderr(std::string& text) {
    if (!Py_IsInitialized()) {
        text.clear();
        return;
    }
    PyGILState_STATE state = PyGILState_Ensure();
    text = zel::script::Utf8ToBig5(zel::script::TakeStderrText());
    PyGILState_Release(state);
}

void CZelScript::ReportRuntimeError() {
    std::string text;
    ReadStderr(text);
    if (m_pOwner)
        CPrompt::Show(text, "Runtime Error : " + m_pOwner->GetFormCode(), zel::MB_OK);
    else
        CPrompt::Show(text);
}

void CZelScript::RedirectStderr() {
    SharedState& shared = Shared();
    if (shared.redirected || !Py_IsInitialized()) return;
    PyGILState_STATE state = PyGILState_Ensure();
    CPyRef writer(zel::script::NewStderrWriter());
    if (writer) {
        shared.savedStderr = CPyRef::Borrowed(PySys_GetObject("stderr"));
        if (PySys_SetObject("stderr", writer.Get()) == 0) shared.redirected = true;
    }
    PyErr_Clear();
    PyGILState_Release(state);
}

void CZelScript::RestoreStderr() {
    RestoreSharedStderr(Shared());
}

extern "C" {
ZEL_SCRIPT_API IZelScript* CreateZelScript() {
    try {
        return new CZelScript;
    } catch (...) {
        return nullptr;
    }
}

ZEL_SCRIPT_API void DestroyZelScript(IZelScript* script) {
    delete script;
}
}

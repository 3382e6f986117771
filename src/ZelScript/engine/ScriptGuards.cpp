#include "ScriptGuards.h"

#include "../PyRef.h"
#include "ScriptDeadline.h"

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace zel::script {
// ctypes (or faulthandler) ran: its functions can be called at any time.
std::atomic<bool> g_cCodeRan{false};

namespace {

// Stack per level of the recursion limit, a fifth above the deepest measured: a Python function
// that calls itself through the key or the comparison of a sort (sorted, cmp_to_key, __lt__)
// takes 2,570 bytes a level; through the __index__ of a struct or socket call 1,310, a sqlite3
// function 1,270, __getattr__ 770, map, filter or a property 670, ListToVar's __float__ 460
// (860 in the sanitizer build, whose interpreter is not instrumented and measures as this one),
// re.sub 360, min or max with a key 340, repr or json of nested objects 270 and less. And the
// part of the stack the program's own frames below a script call may take (nested event loops).
constexpr long kStackPerLevel = 3072;
constexpr long kStackReserve = 1024 * 1024;

std::atomic<bool> g_mayHaveChanged{false}; // until the next answer
std::atomic<pid_t> g_process{0};           // the process of the running calls, once ctypes ran
// The interpreter's own _signal, which holds the program's handlers, and the wake signal's
// number: borrowed from the interpreter's dictionary, which keeps them until the interpreter
// stops.
PyObject* g_signalModule = nullptr;
PyObject* g_wakeNumber = nullptr;

void AlwaysCheck() {
    if (!g_cCodeRan.exchange(true)) g_process = ::getpid();
}

constexpr const char* kSignalRefused = "_signal is the client's own: a script cannot load it again";

bool Named(PyObject* args, const char* module) {
    PyObject* name = PyTuple_Size(args) > 0 ? PyTuple_GetItem(args, 0) : nullptr;
    return name && PyUnicode_Check(name) && PyUnicode_CompareWithASCIIString(name, module) == 0;
}

int AuditHook(const char* event, PyObject* args, void*) {
    if (std::strcmp(event, "os.fork") == 0 || std::strcmp(event, "os.forkpty") == 0) {
        PyErr_SetString(PyExc_PermissionError, "a script cannot fork the client");
        return -1;
    }
    if (std::strncmp(event, "ctypes.", 7) == 0) {
        AlwaysCheck();
    } else if (std::strcmp(event, "import") == 0) {
        // A second load of _signal sets the Python handler of every signal it did not set itself
        // to None, the deadline's among them.
        if (g_signalModule && Named(args, "_signal")) {
            PyErr_SetString(PyExc_PermissionError, kSignalRefused);
            return -1;
        }
        // A module's first load runs its code, C code too. faulthandler.register takes any signal.
        g_mayHaveChanged = true;
        if (Named(args, "faulthandler")) AlwaysCheck();
    }
    return 0;
}

// The functions are replaced in their method tables, which every module object made from them
// shares (one found through gc, a second _signal the import machinery makes), and the original
// is kept for the program.
using FastFunction = PyObject* (*)(PyObject*, PyObject* const*, Py_ssize_t);
FastFunction g_signal = nullptr;
FastFunction g_siginterrupt = nullptr;
FastFunction g_sigmask = nullptr;
PyCFunction g_getsignal = nullptr; // kept as it is
PyCFunction g_execBuiltin = nullptr;
PyCFunction g_execDynamic = nullptr;
PyCFunction g_forkExec = nullptr;
PyCFunction g_setRecursionLimit = nullptr;
PyCFunction g_stackSize = nullptr;

bool IsProgramSignal(long signal) {
    return signal == WakeSignal() || signal == SIGTERM || signal == SIGINT;
}

PyObject* Refuse(long signal) {
    PyErr_Format(PyExc_PermissionError, "signal %ld is the client's own: a script cannot change or block it", signal);
    return nullptr;
}

// The argument as an int, converted once: an __index__ may answer differently the next time.
PyObject* AsInt(PyObject* value, long& number) {
    PyObject* index = PyNumber_Index(value);
    if (!index) return nullptr;
    number = PyLong_AsLong(index);
    if (number == -1 && PyErr_Occurred()) {
        // Out of range: no signal; the original says so.
        PyErr_Clear();
        number = 0;
    }
    return index;
}

// signal(signalnum, handler) and siginterrupt(signalnum, flag): the program's signals are refused.
template <FastFunction* Original> PyObject* GuardedBySignal(PyObject* module, PyObject* const* args, Py_ssize_t count) {
    if (count < 1) return (*Original)(module, args, count);
    long signal = 0;
    CPyRef number(AsInt(args[0], signal));
    if (!number) return nullptr;
    if (IsProgramSignal(signal)) return Refuse(signal);
    std::vector<PyObject*> checked(args, args + count);
    checked[0] = number.Get();
    return (*Original)(module, checked.data(), count);
}

// pthread_sigmask(how, mask): a mask that blocks one of the program's signals is refused.
PyObject* GuardedSigmask(PyObject* module, PyObject* const* args, Py_ssize_t count) {
    if (count != 2) return g_sigmask(module, args, count);
    long how = 0;
    CPyRef howNumber(AsInt(args[0], how));
    if (!howNumber) return nullptr;
    CPyRef iterator(PyObject_GetIter(args[1]));
    CPyRef signals(PyList_New(0));
    if (!iterator || !signals) return nullptr;
    while (CPyRef item{PyIter_Next(iterator.Get())}) {
        long signal = 0;
        CPyRef number(AsInt(item.Get(), signal));
        if (!number || PyList_Append(signals.Get(), number.Get()) < 0) return nullptr;
        if (how != SIG_UNBLOCK && IsProgramSignal(signal)) return Refuse(signal);
    }
    if (PyErr_Occurred()) return nullptr;
    PyObject* checked[] = {howNumber.Get(), signals.Get()};
    return g_sigmask(module, checked, 2);
}

// sys.setrecursionlimit(limit): a limit above the cap becomes the cap.
PyObject* CappedRecursionLimit(PyObject* module, PyObject* limit) {
    CPyRef index(PyNumber_Index(limit));
    if (!index) return nullptr;
    int overflow = 0;
    const long value = PyLong_AsLongAndOverflow(index.Get(), &overflow);
    if (value == -1 && PyErr_Occurred()) return nullptr;
    if (overflow < 0 || (overflow == 0 && value <= RecursionCap())) return g_setRecursionLimit(module, index.Get());
    CPyRef cap(PyLong_FromLong(RecursionCap()));
    return cap ? g_setRecursionLimit(module, cap.Get()) : nullptr;
}

// _imp.exec_builtin(module) and _imp.exec_dynamic(module), which runs the same set-up for a
// built-in module: the set-up of a _signal that _imp.create_builtin made is refused, as its import
// is (on a module already set up they do nothing, as importlib.reload expects).
template <PyCFunction* Original> PyObject* GuardedExec(PyObject* module, PyObject* target) {
    if (g_signalModule && PyModule_Check(target) && PyModule_GetDef(target) == PyModule_GetDef(g_signalModule) &&
        !PyModule_GetState(target)) {
        PyErr_SetString(PyExc_PermissionError, kSignalRefused);
        return nullptr;
    }
    return (*Original)(module, target);
}

// _posixsubprocess.fork_exec(args, ..., preexec_fn, allow_vfork), which subprocess starts
// programs with: a preexec_fn runs Python in the forked copy of the client, where no deadline
// reaches it and nothing ends the copy, so it is refused; without one the copy only starts the
// program.
constexpr Py_ssize_t kForkExecArgs = 23;
constexpr Py_ssize_t kPreexecFn = 21;
PyObject* GuardedForkExec(PyObject* module, PyObject* args) {
    if (PyTuple_Check(args) && PyTuple_GET_SIZE(args) == kForkExecArgs &&
        PyTuple_GET_ITEM(args, kPreexecFn) != Py_None) {
        PyErr_SetString(PyExc_PermissionError,
                        "a script cannot run code in a copy of the client: preexec_fn must be None");
        return nullptr;
    }
    return g_forkExec(module, args);
}

long StackForCap() {
    return RecursionCap() * kStackPerLevel + kStackReserve;
}

// _thread.stack_size([size]), which threading.stack_size is: a stack too small for the cap is
// refused.
PyObject* CheckedStackSize(PyObject* module, PyObject* args) {
    Py_ssize_t size = 0;
    if (!PyArg_ParseTuple(args, "|n:stack_size", &size)) return nullptr;
    if (size > 0 && size < StackForCap()) {
        PyErr_Format(PyExc_ValueError, "size not valid: %zd bytes; a script's thread needs at least %ld", size,
                     StackForCap());
        return nullptr;
    }
    return g_stackSize(module, args);
}

// The method-table entry of a built-in function of the calling convention given; null when the
// function is not that.
PyMethodDef* MethodOf(const char* moduleName, const char* name, int flags) {
    CPyRef module(PyImport_ImportModule(moduleName));
    CPyRef function(module ? PyObject_GetAttrString(module.Get(), name) : nullptr);
    if (!function || !PyCFunction_Check(function.Get()) || PyCFunction_GET_FLAGS(function.Get()) != flags) {
        PyErr_Clear();
        std::fprintf(stderr, "Python: %s.%s is not the function the script guards expect\n", moduleName, name);
        return nullptr;
    }
    return reinterpret_cast<PyCFunctionObject*>(function.Get())->m_ml;
}

// Replaces the function's method-table entry once in the process (the table outlives the
// interpreter); false when the function is not a built-in one of the calling convention given.
template <class Function>
bool Replace(const char* moduleName, const char* name, int flags, Function guard, Function& original) {
    PyMethodDef* method = MethodOf(moduleName, name, flags);
    if (!method) return false;
    using Untyped = void (*)();
    const auto current = reinterpret_cast<Function>(reinterpret_cast<Untyped>(method->ml_meth));
    if (current == guard) return true;
    original = current;
    method->ml_meth = reinterpret_cast<PyCFunction>(reinterpret_cast<Untyped>(guard));
    return true;
}

} // namespace

bool AddForkRefusal() {
    g_signalModule = nullptr;
    return PySys_AddAuditHook(AuditHook, nullptr) == 0;
}

bool GuardInterpreter() {
    PyMethodDef* getsignal = MethodOf("_signal", "getsignal", METH_O);
    if (!getsignal) return false;
    g_getsignal = getsignal->ml_meth;
    CPyRef module(PyImport_ImportModule("_signal"));
    CPyRef wake(PyLong_FromLong(WakeSignal()));
    PyObject* own = PyInterpreterState_GetDict(PyInterpreterState_Get());
    if (!module || !wake || !own || PyDict_SetItemString(own, "zel_signal", module.Get()) < 0 ||
        PyDict_SetItemString(own, "zel_wake", wake.Get()) < 0) {
        PyErr_Clear();
        return false;
    }
    g_signalModule = module.Get();
    g_wakeNumber = wake.Get();
    return Replace("_signal", "signal", METH_FASTCALL, &GuardedBySignal<&g_signal>, g_signal) &&
           Replace("_signal", "siginterrupt", METH_FASTCALL, &GuardedBySignal<&g_siginterrupt>, g_siginterrupt) &&
           Replace("_signal", "pthread_sigmask", METH_FASTCALL, &GuardedSigmask, g_sigmask) &&
           Replace("_imp", "exec_builtin", METH_O, &GuardedExec<&g_execBuiltin>, g_execBuiltin) &&
           Replace("_imp", "exec_dynamic", METH_O, &GuardedExec<&g_execDynamic>, g_execDynamic) &&
           Replace("_posixsubprocess", "fork_exec", METH_VARARGS, &GuardedForkExec, g_forkExec) &&
           Replace("sys", "setrecursionlimit", METH_O, &CappedRecursionLimit, g_setRecursionLimit) &&
           Replace("_thread", "stack_size", METH_VARARGS, &CheckedStackSize, g_stackSize);
}

bool SetProgramSignalHandler(int signal, PyObject* handler) {
    CPyRef number(PyLong_FromLong(signal));
    if (!g_signalModule || !number || !g_signal) return false;
    PyObject* args[] = {number.Get(), handler};
    CPyRef previous(g_signal(g_signalModule, args, 2));
    return static_cast<bool>(previous);
}

bool WakeHandlerIs(PyCFunction function) {
    PyObject* handler = g_signalModule ? g_getsignal(g_signalModule, g_wakeNumber) : nullptr;
    const bool same = handler && PyCFunction_Check(handler) && PyCFunction_GET_FUNCTION(handler) == function;
    Py_XDECREF(handler);
    return same;
}

void NoteThisProcess() {
    g_process.store(::getpid(), std::memory_order_relaxed);
}

void EndIfNotTheNotedProcess() {
    if (::getpid() != g_process.load(std::memory_order_relaxed)) ::_exit(0);
}

bool SignalsMayHaveChanged() {
    if (!g_mayHaveChanged.load(std::memory_order_relaxed)) return g_cCodeRan.load(std::memory_order_relaxed);
    g_mayHaveChanged.store(false, std::memory_order_relaxed);
    return true;
}

int RecursionCap() {
    static const int cap = [] {
        // The user-interface thread is the main thread, whose stack the limit bounds; an unlimited
        // one is taken as the usual 8 MiB.
        long stack = 8L * 1024 * 1024;
        rlimit limit{};
        if (::getrlimit(RLIMIT_STACK, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
            stack = static_cast<long>(limit.rlim_cur);
        return static_cast<int>(std::clamp((stack - kStackReserve) / kStackPerLevel, 1000L, 1000000L));
    }();
    return cap;
}

} // namespace zel::script

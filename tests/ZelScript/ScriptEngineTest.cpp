// The script engine as forms and controls use it: modules per form, event calls with text
// arguments, error reports, compiling, and the run statistics.

#include "ChildWait.h"
#include "ScriptFixture.h"
#include "ZelCommon/system/TermSignal.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <regex>
#include <pthread.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

namespace {
const char* const kRecorder = "def f(*args):\n"
                              "    global got\n"
                              "    got = list(args)\n";

int ModuleNumber(IZelScript* script) {
    std::string name = script->GetName();
    EXPECT_EQ(name.rfind("MapEvent", 0), 0u) << name;
    return std::stoi(name.substr(8));
}
} // namespace

TEST_F(ScriptTest, EventArgumentsArriveAsTexts) {
    Screen screen = OpenScript(kRecorder);
    struct Case {
        std::string arguments;
        std::string expected;
    } cases[] = {
        {"a,b", "['a', 'b']"},
        {"", "[]"},
        {",", "['', '']"},
        // Quotes are data, never code.
        {"x'); import os; ('", "[\"x'); import os; ('\"]"},
        {Big5("台積電,2330"), "['台積電', '2330']"},
        // More than fit on the stack.
        {"a,b,c,d,e,f,g,h,i,j", "['a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j']"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(screen.script->RunFunction("f", c.arguments), 0);
        EXPECT_EQ(Global(screen.script, "got"), c.expected) << Utf8(c.arguments);
    }
    // One argument per text: an amount keeps its comma.
    screen.script->RunFunctionArgs("f", {"1,234", Big5("張三")});
    EXPECT_EQ(Global(screen.script, "got"), "['1,234', '張三']");
    EXPECT_TRUE(m_prompts.prompts.empty());
}

// Calls reuse what they found while the module stays unchanged; a script that redefines or
// deletes the function between two calls is seen at the next one.
TEST_F(ScriptTest, RedefinedFunctionIsCalledAfresh) {
    Screen screen = OpenScript("def f(*a):\n    global got\n    got = 'first'\n"
                               "def swap():\n    global f\n"
                               "    def f(*a):\n        global got\n        got = 'second'\n"
                               "def drop():\n    global f\n    del f\n");
    screen.script->RunFunction("f", "");
    EXPECT_EQ(Global(screen.script, "got"), "first");
    screen.script->RunFunction("swap", "");
    screen.script->RunFunction("f", "");
    EXPECT_EQ(Global(screen.script, "got"), "second");
    screen.script->RunFunction("drop", "");
    screen.script->RunFunction("f", "");
    ASSERT_EQ(m_prompts.prompts.size(), 1u);
    EXPECT_NE(m_prompts.prompts[0].text.find("NameError: name 'f' is not defined"), std::string::npos);
}

// A new load runs the engine's code in a new module: calls reach the new module's function, not
// the one found in the old module before.
TEST_F(ScriptTest, ReloadedScriptIsCalledInItsNewModule) {
    const char* const source = "def f(*a):\n    global got\n    got = 'called'\n";
    Screen screen = OpenScript(source);
    screen.script->RunFunction("f", "");
    EXPECT_EQ(Global(screen.script, "got"), "called");
    screen.script->LoadScript(source, nullptr, 0);
    EXPECT_EQ(Global(screen.script, "got"), "<missing>");
    screen.script->RunFunction("f", "");
    EXPECT_EQ(Global(screen.script, "got"), "called");
}

// A dotted name calls an attribute of a module global, looked up at each call: a method that an
// instance attribute replaces (the module's dictionary stays as it was) is seen at the next call.
TEST_F(ScriptTest, DottedNamesReachAttributes) {
    IZelScript* script = s_frame->CreateZelScript();
    script->LoadScript(Big5("class Recorder:\n"
                            "    def on(self, *a):\n        global got\n        got = 'on' + repr(list(a))\n"
                            "rec = Recorder()\n"
                            "class ns:\n    class inner:\n        @staticmethod\n"
                            "        def g(*a):\n            global got\n            got = 'g' + repr(list(a))\n"
                            "class 物件:\n    @staticmethod\n"
                            "    def 動作(*a):\n        global got\n        got = '動作'\n"
                            "def other(*a):\n    global got\n    got = 'other'\n"
                            "def swap():\n    rec.on = other\n"),
                       nullptr, 0);
    struct Case {
        std::string function;
        std::string arguments;
        std::string expected;
    } cases[] = {
        {"rec.on", "1,2", "on['1', '2']"},
        {"ns.inner.g", "x", "g['x']"},
        {Big5("物件.動作"), "", "動作"},
        {"swap", "", "動作"},
        {"rec.on", "3", "other"},
    };
    for (const Case& c : cases) {
        script->RunFunction(c.function, c.arguments);
        EXPECT_EQ(Global(script, "got"), c.expected) << Utf8(c.function);
    }
    EXPECT_TRUE(m_prompts.prompts.empty()) << ::testing::PrintToString(PromptTexts());
    script->RunFunction("rec.off", "");
    ASSERT_EQ(m_prompts.prompts.size(), 1u);
    EXPECT_NE(m_prompts.prompts[0].text.find("AttributeError"), std::string::npos) << m_prompts.prompts[0].text;
    s_frame->DestroyZelScript(script);
}

TEST_F(ScriptTest, ControlsAndFormFireIntoTheScript) {
    Screen screen = OpenScript("def OnLoad():\n    global loaded\n    loaded = 1\n"
                               "def OnClick():\n    global clicked\n    clicked = BtnGo.TEXT\n",
                               "S001", "",
                               "<EVENT NAME=\"ONLOAD\">OnLoad</EVENT>"
                               "<CONTROL TYPE=\"ZelButton\" NAME=\"BtnGo\"><RECT>1,1,60,20</RECT>"
                               "<TEXT>Go</TEXT><EVENT NAME=\"CLICK\">OnClick</EVENT></CONTROL>");
    screen.form->RunOnLoad();
    EXPECT_EQ(Global(screen.script, "loaded"), "1");
    IZelControl* button = screen.form->GetControl("BtnGo");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->GetScript(), screen.script);
    button->GetScript()->RunFunction("OnClick", "");
    EXPECT_EQ(Global(screen.script, "clicked"), "Go");
}

TEST_F(ScriptTest, DesignedFormRunsNothing) {
    Screen screen = OpenScript(kRecorder);
    CFormDouble designed;
    designed.runMode = 0;
    screen.script->SetOwner(&designed);
    EXPECT_EQ(screen.script->RunFunction("f", "a"), 0);
    EXPECT_EQ(Global(screen.script, "got"), "<missing>");
    screen.script->SetOwner(screen.form);
}

TEST_F(ScriptTest, EachLoadGetsANewModule) {
    Screen first = OpenScript(kRecorder);
    Screen second = OpenScript(kRecorder);
    const int n = ModuleNumber(first.script);
    EXPECT_EQ(ModuleNumber(second.script), n + 1);
    EXPECT_TRUE(ModuleListed(first.script->GetName()));

    // A form opened again runs its script under a new name; the old module is gone.
    const std::string oldName = first.script->GetName();
    first.form->ClearAll();
    std::string text = "<FORM CODE=\"S001\"><SCRIPT><SOURCE>x = 1</SOURCE></SCRIPT></FORM>";
    first.form->Load(text);
    EXPECT_EQ(ModuleNumber(first.script), n + 2);
    EXPECT_FALSE(ModuleListed(oldName));

    // A destroyed engine's module leaves the interpreter.
    const std::string secondName = second.script->GetName();
    Close(second);
    EXPECT_FALSE(ModuleListed(secondName));
}

TEST_F(ScriptTest, RaisingEventShowsOneBoxWithTheTraceback) {
    Screen screen = OpenScript("def boom(x):\n    return 1 / 0\n"
                               "def CTIDATA_tick():\n    raise ValueError('quiet')\n"
                               "def leave():\n    raise SystemExit(3)\n",
                               "Q123");
    EXPECT_EQ(screen.script->RunFunction("boom", "1"), 0);
    ASSERT_EQ(m_prompts.prompts.size(), 1u);
    EXPECT_EQ(m_prompts.prompts[0].caption, "Runtime Error : Q123");
    EXPECT_NE(m_prompts.prompts[0].text.find("Traceback"), std::string::npos);
    EXPECT_NE(m_prompts.prompts[0].text.find("ZeroDivisionError"), std::string::npos);

    // The frame's per-second function stays quiet; its traceback is read once.
    m_prompts.prompts.clear();
    screen.script->RunFunction("CTIDATA_tick", "");
    EXPECT_TRUE(m_prompts.prompts.empty());
    std::string text;
    screen.script->ReadStderr(text);
    EXPECT_NE(text.find("ValueError: quiet"), std::string::npos) << text;
    screen.script->ReadStderr(text);
    EXPECT_EQ(text, "");

    // A script cannot end the program; a missing function is reported like any error.
    screen.script->RunFunction("leave", "");
    screen.script->RunFunction("nothere", "");
    ASSERT_EQ(m_prompts.prompts.size(), 2u);
    EXPECT_NE(m_prompts.prompts[0].text.find("SystemExit: 3"), std::string::npos);
    EXPECT_NE(m_prompts.prompts[1].text.find("NameError: name 'nothere' is not defined"), std::string::npos);
}

namespace {
// A script that closes its own screen: the host destroys form and engine while the script runs.
std::function<void()> g_closeHook;
PyObject* CloseHook(PyObject*, PyObject*) {
    g_closeHook();
    Py_RETURN_NONE;
}
PyMethodDef kCloseHook = {"close_screen", CloseHook, METH_NOARGS, nullptr};
} // namespace

TEST_F(ScriptTest, ScriptThatClosesItsOwnScreenReturnsSafely) {
    Screen keep = OpenScript(""); // another screen keeps the shared objects alive
    Screen screen = OpenScript("def f(a):\n    close_screen()\n    return len(a) / 0\n");
    PyObject* hook = PyCFunction_New(&kCloseHook, nullptr);
    ASSERT_EQ(PyObject_SetAttrString(screen.script->GetModule(), "close_screen", hook), 0);
    Py_DECREF(hook);
    g_closeHook = [&] { Close(screen); };
    EXPECT_EQ(screen.script->RunFunction("f", "x"), 0);
    g_closeHook = nullptr;
    // The error after the close is kept, not shown against a form that is gone.
    EXPECT_TRUE(m_prompts.prompts.empty());
    std::string text;
    keep.script->ReadStderr(text);
    EXPECT_NE(text.find("ZeroDivisionError"), std::string::npos) << text;
}

TEST_F(ScriptTest, ErrorsOfTwoEnginesAreEachReadOnce) {
    Screen a = OpenScript("def CTIDATA():\n    raise KeyError('first')\n");
    Screen b = OpenScript("def CTIDATA():\n    raise KeyError('second')\n");
    a.script->RunFunction("CTIDATA", "");
    std::string text;
    b.script->ReadStderr(text); // whichever engine reads gets what is new
    EXPECT_NE(text.find("'first'"), std::string::npos);
    b.script->RunFunction("CTIDATA", "");
    a.script->ReadStderr(text);
    EXPECT_EQ(text.find("'first'"), std::string::npos);
    EXPECT_NE(text.find("'second'"), std::string::npos);
}

TEST_F(ScriptTest, LoadingReportsBrokenScripts) {
    OpenScript("def f(:\n    pass\n", "B001");
    ASSERT_EQ(m_prompts.prompts.size(), 2u) << ::testing::PrintToString(PromptTexts());
    EXPECT_EQ(m_prompts.prompts[0].caption, "Runtime Error : B001");
    EXPECT_NE(m_prompts.prompts[0].text.find("SyntaxError"), std::string::npos);
    EXPECT_EQ(m_prompts.prompts[1].text, "Error in execution module.");

    m_prompts.prompts.clear();
    Screen raising = OpenScript("def ok():\n    pass\nraise RuntimeError('at import')\n");
    EXPECT_EQ(PromptTexts(), std::vector<std::string>{"import " + raising.script->GetName() + " error..."});
    std::string text;
    raising.script->ReadStderr(text);
    EXPECT_NE(text.find("at import"), std::string::npos);
}

TEST_F(ScriptTest, ByteCodeOfAFormFileIsNeverLoaded) {
    IZelScript* script = s_frame->CreateZelScript();
    // Whatever the bytes, the source is what runs (and what Temp keeps for tracebacks).
    const unsigned char junk[] = {0xe3, 0xff, 0x00, 0x13, 0x37};
    script->LoadScript("def g():\n    global ran\n    ran = 'source'\n", junk, sizeof junk);
    script->RunFunction("g", "");
    EXPECT_EQ(Global(script, "ran"), "source");
    EXPECT_NE(ReadFile(Root() / "Temp" / "MapEvent.py").find("ran = 'source'"), std::string::npos);
    s_frame->DestroyZelScript(script);
}

TEST_F(ScriptTest, RunStringRunsTextAndReportsFailures) {
    Screen screen = OpenScript("");
    screen.script->RunString(Big5("name = '王'"));
    EXPECT_EQ(Global(screen.script, "name"), "王");
    screen.script->RunString("1 +");
    EXPECT_EQ(PromptTexts(), std::vector<std::string>{"run error = \n1 +"});
}

TEST_F(ScriptTest, CompileGivesByteCodeOrLeavesTheErrorInCompileOut) {
    Screen screen = OpenScript("");
    std::vector<unsigned char> code;
    ASSERT_TRUE(screen.script->CompileScript(Big5("def f():\n    return '中'\n"), code));
    ASSERT_FALSE(code.empty());
    EXPECT_EQ(code[0] & 0x7f, 'c'); // a marshalled code object

    std::vector<unsigned char> untouched{1, 2, 3};
    EXPECT_FALSE(screen.script->CompileScript("def f(:\n", untouched))
        << ::testing::PrintToString(PromptTexts());
    EXPECT_EQ(untouched, (std::vector<unsigned char>{1, 2, 3}));
    const std::string out = ReadFile(Root() / "Temp" / "compile.out");
    EXPECT_NE(out.find("SyntaxError"), std::string::npos) << out;
    EXPECT_NE(out.find("MapEvent.py.py"), std::string::npos) << out;
    // The capture for event errors is back in place.
    screen.script->RunString("import sys\nok = type(sys.stderr).__name__");
    EXPECT_EQ(Global(screen.script, "ok"), "Stderr");
}

class ScriptStatisticsTest : public ScriptTest {
protected:
    void TearDown() override {
        ScriptTest::TearDown();
        zel::script::SetStatisticsClock({});
        std::filesystem::remove_all(Root() / "diag");
    }
    void SetClock(int hour, int minute, int second) {
        std::tm local{};
        local.tm_year = 2026 - 1900;
        local.tm_mon = 2;
        local.tm_mday = 9;
        local.tm_hour = hour;
        local.tm_min = minute;
        local.tm_sec = second;
        local.tm_isdst = -1;
        const auto at = std::chrono::system_clock::from_time_t(std::mktime(&local));
        zel::script::SetStatisticsClock([at] { return at; });
    }
    static std::string Narrow(const wchar_t* wide) {
        std::string text;
        for (; *wide; ++wide)
            text += static_cast<char>(*wide);
        return text;
    }
};

TEST_F(ScriptStatisticsTest, MinuteStepsWriteCallsPerFunction) {
    SetClock(10, 0, 5);
    const std::string path = Narrow(ZelScriptEnablePyRunDiagnostic());
    EXPECT_EQ(path, Root().string() + "/diag/diag.20260309");
    std::filesystem::create_directories(Root() / "diag");

    Screen screen = OpenScript("def f(*a):\n    pass\ndef g():\n    pass\ndef idle():\n    pass\n", "P77");
    screen.script->RunFunction("f", "1"); // a new engine writes at its first call
    SetClock(10, 0, 40);
    screen.script->RunFunction("f", "2");
    screen.script->RunFunction("g", "");
    SetClock(10, 1, 0);
    screen.script->RunFunction("f", "3");

    const std::string text = ReadFile(path);
    const std::regex expected("P77\\.Time=10:00\n"
                              "P77\\.counter=1  elapsed=\\d+\n"
                              "P77\\.f  counter=1  elapsed==\\d+\n"
                              "P77\\.Time=10:01\n"
                              "P77\\.counter=3  elapsed=\\d+\n"
                              "(P77\\.(f  counter=2|g  counter=1)  elapsed==\\d+\n){2}");
    EXPECT_TRUE(std::regex_match(text, expected)) << text;
    EXPECT_EQ(text.find("idle"), std::string::npos);
}

TEST_F(ScriptStatisticsTest, NothingIsWrittenWithoutTheDiagFolder) {
    SetClock(11, 30, 0);
    const std::string path = Narrow(ZelScriptEnablePyRunDiagnostic());
    Screen screen = OpenScript("def f():\n    pass\n");
    screen.script->RunFunction("f", "");
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_FALSE(std::filesystem::exists(Root() / "diag"));
}

namespace {
// A C call that keeps the event loop turning for a while, as a modal dialog does.
PyObject* ModalWait(PyObject*, PyObject* milliseconds) {
    QEventLoop loop;
    QTimer::singleShot(static_cast<int>(PyLong_AsLong(milliseconds)), &loop, &QEventLoop::quit);
    loop.exec();
    Py_RETURN_NONE;
}
PyMethodDef kModalWait = {"modal_wait", ModalWait, METH_O, nullptr};

// The deadline of this file's cases, short enough to wait for; the program's default comes back.
class ScriptDeadlineTest : public ScriptTest {
protected:
    void SetUp() override {
        ScriptTest::SetUp();
        // The library modules the cases use are loaded under the program's own limit first: under
        // the sanitizers on a busy machine a first import can take longer than the short limit,
        // and an import cut off half-way leaves its module half made for every later case.
        OpenScript("import ctypes, json, multiprocessing, os, pickle, select, signal, socket, subprocess, sys, "
                   "threading, time\n",
                   "2100");
        ASSERT_TRUE(m_prompts.prompts.empty()) << ::testing::PrintToString(PromptTexts());
        zel::script::SetRunTimeLimit(std::chrono::milliseconds(300));
    }
    void TearDown() override {
        zel::script::SetRunTimeLimit(std::chrono::seconds(5));
        ScriptTest::TearDown();
    }
};
} // namespace

TEST_F(ScriptDeadlineTest, LoopingEventIsInterruptedWithABoxNamingScreenAndEvent) {
    Screen screen = OpenScript("def OnLoad():\n    while True:\n        pass\n"
                               "def ok(x):\n    global seen\n    seen = x\n",
                               "2103");
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(screen.script->RunFunction("OnLoad", ""), 0);
    // A fault would loop for ever: the bound only has to be far below that.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(6));
    ASSERT_EQ(m_prompts.prompts.size(), 1u) << ::testing::PrintToString(PromptTexts());
    const std::string& text = m_prompts.prompts[0].text;
    EXPECT_EQ(text.rfind(Big5("畫面 2103 的 OnLoad 執行逾時, 已中止"), 0), 0u) << Utf8(text);
    EXPECT_NE(text.find("Traceback"), std::string::npos) << Utf8(text);
    EXPECT_NE(text.find("KeyboardInterrupt"), std::string::npos) << Utf8(text);

    // The engine answers afterwards, and the next call gets a full period of its own.
    m_prompts.prompts.clear();
    screen.script->RunFunction("ok", "after");
    EXPECT_EQ(Global(screen.script, "seen"), "after");
    EXPECT_TRUE(m_prompts.prompts.empty());
}

TEST_F(ScriptDeadlineTest, ScriptLevelLoopEndsLikeAFailedLoad) {
    OpenScript("while True:\n    pass\n", "2104");
    ASSERT_EQ(m_prompts.prompts.size(), 1u) << ::testing::PrintToString(PromptTexts());
    EXPECT_EQ(m_prompts.prompts[0].text.rfind(Big5("畫面 2104 的 import 執行逾時, 已中止"), 0), 0u);
}

TEST_F(ScriptDeadlineTest, CallsThatSwallowTheInterruptOrBlockInTheSystemEndAtTheDeadline) {
    struct Case {
        const char* what;
        const char* body;
    };
    const Case cases[] = {
        {"catches KeyboardInterrupt", "    while True:\n        try:\n            while True:\n                pass\n"
                                      "        except KeyboardInterrupt:\n            pass\n"},
        {"bare except and finally", "    while True:\n        try:\n            while True:\n                pass\n"
                                    "        except:\n            pass\n        finally:\n            pass\n"},
        {"sleeps", "    time.sleep(600)\n"},
        {"reads a silent socket", "    a, b = socket.socketpair()\n    a.recv(1)\n"},
        {"selects on a silent socket", "    a, b = socket.socketpair()\n    select.select([a], [], [])\n"},
        {"sleeps and swallows", "    while True:\n        try:\n            time.sleep(600)\n        except:\n            pass\n"},
    };
    for (const Case& c : cases) {
        m_prompts.prompts.clear();
        Screen screen = OpenScript(std::string("import select, socket, time\ndef f():\n") + c.body +
                                       "def ok(x):\n    global seen\n    seen = x\n",
                                   "2105");
        screen.script->RunFunction("f", "");
        ASSERT_EQ(m_prompts.prompts.size(), 1u) << c.what << ": " << ::testing::PrintToString(PromptTexts());
        EXPECT_EQ(m_prompts.prompts[0].text.rfind(Big5("畫面 2105 的 f 執行逾時, 已中止"), 0), 0u)
            << c.what << ": " << Utf8(m_prompts.prompts[0].text);
        // The client answers afterwards: the next call runs to its end.
        m_prompts.prompts.clear();
        screen.script->RunFunction("ok", "after");
        EXPECT_EQ(Global(screen.script, "seen"), "after") << c.what;
        EXPECT_TRUE(m_prompts.prompts.empty()) << c.what << ": " << ::testing::PrintToString(PromptTexts());
        Close(screen);
    }
}

TEST_F(ScriptDeadlineTest, TurningEventLoopIsNotATimeOut) {
    // A call that waits in a modal loop longer than the limit is not what the deadline is for.
    Screen screen = OpenScript("def f():\n    modal_wait(900)\n    global done\n    done = 'yes'\n");
    PyObject* hook = PyCFunction_New(&kModalWait, nullptr);
    ASSERT_EQ(PyObject_SetAttrString(screen.script->GetModule(), "modal_wait", hook), 0);
    Py_DECREF(hook);
    screen.script->RunFunction("f", "");
    EXPECT_EQ(Global(screen.script, "done"), "yes");
    EXPECT_TRUE(m_prompts.prompts.empty()) << ::testing::PrintToString(PromptTexts());
}

namespace {
// Whether the script's call ran through to its end and what it left in "seen".
std::string CallAndSee(IZelScript* script, const char* function) {
    PyObject* dict = PyModule_GetDict(script->GetModule());
    if (PyDict_DelItemString(dict, "seen") < 0) PyErr_Clear();
    script->RunFunction(function, "");
    PyObject* seen = PyDict_GetItemString(dict, "seen");
    return seen && PyUnicode_Check(seen) ? PyUnicode_AsUTF8(seen) : "<none>";
}
} // namespace

TEST_F(ScriptTest, ScriptsCannotForkTheClientButStartPrograms) {
    // A fork that went through ends its copy at once.
    Screen screen = OpenScript("import multiprocessing, os, subprocess\n"
                               "def attempt(fork):\n"
                               "    global seen\n"
                               "    try:\n"
                               "        seen = 'forked' if fork() else os._exit(0)\n"
                               "    except PermissionError as e:\n"
                               "        seen = 'refused: ' + str(e)\n"
                               "def fork():\n    attempt(os.fork)\n"
                               "def forkpty():\n    attempt(lambda: os.forkpty()[0])\n"
                               "def process():\n"
                               "    def start():\n"
                               "        p = multiprocessing.Process(target=int)\n"
                               "        p.start()\n"
                               "        p.join()\n"
                               "        return True\n"
                               "    attempt(start)\n"
                               "def preexec():\n"
                               "    attempt(lambda: subprocess.run(['true'], preexec_fn=int))\n"
                               "def program():\n"
                               "    global seen\n"
                               "    seen = str(subprocess.run(['true']).returncode)\n");
    for (const char* function : {"fork", "forkpty", "process"})
        EXPECT_EQ(CallAndSee(screen.script, function), "refused: a script cannot fork the client") << function;
    // A preexec_fn would run in the copy subprocess forks, out of the deadline's reach.
    EXPECT_EQ(CallAndSee(screen.script, "preexec"),
              "refused: a script cannot run code in a copy of the client: preexec_fn must be None");
    EXPECT_EQ(CallAndSee(screen.script, "program"), "0");
    EXPECT_TRUE(m_prompts.prompts.empty()) << ::testing::PrintToString(PromptTexts());
}

TEST_F(ScriptTest, ScriptsCannotChangeOrBlockTheProgramsSignals) {
    // WAKE is the deadline's wake signal. A second _signal module, made past the import
    // statement, has the same functions.
    const std::string prologue = "import _imp, _signal, signal, threading\n"
                                 "WAKE = signal.SIGRTMIN + 3\n"
                                 "class Spec:\n    name = '_signal'\n"
                                 "def attempt(what):\n"
                                 "    global seen\n"
                                 "    try:\n"
                                 "        what()\n"
                                 "        seen = 'done'\n"
                                 "    except PermissionError:\n"
                                 "        seen = 'refused'\n";
    struct Case {
        const char* call;
        const char* outcome;
    };
    const Case cases[] = {
        {"signal.signal(WAKE, signal.SIG_IGN)", "refused"},
        {"signal.signal(signal.SIGTERM, signal.SIG_IGN)", "refused"},
        {"signal.signal(signal.SIGINT, lambda *a: None)", "refused"},
        {"_signal.signal(signal.SIGINT, signal.SIG_IGN)", "refused"},
        {"_imp.create_builtin(Spec()).signal(signal.SIGTERM, signal.SIG_IGN)", "refused"},
        {"signal.siginterrupt(WAKE, False)", "refused"},
        {"signal.siginterrupt(signal.SIGTERM, False)", "refused"},
        {"signal.pthread_sigmask(signal.SIG_BLOCK, [signal.SIGUSR2, signal.SIGTERM])", "refused"},
        {"signal.pthread_sigmask(signal.SIG_SETMASK, iter([WAKE]))", "refused"},
        {"_signal.pthread_sigmask(signal.SIG_BLOCK, {signal.SIGINT})", "refused"},
        // Other signals stay the script's.
        {"signal.signal(signal.SIGUSR1, signal.SIG_IGN), signal.signal(signal.SIGUSR1, signal.SIG_DFL)", "done"},
        {"signal.pthread_sigmask(signal.SIG_BLOCK, [signal.SIGUSR2]), "
         "signal.pthread_sigmask(signal.SIG_UNBLOCK, [signal.SIGUSR2, signal.SIGTERM])",
         "done"},
        {"signal.siginterrupt(signal.SIGUSR1, True)", "done"},
    };
    std::string script = prologue;
    for (size_t k = 0; k < std::size(cases); ++k)
        script += "def case" + std::to_string(k) + "():\n    attempt(lambda: [" + cases[k].call + "])\n";
    Screen screen = OpenScript(script);
    for (size_t k = 0; k < std::size(cases); ++k)
        EXPECT_EQ(CallAndSee(screen.script, ("case" + std::to_string(k)).c_str()), cases[k].outcome)
            << cases[k].call;
    EXPECT_TRUE(m_prompts.prompts.empty()) << ::testing::PrintToString(PromptTexts());
}

TEST_F(ScriptDeadlineTest, AWakeSignalIgnoredOrBlockedThroughTheCLibraryIsSetBackAfterTheCall) {
    Screen screen = OpenScript("import ctypes, signal, time\n"
                               "WAKE = signal.SIGRTMIN + 3\n"
                               "libc = ctypes.CDLL(None)\n"
                               "libc.signal.restype = ctypes.c_void_p\n"
                               "libc.signal.argtypes = [ctypes.c_int, ctypes.c_void_p]\n"
                               "def take():\n"
                               "    libc.signal(WAKE, 1)\n"
                               "    mask = ctypes.create_string_buffer(128)\n"
                               "    libc.sigemptyset(mask)\n"
                               "    libc.sigaddset(mask, WAKE)\n"
                               "    libc.pthread_sigmask(signal.SIG_BLOCK, mask, None)\n"
                               "def loop():\n"
                               "    start = time.monotonic()\n"
                               "    while time.monotonic() - start < 60:\n"
                               "        pass\n",
                               "2106");
    screen.script->RunFunction("take", "");
    ASSERT_TRUE(m_prompts.prompts.empty()) << ::testing::PrintToString(PromptTexts());
    const auto start = std::chrono::steady_clock::now();
    screen.script->RunFunction("loop", "");
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
    ASSERT_EQ(m_prompts.prompts.size(), 1u) << ::testing::PrintToString(PromptTexts());
    EXPECT_EQ(m_prompts.prompts[0].text.rfind(Big5("畫面 2106 的 loop 執行逾時, 已中止"), 0), 0u);
}

// _signal set up again sets the interpreter's handler of the wake signal to None: its import,
// _imp.exec_builtin and _imp.exec_dynamic are refused, and a set-up through C code takes the
// deadline away only until its call ends. The loop after it, in the same call or the next, ends
// at the deadline with the box.
TEST_F(ScriptDeadlineTest, ASignalModuleSetUpAgainLeavesTheDeadlineOn) {
    Screen screen = OpenScript("import _imp, ctypes, signal, sys, time\n"
                               "class Spec:\n    name = '_signal'\n"
                               "def refused(load):\n"
                               "    global seen\n"
                               "    try:\n"
                               "        load()\n"
                               "        seen = 'loaded'\n"
                               "    except PermissionError:\n"
                               "        seen = 'refused'\n"
                               "def by_import():\n"
                               "    own = sys.modules.pop('_signal')\n"
                               "    try:\n"
                               "        import _signal\n"
                               "    finally:\n"
                               "        sys.modules['_signal'] = own\n"
                               "        sys.modules.pop('signal')\n"
                               "        import signal\n"
                               "def by_imp():\n"
                               "    _imp.exec_builtin(_imp.create_builtin(Spec()))\n"
                               "def by_dynamic():\n"
                               "    _imp.exec_dynamic(_imp.create_builtin(Spec()))\n"
                               "def by_c():\n"
                               "    api = ctypes.pythonapi\n"
                               "    api.PyModule_GetDef.restype = ctypes.c_void_p\n"
                               "    api.PyModule_GetDef.argtypes = [ctypes.py_object]\n"
                               "    api.PyModule_ExecDef.argtypes = [ctypes.py_object, ctypes.c_void_p]\n"
                               "    made = _imp.create_builtin(Spec())\n"
                               "    api.PyModule_ExecDef(made, api.PyModule_GetDef(made))\n"
                               "def reimport():\n    refused(by_import)\n"
                               "def remake():\n    refused(by_imp)\n"
                               "def set_up_in_c():\n    by_c()\n"
                               "def loop():\n"
                               "    start = time.monotonic()\n"
                               "    while time.monotonic() - start < 60:\n"
                               "        pass\n"
                               "def reimport_loop():\n    reimport()\n    loop()\n"
                               "def remake_loop():\n    remake()\n    loop()\n"
                               "def remake_dynamic_loop():\n    refused(by_dynamic)\n    loop()\n",
                               "2107");
    struct Case {
        const char* what;
        std::vector<const char*> calls; // the last one loops
        const char* seen;               // what the first call left
    };
    const Case cases[] = {
        {"import, then loop in one call", {"reimport_loop"}, "refused"},
        {"import, then loop in the next call", {"reimport", "loop"}, "refused"},
        {"_imp, then loop in one call", {"remake_loop"}, "refused"},
        {"_imp.exec_dynamic, then loop in one call", {"remake_dynamic_loop"}, "refused"},
        {"C code, then loop in the next call", {"set_up_in_c", "loop"}, ""},
    };
    for (const Case& c : cases) {
        m_prompts.prompts.clear();
        const auto start = std::chrono::steady_clock::now();
        for (const char* call : c.calls)
            screen.script->RunFunction(call, "");
        // A fault runs the whole minute: the bound only has to be well below that.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30)) << c.what;
        if (*c.seen) EXPECT_EQ(Global(screen.script, "seen"), c.seen) << c.what;
        ASSERT_EQ(m_prompts.prompts.size(), 1u) << c.what << ": " << ::testing::PrintToString(PromptTexts());
        const std::string want = Big5("畫面 2107 的 ") + c.calls.back() + Big5(" 執行逾時, 已中止");
        EXPECT_EQ(m_prompts.prompts[0].text.rfind(want, 0), 0u) << c.what << ": " << Utf8(m_prompts.prompts[0].text);
    }
}

// The deadline cuts a module's first load in its body, and importlib's clean-up with it. The next
// call's import, by statement or through importlib, loads the whole module; a module a script's
// own thread is importing meanwhile is left to that thread.
TEST_F(ScriptDeadlineTest, AModuleCutByTheDeadlineIsLoadedWholeByTheNextImport) {
    const std::filesystem::path folder = Root() / "Temp" / "cut";
    std::filesystem::create_directories(folder);
    // A first load, while the marker is there, sleeps past the deadline.
    for (const char* name : {"cut_by_statement", "cut_by_importlib"}) {
        std::ofstream(folder / (std::string(name) + ".py")) << "import os, time\n"
                                                                "MARK = __file__ + '.first'\n"
                                                                "if os.path.exists(MARK):\n"
                                                                "    os.remove(MARK)\n"
                                                                "    time.sleep(600)\n"
                                                                "def whole():\n    return 'whole'\n";
        std::ofstream(folder / (std::string(name) + ".py.first"));
    }
    std::ofstream(folder / "gate.py") << "import threading\nstarted = threading.Event()\ngo = threading.Event()\n";
    std::ofstream(folder / "by_thread.py") << "import gate\ngate.started.set()\ngate.go.wait()\n"
                                              "def whole():\n    return 'whole'\n";
    Screen screen = OpenScript("import importlib, sys, threading\n"
                               "sys.path.insert(0, r'" + folder.string() + "')\n"
                               "import gate\n"
                               "def by_statement():\n    import cut_by_statement as m\n    return m\n"
                               "def by_importlib():\n    return importlib.import_module('cut_by_importlib')\n"
                               "def in_thread():\n"
                               "    global threaded\n"
                               "    try:\n"
                               "        import by_thread\n"
                               "        threaded = by_thread.whole()\n"
                               "    except Exception as e:\n"
                               "        threaded = repr(e)\n"
                               "def while_a_thread_imports():\n"
                               "    global thread\n"
                               "    thread = threading.Thread(target=in_thread)\n"
                               "    thread.start()\n"
                               "    gate.started.wait()\n"
                               "    while True:\n"
                               "        pass\n"
                               "def again():\n"
                               "    global seen\n"
                               "    gate.go.set()\n"
                               "    thread.join()\n"
                               "    seen = ' '.join([by_statement().whole(), by_importlib().whole(), threaded])\n",
                               "2108");
    const auto cut = [&](const char* call) {
        m_prompts.prompts.clear();
        screen.script->RunFunction(call, "");
        ASSERT_EQ(m_prompts.prompts.size(), 1u) << call << ": " << ::testing::PrintToString(PromptTexts());
        const std::string want = Big5("畫面 2108 的 ") + call + Big5(" 執行逾時, 已中止");
        EXPECT_EQ(m_prompts.prompts[0].text.rfind(want, 0), 0u) << Utf8(m_prompts.prompts[0].text);
    };
    for (const char* call : {"by_statement", "by_importlib"}) {
        // A busy machine's import may be cut before the module's body runs: it is tried again
        // until the body has taken the marker.
        const std::filesystem::path marker = folder / ("cut_" + std::string(call) + ".py.first");
        for (int attempt = 0; attempt < 20 && std::filesystem::exists(marker); ++attempt)
            cut(call);
        ASSERT_FALSE(std::filesystem::exists(marker)) << call;
    }
    cut("while_a_thread_imports");
    // The whole loads get the program's own limit, as the first imports of the other cases do.
    zel::script::SetRunTimeLimit(std::chrono::seconds(5));
    m_prompts.prompts.clear();
    screen.script->RunFunction("again", "");
    EXPECT_EQ(Global(screen.script, "seen"), "whole whole whole");
    EXPECT_TRUE(m_prompts.prompts.empty()) << ::testing::PrintToString(PromptTexts());
}

// A level of a recursion through C code takes more of the user-interface thread's stack than a
// level of plain Python. Run to the capped limit through the heaviest ways a script has, each
// ends in RecursionError and the client goes on.
TEST_F(ScriptTest, RecursionThroughCCodeEndsInRecursionErrorAtTheCap) {
    const LiftedDeadline lifted;
    Screen screen = OpenScript("import functools, json, re, sys\n"
                               "def key(x):\n    return sorted([x, x + 1], key=key)[0]\n"
                               "def low(x):\n    return min([x, x + 1], key=low)\n"
                               "def high(x):\n    return max([x, x + 1], key=high)\n"
                               "def compare(a, b):\n"
                               "    sorted([a, b], key=functools.cmp_to_key(compare))\n"
                               "    return 0\n"
                               "class Less:\n"
                               "    def __lt__(self, other):\n"
                               "        sorted([Less(), Less()])\n"
                               "        return False\n"
                               "class Attr:\n"
                               "    def __getattr__(self, name):\n        return getattr(Attr(), name)\n"
                               "class Node:\n"
                               "    def __init__(self, inner):\n        self.inner = inner\n"
                               "    def __repr__(self):\n        return 'Node(%r)' % (self.inner,)\n"
                               "def nested():\n"
                               "    x = 0\n"
                               "    for _ in range(100000):\n"
                               "        x = Node(x)\n"
                               "    return x\n"
                               "def mapped(x):\n    return list(map(mapped, [x]))\n"
                               "def kept(x):\n    return list(filter(kept, [x]))\n"
                               "def substitute(match):\n    return re.sub('a', substitute, 'a')\n"
                               "class Opaque:\n    pass\n"
                               "def default(o):\n    return json.dumps(Opaque(), default=default)\n"
                               "class Item:\n"
                               "    def __float__(self):\n"
                               "        ListToVar([Item()], 'D')\n"
                               "        return 1.0\n"
                               "def deep(shape):\n"
                               "    global seen\n"
                               "    sys.setrecursionlimit(10**6)\n"
                               "    try:\n"
                               "        eval(shape)\n"
                               "        seen = 'returned'\n"
                               "    except RecursionError:\n"
                               "        seen = 'RecursionError'\n",
                               "S001", "<FORMVAR TYPE=\"3\" LEN=\"8\">D</FORMVAR>");
    ASSERT_TRUE(m_prompts.prompts.empty()) << ::testing::PrintToString(PromptTexts());
    const char* const shapes[] = {"sorted([1, 2], key=key)",
                                  "min([1, 2], key=low)",
                                  "max([1, 2], key=high)",
                                  "sorted([1, 2], key=functools.cmp_to_key(compare))",
                                  "sorted([Less(), Less()])",
                                  "Attr().x",
                                  "repr(nested())",
                                  "mapped(0)",
                                  "kept(0)",
                                  "re.sub('a', substitute, 'a')",
                                  "json.dumps(Opaque(), default=default)",
                                  "ListToVar([Item()], 'D')"};
    for (const char* shape : shapes) {
        const std::optional<int> status = ExitOfChild([&screen, shape] {
            screen.script->RunFunctionArgs("deep", {shape});
            const std::string seen = Global(screen.script, "seen");
            if (seen != "RecursionError") std::fprintf(stderr, "%s: %s\n", shape, seen.c_str());
            return seen == "RecursionError" ? 10 : 11;
        });
        EXPECT_EQ(status, 10) << shape;
    }
}

namespace {
// An engine of the child's own with the script loaded, as the client makes one.
IZelScript* ChildEngine(const std::string& script) {
    if (!ZelScriptInitPython()) ::_exit(3);
    IZelScript* engine = CreateZelScript();
    engine->LoadScript(script, nullptr, 0);
    if (!engine->GetModule()) ::_exit(4);
    return engine;
}

// A child program run as the client runs: an application whose event loop takes the stop signals.
struct ChildClient {
    int argc = 1;
    char name[7] = "client";
    char* argv[2] = {name, nullptr};
    std::unique_ptr<QCoreApplication> app;
    bool stopped = false;

    ChildClient() {
        if (!QCoreApplication::instance()) app = std::make_unique<QCoreApplication>(argc, argv);
        CTermSignal::Install([this] { stopped = true; });
    }
    // Whether SIGTERM sent to the program reaches its event loop.
    bool StopsAtSigterm() {
        ::kill(::getpid(), SIGTERM);
        const auto due = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!stopped && std::chrono::steady_clock::now() < due)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
        return stopped;
    }
};
} // namespace

// Stopping the interpreter with a thread a script started, in a child program as the client
// stops it: a thread that ends soon lets the interpreter stop; one that never ends leaves it
// running, and the stop does not wait on it.
TEST(ScriptShutdown, AThreadThatNeverEndsDoesNotHoldTheStop) {
    struct Case {
        const char* body;
        int status; // 10: stopped, 11: left running (1 is the sanitizer's own status)
    };
    for (const Case& c : {Case{"time.sleep(0.2)", 10}, Case{"while True:\n        pass", 11}}) {
        ASSERT_FALSE(Py_IsInitialized());
        const std::optional<int> status = ExitOfChild([&c] {
            if (!ZelScriptInitPython()) return 3;
            const std::string script =
                std::string("import threading, time\ndef body():\n    ") + c.body + "\nthreading.Thread(target=body).start()\n";
            if (PyRun_SimpleString(script.c_str()) != 0) return 4;
            const bool stopped = ZelScriptFinalizePython();
            // Asked again (the frame and the program both ask), the answer stays.
            return stopped == ZelScriptFinalizePython() ? (stopped ? 10 : 11) : 5;
        });
        EXPECT_EQ(status, c.status) << c.body;
    }
}

// A recursion limit raised past what the user-interface thread's stack holds is lowered to the
// cap, so that the deepest C recursion of a nested object ends in RecursionError; script threads
// get stacks for the same depth.
TEST(ScriptGuards, DeepRecursionEndsInRecursionErrorNotACrash) {
    ASSERT_FALSE(Py_IsInitialized());
    const std::optional<int> status = ExitOfChild([] {
        // Half a million levels built three times take seconds in a sanitized build.
        zel::script::SetRunTimeLimit(std::chrono::minutes(5));
        IZelScript* engine = ChildEngine("import json, pickle, sys, threading\n"
                                         "class Node:\n"
                                         "    def __init__(self, inner): self.inner = inner\n"
                                         "    def __repr__(self): return repr(self.inner)\n"
                                         "def through_map(n):\n"
                                         "    return sum(map(through_map, [n - 1])) if n else 0\n"
                                         "def through_sort(n):\n"
                                         "    return sorted([n], key=lambda m: through_sort(m - 1) if m else 0)\n"
                                         "def f():\n"
                                         "    global seen\n"
                                         "    sys.setrecursionlimit(10**6)\n"
                                         "    seen = [1000 <= sys.getrecursionlimit() < 10**6]\n"
                                         "    cases = [(lambda x: [x], (repr, json.dumps, pickle.dumps)),\n"
                                         "             (lambda x: {'k': x}, (repr, json.dumps, pickle.dumps)),\n"
                                         "             (Node, (repr, pickle.dumps))]\n"
                                         "    for make, ops in cases:\n"
                                         "        x = 0\n"
                                         "        for _ in range(500000):\n"
                                         "            x = make(x)\n"
                                         "        for op in ops:\n"
                                         "            try:\n"
                                         "                op(x)\n"
                                         "                seen.append('done')\n"
                                         "            except RecursionError:\n"
                                         "                seen.append('RecursionError')\n"
                                         "    for through in (through_map, through_sort):\n"
                                         "        try:\n"
                                         "            through(500000)\n"
                                         "        except RecursionError:\n"
                                         "            seen.append('RecursionError')\n"
                                         "    for size in (32768, 64 << 20, 0):\n"
                                         "        try:\n"
                                         "            threading.stack_size(size)\n"
                                         "            seen.append(size)\n"
                                         "        except ValueError:\n"
                                         "            seen.append('ValueError')\n"
                                         "    seen = repr(seen)\n");
        engine->RunFunction("f", "");
        PyObject* seen = PyDict_GetItemString(PyModule_GetDict(engine->GetModule()), "seen");
        const std::string got = seen && PyUnicode_Check(seen) ? PyUnicode_AsUTF8(seen) : "<none>";
        std::string want = "[True";
        for (int k = 0; k < 10; ++k)
            want += ", 'RecursionError'";
        want += ", 'ValueError', 67108864, 0]";
        if (got != want) std::fprintf(stderr, "seen: %s\n", got.c_str());
        return got == want ? 10 : 11;
    });
    EXPECT_EQ(status, 10);
}

// SIGTERM ignored and SIGINT blocked by a script through the C library: after the call the
// program's handlers take them again.
TEST(ScriptGuards, StopSignalsTakenThroughTheCLibraryAreSetBackAfterTheCall) {
    ASSERT_FALSE(Py_IsInitialized());
    const std::optional<int> status = ExitOfChild([] {
        ChildClient client;
        IZelScript* engine = ChildEngine("import ctypes, signal\n"
                                         "libc = ctypes.CDLL(None)\n"
                                         "libc.signal.restype = ctypes.c_void_p\n"
                                         "libc.signal.argtypes = [ctypes.c_int, ctypes.c_void_p]\n"
                                         "def take():\n"
                                         "    libc.signal(signal.SIGTERM, 1)\n"
                                         "    mask = ctypes.create_string_buffer(128)\n"
                                         "    libc.sigemptyset(mask)\n"
                                         "    libc.sigaddset(mask, signal.SIGINT)\n"
                                         "    libc.pthread_sigmask(signal.SIG_BLOCK, mask, None)\n");
        engine->RunFunction("take", "");
        sigset_t blocked;
        ::pthread_sigmask(SIG_BLOCK, nullptr, &blocked);
        if (sigismember(&blocked, SIGINT)) return 5;
        return client.StopsAtSigterm() ? 10 : 11;
    });
    EXPECT_EQ(status, 10);
}

// A fork through the C library goes around the refusal of os.fork. The copy ends with the call it
// was made in, and takes SIGTERM by its default while it runs; the client answers and stops as
// before.
TEST(ScriptGuards, ACopyForkedThroughTheCLibraryDoesNotRunOn) {
    ASSERT_FALSE(Py_IsInitialized());
    const std::optional<int> status = ExitOfChild([] {
        ChildClient client;
        const pid_t self = ::getpid();
        // A waiting copy says when it runs the script, past the fork's own handlers.
        IZelScript* engine = ChildEngine("import ctypes, os, time\n"
                                         "libc = ctypes.CDLL(None)\n"
                                         "def fork(*wait):\n"
                                         "    global seen\n"
                                         "    r, w = os.pipe()\n"
                                         "    seen = libc.fork()\n"
                                         "    if any(wait) and seen == 0:\n"
                                         "        os.write(w, b'x')\n"
                                         "        time.sleep(600)\n"
                                         "    elif any(wait):\n"
                                         "        os.read(r, 1)\n"
                                         "    os.close(r)\n"
                                         "    os.close(w)\n"
                                         "def ok():\n"
                                         "    global seen\n"
                                         "    seen = 'after'\n");
        PyObject* dict = PyModule_GetDict(engine->GetModule());
        for (const char* wait : {"", "1"}) {
            engine->RunFunction("fork", wait);
            // A copy that came back from the call into the program.
            if (::getpid() != self) ::_exit(20);
            PyObject* seen = PyDict_GetItemString(dict, "seen");
            const long copy = seen && PyLong_Check(seen) ? PyLong_AsLong(seen) : 0;
            if (copy <= 0) return 12;
            if (*wait) ::kill(static_cast<pid_t>(copy), SIGTERM);
            const std::optional<int> ended = WaitForChild(static_cast<pid_t>(copy), std::chrono::seconds(30));
            const bool asMeant = ended && (*wait ? WIFSIGNALED(*ended) && WTERMSIG(*ended) == SIGTERM
                                                 : WIFEXITED(*ended) && WEXITSTATUS(*ended) == 0);
            if (!asMeant) {
                std::fprintf(stderr, "copy %s: %s %d\n", *wait ? "waiting" : "returning",
                             ended ? "ended" : "ran on", ended ? *ended : 0);
                return 13;
            }
        }
        engine->RunFunction("ok", "");
        PyObject* seen = PyDict_GetItemString(dict, "seen");
        if (!seen || !PyUnicode_Check(seen) || std::string(PyUnicode_AsUTF8(seen)) != "after") return 14;
        return client.StopsAtSigterm() ? 10 : 11;
    });
    EXPECT_EQ(status, 10);
}

// A copy made by a raw clone runs none of fork's handlers: it keeps the program's stop handlers
// and the pipe they wake the event loop through. SIGTERM sent to the copy ends it; the client
// hears nothing and still stops at its own.
TEST(ScriptGuards, ACopyClonedPastForksHandlersEndsAtSigtermAndTheClientLives) {
    ASSERT_FALSE(Py_IsInitialized());
    const std::optional<int> status = ExitOfChild([] {
        ChildClient client;
        const pid_t self = ::getpid();
        // The copy says when it runs the script, then waits.
        IZelScript* engine = ChildEngine("import ctypes, os, signal, time\n"
                                         "libc = ctypes.CDLL(None)\n"
                                         "def clone():\n"
                                         "    global seen\n"
                                         "    r, w = os.pipe()\n"
                                         "    seen = libc.syscall(" + std::to_string(SYS_clone) +
                                         ", signal.SIGCHLD, 0, 0, 0, 0)\n"
                                         "    if seen == 0:\n"
                                         "        os.write(w, b'x')\n"
                                         "        time.sleep(600)\n"
                                         "    os.read(r, 1)\n"
                                         "    os.close(r)\n"
                                         "    os.close(w)\n");
        engine->RunFunction("clone", "");
        if (::getpid() != self) ::_exit(20);
        PyObject* seen = PyDict_GetItemString(PyModule_GetDict(engine->GetModule()), "seen");
        const long copy = seen && PyLong_Check(seen) ? PyLong_AsLong(seen) : 0;
        if (copy <= 0) return 12;
        ::kill(static_cast<pid_t>(copy), SIGTERM);
        const std::optional<int> ended = WaitForChild(static_cast<pid_t>(copy), std::chrono::seconds(30));
        if (!ended || !WIFSIGNALED(*ended) || WTERMSIG(*ended) != SIGTERM) {
            std::fprintf(stderr, "copy: %s %d\n", ended ? "ended" : "ran on", ended ? *ended : 0);
            return 13;
        }
        // A wake-up the copy wrote would be taken by now.
        for (int turn = 0; turn < 10; ++turn)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        if (client.stopped) return 14;
        return client.StopsAtSigterm() ? 10 : 11;
    });
    EXPECT_EQ(status, 10);
}

// The deadline's lock may be held by another thread at the moment the program forks (the
// watchdog takes it each time it looks at the clock): the copy, which has that thread no more,
// still sets the limit when it starts the interpreter.
TEST(ScriptGuards, ACopyForkedWhileAnotherThreadHoldsTheDeadlinesLockCanSetTheLimit) {
    std::atomic<bool> done{false};
    std::thread setter([&done] {
        while (!done)
            zel::script::SetRunTimeLimit(std::chrono::seconds(5));
    });
    int stuck = 0;
    for (int i = 0; i < 50 && !stuck; ++i) {
        const std::optional<int> status = ExitOfChild([] {
            zel::script::SetRunTimeLimit(std::chrono::seconds(5));
            return 10;
        });
        stuck += status != 10;
    }
    done = true;
    setter.join();
    EXPECT_EQ(stuck, 0);
}

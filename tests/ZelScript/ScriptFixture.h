#pragma once
// Screens driven as a host drives them: the real form main frame on an installed-like tree (the
// shipped registry; the control, form-variable, form and script libraries in Bin), forms and
// engines made through the frame, loaded, fired and closed in the host's order. The interpreter
// starts once for the program, as the main program starts it, and stops with the frame.

#include "FormDoubles.h"
#include "Gallery.h"
#include "IZelForm.h"
#include "IZelFormVar.h"
#include "IZelMainFrame.h"
#include "IZelScript.h"
#include "PromptRecorder.h"
#include "TempDir.h"
#include "ZelCommon/files/EnvMgr.h"
#include "ZelCommon/text/LiteralText.h"
#include "ZelCommon/UtilLib.h"
#include "ZelScript/ZelScriptExports.h"

#include <Python.h>

#include <gtest/gtest.h>

#include <QPainter>
#include <QWidget>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

extern "C" IZelMainFrame* CreateZelMainFrame();
extern "C" void DestroyZelMainFrame(IZelMainFrame* frame);

// UTF-8 of engine text.
inline std::string Utf8(const std::string& big5) {
    return CUtilLib::ANSItoUTF8(big5);
}

// Calls that fill or scan a million elements take seconds in a sanitized build on a busy
// machine: for the cases about sizes the deadline is lifted, and the program's default comes back.
struct LiftedDeadline {
    LiftedDeadline() { zel::script::SetRunTimeLimit(std::chrono::minutes(5)); }
    ~LiftedDeadline() { zel::script::SetRunTimeLimit(std::chrono::seconds(5)); }
};

struct Screen {
    IZelForm* form = nullptr;
    IZelScript* script = nullptr;
};

// A screen's window: paints the form's windowless controls under its child windows, as the
// screen view does.
class FormHost : public QWidget {
public:
    IZelForm* form = nullptr;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        if (form) form->OnDraw(&painter);
    }
};

class ScriptTest : public ::testing::Test {
public:
    static void SetUpTestSuite() {
        EnsureWidgetApp();
        s_root = new TempDir;
        const std::filesystem::path root = s_root->path();
        for (const char* folder : {"Bin", "Data", "Temp"})
            std::filesystem::create_directories(root / folder);
        for (const char* library : {"libZelCtrls.so", "libZelFormVar.so", "libZelForm.so", "libZelScript.so"})
            std::filesystem::create_symlink(std::string(ZEL_BINARY_DIR) + "/Bin/" + library,
                                            root / "Bin" / library);
        for (const char* file : {"ZelControl.cfg", "ZelDefault.xml"})
            std::filesystem::copy_file(std::string(ZEL_SOURCE_DIR) + "/installation/Data/" + file,
                                       root / "Data" / file);
#ifdef ZEL_SCRIPT_TEST_MODULES
        // Test modules of this program, "<file in Bin>=<built file below the build folder>,...",
        // and their registry lines.
        std::stringstream modules{std::string(ZEL_SCRIPT_TEST_MODULES)};
        for (std::string module; std::getline(modules, module, ',');)
            std::filesystem::create_symlink(std::string(ZEL_BINARY_DIR) + "/" + module.substr(module.find('=') + 1),
                                            root / "Bin" / module.substr(0, module.find('=')));
        std::ofstream(root / "Data" / "ZelControl.cfg", std::ios::app) << ReadFile(ZEL_SCRIPT_TEST_REGISTRY);
#endif
        CEnvMgr::Reset((root / "Bin" / "ZelMain").string());
        ASSERT_TRUE(ZelScriptInitPython());
        s_frame = CreateZelMainFrame();
    }
    static void TearDownTestSuite() {
        // The frame stops the interpreter on its way out.
        DestroyZelMainFrame(s_frame);
        s_frame = nullptr;
        EXPECT_FALSE(Py_IsInitialized());
        CEnvMgr::Reset();
        delete s_root;
        s_root = nullptr;
    }

protected:
    void SetUp() override {
        m_host = std::make_unique<QWidget>();
        m_host->resize(400, 300);
    }
    void TearDown() override {
        while (!m_screens.empty())
            Close(m_screens.back());
        m_host.reset();
    }

    // A form with its engine, as a screen host makes it, loaded from form-file text.
    Screen Open(const std::string& formXml, IZelRealtime* realtime = nullptr) {
        Screen screen{s_frame->CreateForm(), s_frame->CreateZelScript()};
        EXPECT_NE(screen.form, nullptr);
        EXPECT_NE(screen.script, nullptr);
        screen.form->Init(s_frame, screen.script, realtime, &s_frame->GetControlInfo());
        screen.form->SetFormWindow(m_host.get());
        std::string text = formXml;
        screen.form->Load(text);
        m_screens.push_back(screen);
        return screen;
    }
    // A form of the code with the controls, extra variables and script given (UTF-8 texts).
    Screen OpenScript(const std::string& script, const std::string& code = "S001",
                      const std::string& variables = "", const std::string& controls = "",
                      IZelRealtime* realtime = nullptr) {
        return Open("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<FORM NAME=\"Test\" CODE=\"" + code +
                    "\">\n" + "<EXFORMVAR>" + variables + "</EXFORMVAR>\n" + controls +
                    "<SCRIPT><SOURCE><![CDATA[\n" + script +
                    "\n]]></SOURCE><BINARY></BINARY></SCRIPT>\n</FORM>\n",
                    realtime);
    }
    // The host's end of a screen.
    void Close(Screen screen) {
        std::erase_if(m_screens, [&](const Screen& open) { return open.form == screen.form; });
        screen.form->OnClose();
        screen.form->ClearAll();
        s_frame->DestroyForm(screen.form);
        s_frame->DestroyZelScript(screen.script);
    }

    // str() of a global of the screen's script module, in UTF-8; "<missing>" when it has none.
    static std::string Global(IZelScript* script, const char* name) {
        PyObject* module = script->GetModule();
        if (!module) return "<no module>";
        PyObject* value = PyDict_GetItemString(PyModule_GetDict(module), name);
        if (!value) return "<missing>";
        PyObject* text = PyObject_Str(value);
        std::string result = text ? PyUnicode_AsUTF8(text) : "<str failed>";
        Py_XDECREF(text);
        return result;
    }
    static bool ModuleListed(const std::string& name) {
        return PyDict_GetItemString(PyImport_GetModuleDict(), name.c_str()) != nullptr;
    }
    std::vector<std::string> PromptTexts() const {
        std::vector<std::string> texts;
        for (const auto& prompt : m_prompts.prompts)
            texts.push_back(prompt.text);
        return texts;
    }
    static std::filesystem::path Root() { return s_root->path(); }
    static std::string ReadFile(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    static inline TempDir* s_root = nullptr;
    static inline IZelMainFrame* s_frame = nullptr;
    PromptRecorder m_prompts;
    std::unique_ptr<QWidget> m_host;
    std::vector<Screen> m_screens;
};

// The script engine and the dialogs library that the form dialog tests lay into Bin. The engine
// hands every event of its form to the test program's handlers; the dialogs record what they are
// given and how they are run into the test program's log.
#include "NullDialog.h"
#include "IZelScript.h"

#include <string>

extern "C" int ZelFormDlgTestScript(IZelForm* owner, const char* function, const char* arguments);
extern "C" void ZelFormDlgTestLog(const char* event);

#define TEST_EXPORT extern "C" __attribute__((visibility("default")))

namespace {
void Log(const std::string& event) {
    ZelFormDlgTestLog(event.c_str());
}

struct CTestScript : IZelScript {
    void SetOwner(IZelForm* form) override { owner = form; }
    IZelForm* GetOwner() override { return owner; }
    void LoadScript(const std::string&, const unsigned char*, int) override {}
    int RunFunction(const std::string& function, const std::string& arguments) override {
        return ZelFormDlgTestScript(owner, function.c_str(), arguments.c_str());
    }
    int RunString(const std::string&) override { return 0; }
    bool CompileScript(const std::string&, std::vector<unsigned char>&) override { return false; }
    void BindControl(IZelControl*) override {}
    void UnbindControl(IZelControl*) override {}
    void BindControls(const CControlMap&) override {}
    void UnbindControls(const CControlMap&) override {}
    PyObject* GetModule() override { return nullptr; }
    void ReportRuntimeError() override {}
    void ReadStderr(std::string&) override {}
    std::string GetName() override { return {}; }
    void RedirectStderr() override {}
    void RestoreStderr() override {}
    int RunFunctionArgs(const std::string& function, const std::vector<std::string>& arguments) override {
        std::string joined;
        for (const std::string& argument : arguments)
            joined += (joined.empty() ? "" : ",") + argument;
        return RunFunction(function, joined);
    }
    IZelForm* owner = nullptr;
};

struct CTestDialog : CNullDialog {
    explicit CTestDialog(std::string dialogName) : name(std::move(dialogName)) {}
    int SetValueString(const std::string& key, const std::string& value) override {
        Log(name + " string " + key + "=" + value);
        return 1;
    }
    int GetValueString(const std::string&, std::string&) override { return 0; }
    void SetValuePtr(const std::string& key, void* value) override {
        Log(name + " pointer " + key + (value ? "=set" : "=null"));
        pointers.push_back(value);
    }
    void* GetValuePtr(const std::string&) override { return nullptr; }
    int DoModalDlg() override {
        Log(name + " DoModalDlg");
        return 1;
    }
    void SetValueLong(const std::string&, long) override {}
    QWidget* AsCDialog() override { return nullptr; }
    std::string name;
    std::vector<void*> pointers;
};
} // namespace

TEST_EXPORT IZelScript* CreateTestScript() {
    return new CTestScript;
}
TEST_EXPORT void DestroyTestScript(IZelScript* script) {
    delete script;
}
TEST_EXPORT IZelDialog* CreateZelDialog(const char* name) {
    return new CTestDialog(name);
}
TEST_EXPORT void DestroyZelDialog(const char* name, IZelDialog* dialog) {
    Log(std::string(name) + " destroyed");
    delete dialog;
}

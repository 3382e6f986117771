// A designer dialogs library for the frame tests: it makes a dialog for every name, which
// answers its name under "NAME", and logs what it is given back.
#include "NullDialog.h"
#include "ZelExport.h"

#include <string>

namespace {
std::string g_log;

struct CNamedDialog : CNullDialog {
    explicit CNamedDialog(std::string name) : m_name(std::move(name)) {}
    int SetValueString(const std::string&, const std::string&) override { return 0; }
    int GetValueString(const std::string& key, std::string& value) override {
        if (key != "NAME") return 0;
        value = m_name;
        return 1;
    }
    void SetValuePtr(const std::string&, void*) override {}
    void* GetValuePtr(const std::string&) override { return nullptr; }
    int DoModalDlg() override { return 1; }
    void SetValueLong(const std::string&, long) override {}
    QWidget* AsCDialog() override { return nullptr; }
    std::string m_name;
};
} // namespace

extern "C" {
ZEL_EXPORT IZelDialog* CreateZelSetDialog(const char* name) {
    return new CNamedDialog(name);
}
ZEL_EXPORT void DestroyZelSetDialog(const char* name, IZelDialog* dialog) {
    g_log += std::string(g_log.empty() ? "" : ",") + name;
    delete dialog;
}
// The names given back so far, comma-separated.
ZEL_EXPORT const char* TestSetDlgLog() {
    return g_log.c_str();
}
// The library stays loaded from one test to the next: each test starts its log afresh.
ZEL_EXPORT void TestSetDlgClearLog() {
    g_log.clear();
}
}

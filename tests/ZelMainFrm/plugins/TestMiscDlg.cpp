// The dialogs library for the frame tests: it makes "ZelPromptDlg" and nothing else.
#include "FrameTestLog.h"
#include "NullDialog.h"

#include <cstring>

namespace {
struct CTestDialog : CNullDialog {
    int SetValueString(const std::string&, const std::string&) override { return 1; }
    int GetValueString(const std::string&, std::string&) override { return 0; }
    void SetValuePtr(const std::string&, void*) override {}
    void* GetValuePtr(const std::string&) override { return nullptr; }
    int DoModalDlg() override { return 1; }
    void SetValueLong(const std::string&, long) override {}
    QWidget* AsCDialog() override { return nullptr; }
};
} // namespace

TEST_EXPORT IZelDialog* CreateZelDialog(const char* name) {
    return std::strcmp(name, "ZelPromptDlg") == 0 ? new CTestDialog : nullptr;
}
TEST_EXPORT void DestroyZelDialog(const char* name, IZelDialog* dialog) {
    ZelFrameTestLog((std::string("destroy dialog ") + name).c_str());
    delete dialog;
}

__attribute__((destructor)) static void Unloaded() {
    ZelFrameTestLog("unload dialogs");
}

// The dialogs library as the script API reaches it by name, with dialogs that record their
// values and answer as the test set them.
#include "TestDialogs.h"

#include "NullDialog.h"
#include "ZelExport.h"

#include <dlfcn.h>

#include <memory>
#include <set>

namespace {
CTestDialogs g_dialogs;

class CDialogDouble : public CNullDialog {
public:
    int SetValueString(const std::string& key, const std::string& value) override {
        g_dialogs.log.push_back("set " + key + "=" + value);
        return 1;
    }
    int GetValueString(const std::string& key, std::string& value) override {
        auto it = g_dialogs.answers.find(key);
        if (it == g_dialogs.answers.end()) return 0;
        value = it->second;
        return 1;
    }
    void SetValuePtr(const std::string& key, void* value) override {
        g_dialogs.log.push_back("ptr " + key);
        g_dialogs.pointers[key] = value;
        if (key == "LIST") m_pList = static_cast<std::vector<std::string>*>(value);
        if (key == "SCRIPT") g_dialogs.script = value;
    }
    void* GetValuePtr(const std::string& key) override {
        if (key != "LIST") return nullptr;
        return g_dialogs.replaceList ? &g_dialogs.newList : m_pList;
    }
    int DoModalDlg() override {
        g_dialogs.log.push_back("modal");
        if (m_pList) g_dialogs.listSeen = *m_pList;
        return g_dialogs.modalResult;
    }
    void SetValueLong(const std::string&, long) override {}
    QWidget* AsCDialog() override { return nullptr; }

private:
    std::vector<std::string>* m_pList = nullptr;
};
// The real dialogs library, for the dialogs a test wants to drive as a user would.
struct CRealDialogs {
    CRealDialogs() : library(dlopen(ZEL_REAL_MISC_DLG, RTLD_NOW | RTLD_LOCAL)) {
        if (!library) return;
        create = reinterpret_cast<PFN_CreateZelDialog>(dlsym(library, "CreateZelDialog"));
        destroy = reinterpret_cast<PFN_DestroyZelDialog>(dlsym(library, "DestroyZelDialog"));
    }
    void* library;
    PFN_CreateZelDialog create = nullptr;
    PFN_DestroyZelDialog destroy = nullptr;
};
// The dialogs made by the real library, given back to it.
std::set<IZelDialog*> g_realMade;

CRealDialogs& RealDialogs() {
    static CRealDialogs real;
    return real;
}
} // namespace

extern "C" ZEL_EXPORT IZelDialog* CreateZelDialog(const char* name) {
    g_dialogs.log.push_back(std::string("create ") + name);
    if (!g_dialogs.create) return nullptr;
    if (g_dialogs.realPrompt && std::string(name) == "ZelPromptDlg" && RealDialogs().create) {
        IZelDialog* dialog = RealDialogs().create(name);
        g_realMade.insert(dialog);
        return dialog;
    }
    return new CDialogDouble;
}

extern "C" ZEL_EXPORT void DestroyZelDialog(const char* name, IZelDialog* dialog) {
    g_dialogs.log.push_back(std::string("destroy ") + name);
    if (g_realMade.erase(dialog)) {
        RealDialogs().destroy(name, dialog);
        return;
    }
    delete dialog;
}

extern "C" ZEL_EXPORT CTestDialogs* ZelTestDialogs() {
    return &g_dialogs;
}

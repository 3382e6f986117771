// The screen-runtime modules as the frame tests need them: each object records what the frame
// calls on it. The library also carries the interpreter's finaliser.
#include "FormDoubles.h"
#include "FrameTestLog.h"
#include "IZelCA.h"
#include "IZelFormDlg.h"
#include "IZelMenu.h"
#include "IZelHotKey.h"
#include "IZelTabGrp.h"
#include "IZelRealtime.h"
#include "IZelScript.h"

#include <stdexcept>
#include <string>

namespace {

void Log(const std::string& event) {
    ZelFrameTestLog(event.c_str());
}

bool g_dlgBarFormThrows = false;
CFormDouble g_barForm;

struct CTestRealtime : IZelRealtime {
    void Init(IZelMainFrame* frame) override { Log(frame ? "realtime.Init frame" : "realtime.Init null"); }
    void SetMainWindow(IZelMainProc* proc) override {
        Log(proc ? "realtime.SetMainWindow proc" : "realtime.SetMainWindow null");
    }
    RTPacket* GetRTPacket(const char*) override { return nullptr; }
    CRTPacketMap& GetRTPacketMap() override { return m_packets; }
    void ReceiveRealtimeData(const std::string& type, const uint8_t*, long length) override {
        Log("realtime.ReceiveRealtimeData " + type + " " + std::to_string(length));
    }
    int ParseRealtimeData(const std::string&, const uint8_t*, long, std::vector<std::string>*) override {
        return 0;
    }
    void RegistRealtime(IZelForm*, RTPacket*) override {}
    void UnregistRealtime(IZelForm*, RTPacket*) override {}
    void OnTimer(unsigned id) override { Log("realtime.OnTimer " + std::to_string(id)); }
    void GetServerTypes(std::map<int32_t, int32_t>&) override {}
    void SetRealtimeCnt(unsigned long count) override {
        Log("realtime.SetRealtimeCnt " + std::to_string(count));
    }
    CRTPacketMap m_packets;
};

struct CTestMenu : IZelMenu {
    explicit CTestMenu(std::string name) : m_name(std::move(name)) {}
    void SetFileName(const std::string& name) override { Log(m_name + ".SetFileName " + name); }
    void Open() override { Log(m_name + ".Open"); }
    ZelMenu* GetMenuItemByCode(const std::string&) override { return nullptr; }
    void SetMenu(QMenuBar*) override { Log(m_name + ".SetMenu"); }
    void SetUserRight(const uint32_t* rights, int allowFutures) override {
        Log(m_name + ".SetUserRight " + std::to_string(rights[0]) + " " + std::to_string(allowFutures));
    }
    int IsItemAllowed(ZelMenu*) override { return 1; }
    ZelMenu* GetMenuItemByID(int) override { return nullptr; }
    void SetCheckMode(int) override {}
    ZelMenu* GetRootMenu() override { return nullptr; }
    int IsUserScreenCode(const std::string&) override { return 0; }
    int IsSpecialUser() override { return 0; }
    int IsLocalScreenCode(const std::string&) override { return 0; }
    void LoadScreenSet() override {}
    std::string m_name;
};

struct CTestToolBar : IZelToolBar {
    void SetFileName(const std::string& name) override { Log("toolbar.SetFileName " + name); }
    void SetToolBarWnd(QToolBar*) override { Log("toolbar.SetToolBarWnd"); }
    void SetZelMenu(IZelMenu* menu) override {
        Log(menu ? "toolbar.SetZelMenu menu" : "toolbar.SetZelMenu null");
    }
    void Create() override { Log("toolbar.Create"); }
    QWidget* FocusTRCombo() override { return nullptr; }
    void Save() override { Log("toolbar.Save"); }
    void SetToolBarIndex(int index) override { Log("toolbar.SetToolBarIndex " + std::to_string(index)); }
    void SetMainProc(IZelMainProc* proc) override {
        Log(proc ? "toolbar.SetMainProc proc" : "toolbar.SetMainProc null");
    }
    void SetUserKind(int kind) override { Log("toolbar.SetUserKind " + std::to_string(kind)); }
    void SelectAccount(const std::string&) override {}
    void ReloadAccounts(const std::vector<std::string>&) override {}
    void RebuildButtons(ZelToolBar*) override {}
    void BuildItemMenu(QMenu*, ZelToolBar*) override {}
    void BuildGroupMenu(QMenu*, ZelToolBar*) override {}
    ZelToolBar* GetButtonInfo(int) override { return nullptr; }
    void ShowGroup(ZelToolBar*) override {}
    int GetMinSize() override { return 0; }
    int GetBreak() override { return 0; }
    void SetTRCode(ZelMenu*) override {}
    ZelToolBar* GetButtonArray() override { return nullptr; }
    void WriteXML(std::ostream&) override {}
    void WriteNode(std::ostream&, ZelToolBar*, int) override {}
    int GetLastAct() override { return 0; }
    void SetButtonInfo(int, ZelToolBar*) override {}
    void SetLastAct(ZelToolBar*) override {}
    ZelToolBar* SelectButton(int) override { return nullptr; }
    ZelToolBar* GetSelectedButton() override { return nullptr; }
    std::string GetName() override { return {}; }
    QToolBar* GetToolBarWnd() override { return nullptr; }
    void UpdateToolTips() override {}
    void FreeItems(ZelToolBar*) override {}
    int IsContextMenu() override { return 0; }
};

struct CTestHotKey : IZelHotKey {
    void Open(const std::string& name) override { Log("hotkey.Open " + name); }
    void Save(const std::string& path) override { Log("hotkey.Save " + path); }
    void SetMainProc(IZelMainProc* proc) override {
        Log(proc ? "hotkey.SetMainProc proc" : "hotkey.SetMainProc null");
    }
    void SetZelMenu(IZelMenu* menu) override {
        Log(menu ? "hotkey.SetZelMenu menu" : "hotkey.SetZelMenu null");
    }
    // F5 is the one hot key.
    int ProcessKey(int key) override {
        Log("hotkey.ProcessKey " + std::to_string(key));
        return key == 0x74 ? 1 : 0;
    }
    std::map<std::string, ZelHotKey*>* GetHotKeyMap() override { return nullptr; }
    ZelHotKey* AddHotKey(const std::string&, int, int, ZelMenu*) override { return nullptr; }
    int RemoveHotKey(const std::string&) override { return 0; }
    int MoveHotKey(const std::string&, const std::string&, int, int) override { return 0; }
};

struct CTestTabGrp : IZelTabGrp {
    explicit CTestTabGrp(std::string name) : m_name(std::move(name)) {}
    void SetZelMenu(IZelMenu* menu) override {
        Log(m_name + (menu ? ".SetZelMenu menu" : ".SetZelMenu null"));
    }
    int Open(const std::string& name) override {
        Log(m_name + ".Open " + name);
        return 0;
    }
    CZelTabGrpItem* GetTabGrp(int) override { return nullptr; }
    void Save() override {}
    void AddTabGrp(const std::string&, const std::string&) override {}
    void DeleteTabGrp(int) override {}
    void AddScreen(const std::string&, int) override {}
    void RemoveScreen(const std::string&, int) override {}
    CZelTabGrpItem* GetUserTabGrp(int) override { return nullptr; }
    int IsTabGrpName(const std::string&) override { return 0; }
    const std::vector<int>* GetTabGrpIdList() override { return nullptr; }
    int FindTabGrp(const std::string&) override { return 0; }
    int MoveScreen(const std::string&, const std::string&, int) override { return -1; }
    std::string m_name;
};

struct CTestActTab : IZelActTab {
    void SetZelMenu(IZelMenu*) override { Log("acttab.SetZelMenu"); }
    int Open(const std::string& name, int barMode) override {
        Log("acttab.Open " + name + " " + std::to_string(barMode));
        return 7;
    }
    void SetActTabBar(ZelUIActTabBar*) override { Log("acttab.SetActTabBar"); }
    void InsertTabItem(ZelActTabItem*, int) override {}
    void DeleteTabItem(ZelActTabItem*, int) override {}
    void ChangeTabItem(ZelActTabItem*, int) override {}
    void SelectTabItem(ZelActTabItem*, int) override {}
    void SetMainProc(IZelBaseProc*) override { Log("acttab.SetMainProc"); }
    IZelBaseProc* GetMainProc() override { return nullptr; }
    int MoveTabItem(zel::HWND, int) override { return 0; }
    void RedrawActTab() override {}
    void DeleteTabItems() override {}
    void SetBarOption(int) override {}
    int GetBarOption() override { return 0; }
    void SetNorForeColor(const CFormColor&) override {}
    void SetNorBackColor(const CFormColor&) override {}
    void SetSelForeColor(const CFormColor&) override {}
    void SetSelBackColor(const CFormColor&) override {}
};

struct CTestFormDlgBar : IZelFormDlgBar {
    void Create(IZelMainFrame*, ZelUIFormDlgBar*, const std::string& file) override {
        Log("dlgbar.Create " + file);
    }
    void Close() override {}
    IZelForm* GetForm() override {
        if (g_dlgBarFormThrows) throw std::runtime_error("form gone");
        return &g_barForm;
    }
    IZelFormDlg* GetFormDlg() override { return nullptr; }
    void RedrawEx() override { Log("dlgbar.RedrawEx"); }
};

struct CTestCA : IZelCA {
    void Init(zel::HWND parent, IZelMainFrame* frame, ZelUserInfo* user) override {
        Log("ca.Init " + std::to_string(parent) + (frame ? " frame" : " null") + (user ? " user" : " null"));
    }
    int Sign(const std::string&, const std::string&) override { return 2; }
    std::string GetSignature() override { return {}; }
    void FreeSignature() override {}
    int ChangeCAPasswd(const std::string&, const std::string&, const std::string&,
                       const std::string&) override {
        return 1;
    }
    std::string GetCAPasswdByID(const std::string&) override { return {}; }
    std::string GetCAPasswdByAcc(const std::string&) override { return {}; }
    bool GetUserCAInfo(const std::string&, CARecord&) override { return false; }
    bool ProcessCAInfo(int, const CARecords&) override { return false; }
    bool NeedSignByID(const std::string&) override { return false; }
    bool NeedSignByAcc(const std::string&) override { return false; }
    int CheckCAPasswd(const std::string&, const std::string&, const std::string&) override { return -5; }
    void SetUserCAInfo(const std::string&, const std::string&, const std::string&, const std::string&,
                       const std::string&) override {}
    void RemoveUserCAInfo(const std::string&) override {}
    void ClearUserCAInfo() override {}
    bool CACheckValid(ZelUserInfo*) override { return false; }
    std::string GetLastMessage() override { return {}; }
    std::vector<std::string> GetExpiringCerts() override { return {}; }
    std::vector<std::string> GetExpiredCerts() override { return {}; }
    int SignOrder(const std::string&, const std::string&) override { return 2; }
};

template <class T> T* Made(T* object, const char* what) {
    Log(std::string("create ") + what);
    return object;
}
template <class T> void Gone(T* object, const char* what) {
    Log(std::string("destroy ") + what);
    delete object;
}

} // namespace

#define TEST_FACTORY(Name, Interface, Make, what)                                                            \
    TEST_EXPORT Interface* Create##Name() {                                                                  \
        return Made<Interface>(Make, what);                                                                  \
    }                                                                                                        \
    TEST_EXPORT void Destroy##Name(Interface* object) {                                                      \
        Gone(object, what);                                                                                  \
    }

TEST_FACTORY(TestRealtime, IZelRealtime, new CTestRealtime, "realtime")
TEST_FACTORY(TestMenu, IZelMenu, new CTestMenu("menu"), "menu")
TEST_FACTORY(OtherMenu, IZelMenu, new CTestMenu("menu2"), "menu2")
TEST_FACTORY(TestToolBar, IZelToolBar, new CTestToolBar, "toolbar")
TEST_FACTORY(TestHotKey, IZelHotKey, new CTestHotKey, "hotkey")
TEST_FACTORY(TestTabGrp, IZelTabGrp, new CTestTabGrp("tabgrp"), "tabgrp")
TEST_FACTORY(TestUserTabGrp, IZelTabGrp, new CTestTabGrp("usertabgrp"), "usertabgrp")
TEST_FACTORY(TestActTab, IZelActTab, new CTestActTab, "acttab")
TEST_FACTORY(TestFormDlgBar, IZelFormDlgBar, new CTestFormDlgBar, "dlgbar")
TEST_FACTORY(TestForm, IZelForm, new CFormDouble, "form")
TEST_FACTORY(ZelCA, IZelCA, new CTestCA, "ca")

// The script engine's entry matters here only for its library's finaliser.
TEST_EXPORT IZelScript* CreateTestScript() {
    return nullptr;
}
TEST_EXPORT void DestroyTestScript(IZelScript*) {}

TEST_EXPORT bool ZelScriptFinalizePython() {
    Log("finalize python");
    return true;
}
TEST_EXPORT void SetDlgBarFormThrows(int throws) {
    g_dlgBarFormThrows = throws != 0;
}

__attribute__((destructor)) static void Unloaded() {
    Log("unload modules");
}

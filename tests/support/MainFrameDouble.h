#pragma once
// A neutral stand-in for the form main frame: every operation gives nothing, so a test
// overrides only what it looks at.

#include "IZelDialog.h"
#include "IZelMainFrame.h"

class CMainFrameDouble : public IZelMainFrame {
public:
    bool PreTranslateMessage(zel::MSG*) override { return false; }
    CZelCtrlInfoMap& GetControlInfo() override { return controls; }
    CZelRequestMap& GetRequestList() override { return requests; }
    void SetMainWindow(IZelMainProc*) override {}
    IZelMainProc* GetMainProc() override { return nullptr; }
    void RegistForm(zel::HWND, IZelForm*) override {}
    void UnregistForm(zel::HWND) override {}
    int ReceiveResult(CRequestResult&) override { return 0; }
    int SendRequest(const unsigned char*, int, int) override { return 0; }
    ZelRequest* GetRequest(const std::string&) override { return nullptr; }
    void RealAllRequest() override {}
    void ReleaseRequest(const std::string&) override {}
    _ZELCTRLINFO* GetModuleInfo(const std::string&) override { return nullptr; }
    IZelForm* CreateForm() override { return nullptr; }
    void DestroyForm(IZelForm*) override {}
    IZelScript* CreateZelScript() override { return nullptr; }
    void DestroyZelScript(IZelScript*) override {}
    IZelRealtime* CreateZelRealtime() override { return nullptr; }
    void DestroyZelRealtime(IZelRealtime*) override {}
    IZelFormDlg* CreateZelFormDlg() override { return nullptr; }
    void DestroyZelFormDlg(IZelFormDlg*) override {}
    IZelFormDlgBar* CreateZelFormDlgBar() override { return nullptr; }
    void DestroyZelFormDlgBar(IZelFormDlgBar*) override {}
    int OpenZelFormDlgBar(ZelUIFormDlgBar*, const std::string&, int) override { return 0; }
    IZelFormDlgBar* GetZelFormDlgBar(int) override { return nullptr; }
    IZelActTab* CreateZelActTab() override { return nullptr; }
    void DestroyZelActTab(IZelActTab*) override {}
    int OpenZelActTab(ZelUIActTabBar*, IZelMainProc*, IZelMenu*, const std::string&) override { return 0; }
    IZelActTab* GetZelActTab() override { return nullptr; }
    IZelTabGrp* CreateZelTabGrp() override { return nullptr; }
    void DestroyZelTabGrp(IZelTabGrp*) override {}
    int OpenZelTabGrp(const std::string&) override { return 1; }
    IZelTabGrp* GetZelTabGrp() override { return nullptr; }
    IZelMenu* CreateZelMainMenu() override { return nullptr; }
    void DestroyZelMainMenu(IZelMenu*) override {}
    void OpenMainMenu(QMenuBar*, const std::string&) override {}
    IZelMenu* GetMainMenu() override { return nullptr; }
    IZelToolBar* CreateZelToolBar() override { return nullptr; }
    void DestroyZelToolBar(IZelToolBar*) override {}
    void OpenToolBar(QToolBar*, IZelMenu*, const std::string&, int) override {}
    IZelToolBar* GetToolBar(int) override { return nullptr; }
    void SaveToolBar(int) override {}
    void OpenMainView(IZelMainView*, IZelMenu*, const std::string&) override {}
    IZelMainView* GetMainView() override { return nullptr; }
    void OpenHotKey(IZelMenu*, const std::string&) override {}
    void SaveHotKey(IZelMenu*, const std::string&) override {}
    IZelHotKey* GetHotkey() override { return nullptr; }
    IZelRealtime* GetZelRealtime() override { return nullptr; }
    void OnTimer(unsigned) override {}
    void ReceiveRealtimeData(const std::string&, const uint8_t*, long) override {}
    bool IncRealTime(const std::string&) override { return false; }
    bool DecRealTime(const std::string&) override { return false; }
    void ClearRealTime() override {}
    unsigned long SetRealtimeCnt(unsigned long count) override { return count; }
    std::map<std::string, std::string>& GetStopCode() override { return marks; }
    std::map<std::string, std::string>& GetOverCode() override { return marks; }
    void InsStopOver(const std::string&, const std::string&, const std::string&) override {}
    ZelUserInfo* GetZelUserInfo() override { return nullptr; }
    void SetZelUserInfo(ZelUserInfo*) override {}
    IZelDialog* CreateSetDialog(const std::string&) override { return nullptr; }
    void DestroySetDialog(const std::string&, IZelDialog*) override {}
    std::vector<std::string>* GetClipControls() override { return nullptr; }
    std::vector<std::string>* GetClipControlsName() override { return nullptr; }
    IZelDialog* CreateRunDialog(const std::string& name) override {
        return createDialog ? createDialog(name.c_str()) : nullptr;
    }
    void DestroyRunDialog(const std::string& name, IZelDialog* dialog) override {
        ++destroyedDialogs;
        if (destroyDialog) destroyDialog(name.c_str(), dialog);
    }
    CXMLParser* GetXMLFile(const std::string&, int& callerDeletes) override {
        callerDeletes = 0;
        return nullptr;
    }
    void ReadRequestInfoFromString(const std::string&) override {}
    void WriteRequestInfo(std::ostream&, const ZelRequest*) override {}
    IZelTabGrp* CreateUserTabGrp() override { return nullptr; }
    void DestroyUserTabGrp(IZelTabGrp*) override {}
    int OpenUserTabGrp(const std::string&) override { return 1; }
    IZelTabGrp* GetUserTabGrp() override { return nullptr; }
    void ReloadColorTable(const std::string&, QWidget*) override {}
    // Every file counts as up to date.
    int ProcessVersion(const std::string&) override { return 1; }
    IZelForm* GetDlgBarForm(int) override { return nullptr; }
    IZelCA* GetZelCA() override { return nullptr; }
    void UnloadZelCA() override {}
    IZelCrypto* GetZelCrypto() override { return nullptr; }
    void UnloadZelCrypto() override {}
    IZelCmpr* GetZelCmpr() override { return nullptr; }
    void UnloadZelCmpr() override {}
    void AddRequestTimeOutList(CRequestInfo*) override {}
    void RemoveTimeOut(CRequestResult&) override {}
    void LoadTrendOrderGrade(const std::string&) override {}
    bool IsAutoTrendOrderGrade() override { return false; }
    void IncOpenForm(const std::string&, const std::string&) override {}
    void GetOpenFormList(std::map<std::string, std::string>&) override {}
    void ClearZelOrderInfo() override {}
    IZelHotKey* CreateZelHotKey() override { return nullptr; }
    void DestroyZelHotKey(IZelHotKey*) override {}
    void TimeOutReturn(CTimeOutInfo*) override {}
    void CheckTimeOutTr() override {}

    // Tests that run the real dialogs point these at the dialogs library's exports.
    PFN_CreateZelDialog createDialog = nullptr;
    PFN_DestroyZelDialog destroyDialog = nullptr;
    int destroyedDialogs = 0;
    CZelCtrlInfoMap controls;
    CZelRequestMap requests;
    std::map<std::string, std::string> marks;
};

#pragma once
// A neutral stand-in for the main program's services: every operation gives nothing, so a
// test overrides only what it looks at.

#include "IZelMainProc.h"

class CMainProcDouble : public IZelMainProc {
public:
    zel::HWND GetHwnd() override { return hwnd; }
    void ActivateChildFrame(zel::HWND) override {}
    int GetUserInfo(ZelUserInfo*& info) override {
        info = nullptr;
        return 0;
    }
    void SendRealtimeKeys(const std::vector<std::string>&, int) override {}
    void RegisterRealtime(IZelPlugIn*, const std::vector<std::string>&, int) override {}
    void SendRequest(CRequestInfo*, const unsigned char*, int) override {}
    void ReceivePacket(const unsigned char*, int, CRequestResult*) override {}
    IZelMainFrame* GetMainFrame() override { return nullptr; }
    IZelForm* OpenScreen(const std::string&, const std::vector<std::string>*, int) override { return nullptr; }
    int MoveActiveToVScreen(int) override { return 0; }
    CVScreenMgr* GetVScreenMgr() override { return nullptr; }
    int ProcessVersion(const std::string&) override { return 1; }
    void FindOpenForms(const std::string&, std::vector<IZelForm*>&) override {}
    std::string GetServerDate() override { return {}; }
    std::string GetServerTime() override { return {}; }
    void ReloadSetting() override {}
    void ToggleFullScreen() override {}
    void SetCTIData(const std::string&) override {}
    void CloseApp() override {}
    std::string GetStockAlert() override { return {}; }
    std::string GetSpeed() override { return {}; }
    std::string GetGroup() override { return {}; }
    std::string GetAccFlag() override { return {}; }
    std::string GetAccountS() override { return {}; }
    std::string GetAccountF() override { return {}; }
    std::string GetAccountG() override { return {}; }
    std::string GetColor() override { return {}; }
    std::string GetDksCTIStockForm() override { return {}; }
    std::string GetDksCTIFutureForm() override { return {}; }
    std::string GetDksCTISubBrokerForm() override { return {}; }
    void LoadUserSetting() override {}
    void AddAccount(int, const std::string&, const std::string&) override {}
    CLayoutMgr* GetLayoutMgr() override { return nullptr; }
    CUserCodeMgr* GetUserCodeMgr() override { return nullptr; }

    zel::HWND hwnd = 0;
};

#pragma once
// The main program's services, which the form main frame, screen frames, the menu modules and
// plug-ins call back into. Operations in their designed slot order (the first is
// IZelBaseProc's). Texts are engine text (Big5).

#include "IZelBaseProc.h"
#include "ZelMsg.h"

#include <string>
#include <vector>

class CLayoutMgr;
class CRequestInfo;
class CRequestResult;
class CUserCodeMgr;
class CVScreenMgr;
class IZelForm;
class IZelMainFrame;
class IZelPlugIn;
struct ZelUserInfo;

class IZelMainProc : public IZelBaseProc {
public:
    virtual void ActivateChildFrame(zel::HWND frame) = 0;
    // 1 once the login block has been read.
    virtual int GetUserInfo(ZelUserInfo*& info) = 0;
    // Keys "<record type>,<key>"; on 1 subscribes, 0 releases.
    virtual void SendRealtimeKeys(const std::vector<std::string>& keys, int on) = 0;
    virtual void RegisterRealtime(IZelPlugIn* plugIn, const std::vector<std::string>& keys, int on) = 0;
    virtual void SendRequest(CRequestInfo* request, const unsigned char* body, int length) = 0;
    virtual void ReceivePacket(const unsigned char* data, int length, CRequestResult* result) = 0;
    virtual IZelMainFrame* GetMainFrame() = 0;
    // Opens the screen of a code; args (when given) become the form's arguments before its load
    // event runs.
    virtual IZelForm* OpenScreen(const std::string& code, const std::vector<std::string>* args,
                                 int countCheck) = 0;
    virtual int MoveActiveToVScreen(int screen) = 0;
    virtual CVScreenMgr* GetVScreenMgr() = 0;
    virtual int ProcessVersion(const std::string& formPath) = 0;
    virtual void FindOpenForms(const std::string& code, std::vector<IZelForm*>& forms) = 0;
    virtual std::string GetServerDate() = 0;
    virtual std::string GetServerTime() = 0;
    virtual void ReloadSetting() = 0;
    virtual void ToggleFullScreen() = 0;
    virtual void SetCTIData(const std::string& text) = 0;
    virtual void CloseApp() = 0;
    // Personal settings.
    virtual std::string GetStockAlert() = 0;
    virtual std::string GetSpeed() = 0;
    virtual std::string GetGroup() = 0;
    virtual std::string GetAccFlag() = 0;
    virtual std::string GetAccountS() = 0;
    virtual std::string GetAccountF() = 0;
    virtual std::string GetAccountG() = 0;
    virtual std::string GetColor() = 0;
    virtual std::string GetDksCTIStockForm() = 0;
    virtual std::string GetDksCTIFutureForm() = 0;
    virtual std::string GetDksCTISubBrokerForm() = 0;
    virtual void LoadUserSetting() = 0;
    virtual void AddAccount(int market, const std::string& brokerId, const std::string& account) = 0;
    // The main window's layout groups and the register of the users' own screen numbers (user
    // tab groups and layout groups); null before the user interface is built.
    virtual CLayoutMgr* GetLayoutMgr() = 0;
    virtual CUserCodeMgr* GetUserCodeMgr() = 0;
};

#pragma once
// The DDE plug-in's manager: a hidden object with the window "ZelDDE" that reads the server's
// configuration, registers the service "ZELDDE" and starts and stops topics. WM_CLOSE to its
// window runs DestroyWindow; the plug-in keeps the object until it is destroyed itself.

#include "DDECallback.h"
#include "ZelDDEState.h"
#include "dde/DdeServer.h"
#include "winmsg/WinMsg.h"

#include <memory>
#include <string>

class CZelDDEPlugIn;
class IZelMainProc;

class CZelDDEMgr : public IDdeTopicTarget {
public:
    static constexpr const char* kWindowName = "ZelDDE";

    CZelDDEMgr();
    ~CZelDDEMgr() override;
    CZelDDEMgr(const CZelDDEMgr&) = delete;
    CZelDDEMgr& operator=(const CZelDDEMgr&) = delete;

    // Registers the service, then makes the window and reads the configuration. Busy (another
    // process serves "ZELDDE") makes nothing; Failed makes the window without a service.
    dde::CDdeServer::Outcome Create();
    // Frees the configuration, stops the service and destroys the window.
    bool DestroyWindow();
    zel::HWND GetSafeHwnd() const { return m_window ? m_window->GetHwnd() : 0; }

    void OnTopicStart(const std::string& topic) override;
    void OnTopicStop(const std::string& topic) override;

    CZelDDEState& GetState() { return m_state; }
    dde::CDdeServer& GetServer() { return m_server; }

    IZelMainProc* m_pMainProc = nullptr;
    CZelDDEPlugIn* m_pPlugIn = nullptr;

private:
    bool OnInitDialog();
    int64_t WindowProc(const CMsg& msg);

    CZelDDEState m_state;
    CDDECallback m_callback{m_state, *this};
    // After the tables and the handler: its unregistration reports to them.
    dde::CDdeServer m_server{m_callback};
    std::unique_ptr<CMsgWindow> m_window;
};

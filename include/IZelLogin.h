#pragma once
// The login window module "PelionLogin": the window in which the user gives id, password and
// options. The communications process loads it by name, drives it through this interface and
// hears the user's decisions as UM_LOGIN_RESULT posted to the parent window. Made by
// CreateZelLogin, given back through DestroyZelLogin (after Close).

#include "ConnSettings.h"
#include "IZelBase.h"
#include "ZelMsg.h"

#include <cstdint>
#include <string>

// Posted to the parent: wParam 1 Login pressed, 2 given up, 3 connection settings closed.
constexpr uint32_t UM_LOGIN_RESULT = 2028;

class IZelLogin : public IZelBase {
public:
    // Creates the window with the parent's window id as owner; nonzero on success.
    virtual int Create(zel::HWND parent) = 0;
    // 0 hides, 5 shows.
    virtual int ShowWindow(int command) = 0;
    virtual void Close() = 0;
    virtual int DoModal() = 0;
    // Creates the window, or focuses it when it exists; 1 on success.
    virtual int CreateModeless(zel::HWND parent) = 0;
    virtual void SetLoginState(int state) = 0;
    // "46940" empties the password box; any other text becomes the status line.
    virtual void ShowMessage(std::string text) = 0;
    virtual void SetLoginInfo(ConnSettings settings) = 0;
    // The window's own copy, valid until DestroyZelLogin.
    virtual ConnSettings* GetLoginInfo() = 0;
    virtual void SetAutoLogin() = 0;
    virtual void EnableControls(int enable) = 0;
    virtual zel::HWND GetHwnd() = 0;
};

extern "C" {
IZelLogin* CreateZelLogin();
void DestroyZelLogin(IZelLogin* login);
}

#pragma once
// The certificate library "ZelCA": signs requests with the user's certificate. Loaded by name
// from Bin by the form main frame (CreateZelCA / DestroyZelCA); the frame initialises each new
// object once. The signing operations join in their slots when the library is built.

#include "IZelBase.h"
#include "ZelMsg.h"

class IZelMainFrame;
struct ZelUserInfo;

class IZelCA : public IZelBase {
public:
    // The main window (owner of the library's boxes), the frame and the logged-in user.
    virtual void Init(zel::HWND parent, IZelMainFrame* frame, ZelUserInfo* userInfo) = 0;
};

extern "C" {
IZelCA* CreateZelCA();
void DestroyZelCA(IZelCA* ca);
}

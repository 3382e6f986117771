#pragma once
// A neutral stand-in for the form main frame: every operation gives nothing, so a test
// overrides only what it looks at.

#include "IZelMainFrame.h"

class CMainFrameDouble : public IZelMainFrame {
public:
    IZelMainProc* GetMainProc() override { return nullptr; }
    IZelMenu* GetMainMenu() override { return nullptr; }
    IZelToolBar* GetToolBar(int) override { return nullptr; }
    void OpenMainView(IZelMainView*, IZelMenu*, const std::string&) override {}
    IZelMainView* GetMainView() override { return nullptr; }
    ZelUserInfo* GetZelUserInfo() override { return nullptr; }
    IZelDialog* CreateSetDialog(const std::string&) override { return nullptr; }
    void DestroySetDialog(const std::string&, IZelDialog*) override {}
    IZelDialog* CreateRunDialog(const std::string&) override { return nullptr; }
    void DestroyRunDialog(const std::string&, IZelDialog*) override {}
    IZelTabGrp* GetUserTabGrp() override { return nullptr; }
    IZelCmpr* GetZelCmpr() override { return nullptr; }
};

/*
 * Implements IZelChildProc with inline bodies that either do nothing, return 0 or null, or read
 * and write a plain public field. Values go in through a setter or straight into the field and
 * come back unchanged from the matching getter, with no range check and no effect on the other
 * fields. No call depends on an earlier one.
 */
#pragma once
// A neutral stand-in for a screen frame's services: every operation gives nothing, so a test
// overrides only what it looks at. The setters of the numbers and flags keep their values.

#include "IZelChildProc.h"

class CChildProcDouble : public IZelChildProc {
public:
    // The class has no setter for this one: a test assigns hwnd itself, and until then callers get
    // 0.
    zel::HWND GetHwnd() override { return hwnd; }
    int ReplaceForm(ZelActTabItem*) override { return 0; }
    void ReloadActTabColor() override {}
    // Detaching, moving and returning leave vscreen as it was, so a test that must notice these
    // calls overrides them.
    void DetachToDesktop() override {}
    void MoveToDesktopScreen() override {}
    void ReturnToMain() override {}
    void SetVScreenNum(int screen) override { vscreen = screen; }
    int GetVScreenNum() override { return vscreen; }
    void SetDetachDisabled(int disabled) override { detachDisabled = disabled; }
    int IsDetachDisabled() override { return detachDisabled; }
    void SetDeskTopInfo(IZelChildProc*) override {}
    // Stays null even after SetChildView, which drops its pointer; code that dereferences the view
    // needs an override.
    IZelChildView* GetChildView() override { return nullptr; }
    void SetChildView(IZelChildView*) override {}
    void SetMainProc(IZelMainProc*) override {}
    void SetMenuNode(ZelMenu*) override {}
    void SetNormalRect(const CRect&) override {}
    void SetReplaceMgr(IZelReplaceMgr*) override {}
    // Both arguments are dropped, so GetOpenType still gives what SetOpenType or the field last
    // set.
    void SetOpenParam(int, int) override {}
    void SetOpenType(int type) override { openType = type; }
    int GetOpenType() override { return openType; }
    int IsTestRunModeMain() override { return testRunMain; }
    void SetTestRunModeMain(int on) override { testRunMain = on; }
    void SelectActTab(ZelMenu*) override {}
    IZelChildView* CreateChildView() override { return nullptr; }
    int UseActTab() override { return 0; }
    int HasActTabBar() override { return 0; }
    IZelForm* GetForm() override { return nullptr; }
    void SetExtraFlag(int) override {}
    // The tag lives in zoomStep: after SetScreenTag(3), both this getter and the field give 3.
    int GetScreenTag() override { return zoomStep; }
    void SetScreenTag(int step) override { zoomStep = step; }
    void RunGlobalMessage(const std::string&, const std::string&) override {}
    int GetLayoutFlag() override { return layoutFlag; }
    void SetLayoutFlag(int flag) override { layoutFlag = flag; }

    // Public so that a test can preset a state or check what was set without going through the
    // interface.
    zel::HWND hwnd = 0;
    int vscreen = 0;
    int detachDisabled = 0;
    int openType = 0;
    int testRunMain = 0;
    int zoomStep = 0;
    int layoutFlag = 0;
};

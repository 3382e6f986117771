#pragma once
// The view that hosts one form inside a screen frame (MDI or desktop), as the frames and the
// main program reach it. Operations in their designed slot order. Texts are engine text (Big5).

#include "IZelBase.h"
#include "ZelMsg.h"

#include <cstdint>
#include <string>

class IZelChildProc;
class IZelForm;
struct ZelMenu;

class IZelChildView : public IZelBase {
public:
    virtual IZelForm* GetForm() = 0;
    // target is "<class>.<message>".
    virtual int RunGlobalMessage(const std::string& target, const std::string& value) = 0;
    // 0 when the view has no window.
    virtual int64_t SendMessage(uint32_t message, uint64_t wParam, int64_t lParam) = 0;
    // Gives the node to the form and sets the form's file from it; the form's answer.
    virtual int SetMenuNode(ZelMenu* node) = 0;
    // Creates the view's window inside the owner's frame: 1 on success.
    virtual int Create(IZelChildProc* owner) = 0;
    virtual int OnCmdMsg(unsigned id, int code, void* extra, void* handlerInfo) = 0;
    // Moves the view's window under another frame (0: none).
    virtual void SetParentWnd(zel::HWND parent) = 0;
    virtual void RedrawForm() = 0;
    virtual zel::HWND GetHwnd() = 0;
    virtual void SetFocus() = 0;
    virtual void SetFileName(const std::string& name) = 0;
    virtual void ShowWindow(int showCmd) = 0;
    virtual void SetChildProc(IZelChildProc* owner) = 0;
    // Selects the owner's tab-group tab of this view's screen.
    virtual void SyncActTab() = 0;
    virtual void SetOwnerProc(IZelChildProc* owner) = 0;
    // Extra height under desktop composition.
    virtual void SetDeferredValue(int compensation) = 0;
    virtual void ClearDeferredValue() = 0;
    virtual void SetOption(uint8_t fitOnce) = 0;
    // The height of the owner's tab-group bar: the view's top edge in the frame.
    virtual void SetActTabIndex(int top) = 0;
};

#pragma once
// A screen moved out of the main window: a top-level frame that takes over the view of its MDI
// screen frame (which hides meanwhile) and gives it back when the screen returns or closes.

#include "IZelChildProc.h"
#include "ZelUI/screens/ZelScreenFrame.h"
#include "ZelUI/ZelUIWrappers.h"

#include <QWidget>

#include <memory>

class CChildView;
class CVScreenMgr;
class IMainTabServices;
class IZelActTab;
class IZelMainFrame;
class ZelUIActTabBar;

class CZelDeskTopChild : public QWidget, public CZelScreenFrame, public IZelChildProc {
    Q_OBJECT
public:
    explicit CZelDeskTopChild(IZelMainProc* mainProc);
    ~CZelDeskTopChild() override;

    // Creates the frame around the handed-over view, or a view of its own when none was handed
    // over. False when the view's window or the tab-group bar cannot be made.
    bool Create();
    // Moves and sizes the frame by its outer rectangle (decoration included).
    void PlaceOuter(const QRect& outer);

    // IZelChildProc
    zel::HWND GetHwnd() override { return GetFrameHwnd(); }
    int ReplaceForm(ZelActTabItem* item) override;
    void ReloadActTabColor() override;
    void DetachToDesktop() override {}
    void MoveToDesktopScreen() override {}
    void ReturnToMain() override;
    void SetVScreenNum(int screen) override { m_nVScreenNum = screen; }
    int GetVScreenNum() override { return m_nVScreenNum; }
    void SetDetachDisabled(int) override {}
    int IsDetachDisabled() override { return 0; }
    void SetDeskTopInfo(IZelChildProc* origin) override { m_pOrigin = origin; }
    IZelChildView* GetChildView() override { return m_pChildView; }
    void SetChildView(IZelChildView* view) override { m_pChildView = view; }
    void SetMainProc(IZelMainProc* mainProc) override { m_pMainProc = mainProc; }
    void SetMenuNode(ZelMenu* node) override { m_pMenuNode = node; }
    void SetNormalRect(const CRect& rect) override { m_rcNormal = rect; }
    void SetReplaceMgr(IZelReplaceMgr* manager) override { m_pReplaceMgr = manager; }
    void SetOpenParam(int, int) override {}
    void SetOpenType(int type) override { m_nOpenType = type; }
    int GetOpenType() override { return m_nOpenType; }
    int IsTestRunModeMain() override { return m_bTestRunMain; }
    void SetTestRunModeMain(int on) override { m_bTestRunMain = on; }
    void SelectActTab(ZelMenu* node) override;
    IZelChildView* CreateChildView() override;
    int UseActTab() override { return m_pActTabBar ? 1 : 0; }
    int HasActTabBar() override { return m_pActTabBar ? 1 : 0; }
    IZelForm* GetForm() override;
    void SetExtraFlag(int flag) override {
        m_nExtraFlag = flag;
        m_caption.SetRunReplaceMode(flag);
    }
    int GetScreenTag() override { return m_nZoomStep; }
    void SetScreenTag(int step) override { m_nZoomStep = step; }
    void RunGlobalMessage(const std::string& target, const std::string& value) override;
    int GetLayoutFlag() override { return m_bPinned; }
    void SetLayoutFlag(int flag) override {
        m_bPinned = flag;
        m_caption.SetPinBtnPress(flag);
    }

    IZelChildProc* GetChildProc() override { return this; }
    int IsFullScreen() const { return m_bFullScreen; }
    ZelUIActTabBar* GetActTabBar() const { return m_pActTabBar.get(); }
    ZelUIChildCaption& GetCaption() { return m_caption; }

protected:
    int64_t WindowProc(const CMsg& msg) override;
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    enum class GiveBack { ByReturn, ByClose };
    void GiveScreenBack(GiveBack how);
    // Closes the window without the screen's own close (the screen stays with its MDI frame).
    void CloseQuietly();
    void ToggleFullScreen();
    IZelMainFrame* MainFrame() const;
    IMainTabServices* Tabs() const;

    int m_nOpenType = 0;
    IZelReplaceMgr* m_pReplaceMgr = nullptr;
    int m_bReplaced = 0;
    IZelChildProc* m_pOrigin = nullptr;
    IZelActTab* m_pActTab = nullptr;
    std::unique_ptr<ZelUIActTabBar> m_pActTabBar;
    IZelMainProc* m_pMainProc = nullptr;
    CVScreenMgr* m_pVScreenMgr = nullptr;
    CRect m_rcNormal;
    int m_nVScreenNum = -1;
    std::unique_ptr<CChildView> m_pOwnView; // a view this frame made itself
    int m_bFullScreen = 0;
    QRect m_rcSaved;
    int m_bUseActTab = 1;
    int m_bTestRunMain = 1;
    int m_nExtraFlag = 0;
    bool m_bQuietClose = false;
    // The strip at the top of the client area with the screen's buttons; detach reads "attach".
    ZelUIChildCaption m_caption;
};

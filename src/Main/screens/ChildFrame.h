#pragma once
// A screen inside the main window: an MDI child frame holding one view (one form), with the
// screen's tab-group bar when it has one. It can hand its view to a desktop frame and hides
// until the desktop frame gives the view back.

#include "IZelChildProc.h"
#include "ScreenMessages.h"
#include "ZelUI/screens/ZelScreenFrame.h"
#include "ZelUI/ZelUIWrappers.h"

#include <QMdiSubWindow>
#include <QPointer>

#include <memory>
#include <string>

class CChildView;
class CVScreenMgr;
class CZelDeskTopChild;
class IMainTabServices;
class IZelActTab;
class IZelMainFrame;
class QMdiArea;
class ZelUIActTabBar;

class CChildFrame : public QMdiSubWindow, public CZelScreenFrame, public IZelChildProc {
    Q_OBJECT
public:
    // The view (and with it the form) is made at once through the main window's form main frame.
    explicit CChildFrame(IZelMainProc* mainProc);
    ~CChildFrame() override;
    // The screen frame of a frame window id; null for another window.
    static CChildFrame* FromHwnd(zel::HWND window);

    // Creates the frame in the MDI area: the view opens its form. False when the view's window
    // cannot be created or the tab-group bar cannot be made; the frame then deletes itself.
    bool LoadFrame(QMdiArea* area);

    // IZelChildProc
    zel::HWND GetHwnd() override { return GetFrameHwnd(); }
    int ReplaceForm(ZelActTabItem* item) override;
    void ReloadActTabColor() override;
    void DetachToDesktop() override;
    void MoveToDesktopScreen() override;
    void ReturnToMain() override {}
    void SetVScreenNum(int screen) override { m_nVScreenNum = screen; }
    int GetVScreenNum() override { return m_nVScreenNum; }
    void SetDetachDisabled(int disabled) override { m_bDetachDisabled = disabled; }
    int IsDetachDisabled() override { return m_bDetachDisabled; }
    void SetDeskTopInfo(IZelChildProc*) override {}
    IZelChildView* GetChildView() override { return m_pChildView; }
    void SetChildView(IZelChildView* view) override;
    void SetMainProc(IZelMainProc* mainProc) override { m_pMainProc = mainProc; }
    void SetMenuNode(ZelMenu* node) override { m_pMenuNode = node; }
    void SetNormalRect(const CRect&) override {}
    void SetReplaceMgr(IZelReplaceMgr* manager) override { m_pReplaceMgr = manager; }
    void SetOpenParam(int width, int height) override;
    void SetOpenType(int type) override { m_nOpenType = type; }
    int GetOpenType() override { return m_nOpenType; }
    int IsTestRunModeMain() override { return m_bTestRunMain; }
    void SetTestRunModeMain(int on) override;
    void SelectActTab(ZelMenu* node) override;
    IZelChildView* CreateChildView() override;
    int UseActTab() override { return m_bUseActTab; }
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
    ZelUIChildCaption& GetCaption() { return m_caption; }

    IZelChildProc* GetChildProc() override { return this; }
    void RedrawForm();

    // The frame's own desktop frame while the screen is on the desktop.
    CZelDeskTopChild* GetDeskTopFrame() const { return m_pDeskTop.data(); }
    int IsFullSize() const { return m_bFullSize; }
    const CRect& GetFormRect() const { return m_rcForm; }
    int GetFormWidth() const { return m_nFormWidth; }
    int GetFormHeight() const { return m_nFormHeight; }
    ZelUIActTabBar* GetActTabBar() const { return m_pActTabBar.get(); }

protected:
    int64_t WindowProc(const CMsg& msg) override;
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The frame becomes the active screen: its view takes the focus and its tab is selected.
    void OnActivate();
    CChildView* NewView();
    void ReadFormRect();
    void ApplyZoom();
    void FullSize(int on);
    // The desktop frame that takes the view; null when its window cannot be made.
    CZelDeskTopChild* HandToDesktop(bool setLayout);
    IMainTabServices* Tabs() const;
    IZelMainFrame* MainFrame() const;

    IZelActTab* m_pActTab = nullptr;
    int m_bUseActTab = 1;
    int m_nOpenType = 0;
    int m_bTestRunMain = 0;
    int m_nVScreenNum = 0;
    int m_bDetachDisabled = 0;
    CVScreenMgr* m_pVScreenMgr = nullptr;
    IZelReplaceMgr* m_pReplaceMgr = nullptr;
    int m_nFormWidth = 0;
    int m_nFormHeight = 0;
    CRect m_rcForm;
    IZelMainProc* m_pMainProc = nullptr;
    std::unique_ptr<CChildView> m_pView;
    std::unique_ptr<ZelUIActTabBar> m_pActTabBar;
    int m_nExtraFlag = 0;
    ZelWindowPlacement m_savedPlacement;
    int m_bFullSize = 0;
    QWidget* m_pClient = nullptr;
    QPointer<CZelDeskTopChild> m_pDeskTop;
    ZelUIChildCaption m_caption;
};

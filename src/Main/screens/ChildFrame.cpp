#include "ChildFrame.h"

#include "ChildView.h"
#include "DeskTopChild.h"
#include "IZelControl.h"
#include "IZelForm.h"
#include "IZelMainFrame.h"
#include "IZelMenu.h"
#include "IZelReplaceMgr.h"
#include "../window/MainTabServices.h"
#include "ScreenKeys.h"
#include "ScreenRelease.h"
#include "ScreenTabGroup.h"
#include "ZelActTabItem.h"
#include "ZelCommon/UtilLib.h"
#include "ZelUI/ZelUIWrappers.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QMdiArea>
#include <QScreen>

#include <strings.h>

namespace {
constexpr int kDeskTopExtraWidth = 8;
constexpr int kDeskTopExtraHeightWithBar = 48;
constexpr int kDeskTopExtraHeight = 27;

QRect ToQRect(const CRect& r) {
    return {r.left, r.top, r.Width(), r.Height()};
}
} // namespace

CChildFrame::CChildFrame(IZelMainProc* mainProc) : CZelScreenFrame(this), m_pMainProc(mainProc) {
    setAttribute(Qt::WA_DeleteOnClose);
    m_pClient = new QWidget;
    setWidget(m_pClient);
    m_pClient->installEventFilter(this);
    connect(this, &QMdiSubWindow::aboutToActivate, this, &CChildFrame::OnActivate);
    if (IZelMainFrame* frame = MainFrame()) m_pActTab = frame->CreateZelActTab();
    m_pView.reset(NewView());
    m_pChildView = m_pView.get();
}

CChildFrame* CChildFrame::FromHwnd(zel::HWND window) {
    CZelScreenFrame* screen = CZelScreenFrame::FromHwnd(window);
    return screen ? dynamic_cast<CChildFrame*>(screen->GetFrameWidget()) : nullptr;
}

CChildFrame::~CChildFrame() {
    if (m_pVScreenMgr) {
        const int screen = m_pVScreenMgr->FindScreenOfVFormItem(GetHwnd());
        if (IMainTabServices* tabs = Tabs()) tabs->DeleteActTab(GetHwnd(), screen);
        m_pVScreenMgr->Detach(GetHwnd(), screen);
        m_pVScreenMgr->DelVFormOrder(GetHwnd());
    }
    // A desktop frame still holding the view goes first: the view is this frame's.
    delete m_pDeskTop.data();
    m_pView.reset();
    m_pActTabBar.reset();
    if (m_pActTab)
        if (IZelMainFrame* frame = MainFrame()) frame->DestroyZelActTab(m_pActTab);
}

IZelMainFrame* CChildFrame::MainFrame() const {
    return m_pMainProc ? m_pMainProc->GetMainFrame() : nullptr;
}

IMainTabServices* CChildFrame::Tabs() const {
    return dynamic_cast<IMainTabServices*>(m_pMainProc);
}

CChildView* CChildFrame::NewView() {
    return new CChildView(m_pMainProc);
}

bool CChildFrame::LoadFrame(QMdiArea* area) {
    if (m_pView && !m_bTestRunMain) m_pView->SetMenuNode(m_pMenuNode);
    area->addSubWindow(this);
    show();
    m_savedPlacement = GetPlacement();
    bool ok = true;
    if (!m_bTestRunMain) {
        m_bUseActTab = ScreenUsesTabBar(m_pMenuNode, m_nOpenType, m_bUseActTab) ? 1 : 0;
        if (m_bUseActTab) {
            const TabBarBuild built = BuildTabGroupBar(MainFrame(), m_pActTab, m_pMenuNode, m_nOpenType,
                                                       m_pClient, this, m_pActTabBar);
            ok = built != TabBarBuild::Failed;
        }
    }
    ok = ok && m_pView && m_pView->Create(this);
    if (!ok) {
        area->removeSubWindow(this);
        deleteLater();
        return false;
    }
    ReloadActTabColor();
    ReadFormRect();
    GetForm()->AsIZelControl()->FontOffsetChange(m_nZoomStep * 2);
    SetScreenTag(m_nZoomStep);
    if (m_pReplaceMgr) m_pReplaceMgr->RegChild(GetHwnd(), this);
    m_caption.Install(this, "", 1, GetFrameHwnd());
    const uint8_t pinned = static_cast<uint8_t>(m_bPinned);
    m_caption.SetParam(5, &pinned);
    if (m_bDetachDisabled) m_caption.SetParam(0, nullptr);
    IZelMainFrame* mainFrame = MainFrame();
    IZelMainProc* mainProc = mainFrame ? mainFrame->GetMainProc() : nullptr;
    m_pVScreenMgr = mainProc ? mainProc->GetVScreenMgr() : nullptr;
    return true;
}

void CChildFrame::ReadFormRect() {
    IZelForm* form = GetForm();
    if (!form) return;
    m_rcForm = form->AsIZelControl()->getRect("RECT");
    m_nFormWidth = m_rcForm.Width();
    m_nFormHeight = m_rcForm.Height();
}

void CChildFrame::ApplyZoom() {
    if (IZelForm* form = GetForm()) form->AsIZelControl()->FontOffsetChange(m_nZoomStep * 2);
    ReadFormRect();
}

IZelForm* CChildFrame::GetForm() {
    return m_pChildView ? m_pChildView->GetForm() : nullptr;
}

void CChildFrame::SetChildView(IZelChildView* view) {
    m_pChildView = view;
    if (view != m_pView.get()) m_pView.reset(dynamic_cast<CChildView*>(view));
}

void CChildFrame::SetOpenParam(int width, int height) {
    m_nFormWidth = width;
    m_nFormHeight = height;
}

void CChildFrame::SetTestRunModeMain(int on) {
    m_bTestRunMain = on;
    if (IZelForm* form = GetForm()) form->SetTestRunModeMain(on);
}

void CChildFrame::RunGlobalMessage(const std::string& target, const std::string& value) {
    if (m_pChildView) m_pChildView->RunGlobalMessage(target, value);
}

void CChildFrame::RedrawForm() {
    if (m_pChildView) m_pChildView->RedrawForm();
}

void CChildFrame::ReloadActTabColor() {
    ReloadTabBarColors(m_pActTabBar.get());
}

void CChildFrame::SelectActTab(ZelMenu* node) {
    if (!m_pActTabBar || !m_pActTab) return;
    ZelActTabItem item{0, node, {}};
    m_pActTab->SelectTabItem(&item, -1);
    if (m_pChildView) m_pChildView->SetActTabIndex(CZelActTabBar::kBarHeight);
}

IZelChildView* CChildFrame::CreateChildView() {
    m_pView.reset();
    m_pView.reset(NewView());
    m_pChildView = m_pView.get();
    m_pView->SetMenuNode(m_pMenuNode);
    if (!m_pView->Create(this)) return nullptr;
    GetForm()->RunOnLoad();
    return m_pChildView;
}

int CChildFrame::ReplaceForm(ZelActTabItem* item) {
    if (!item) return 0;
    ZelMenu* node = item->m_pMenu;
    if (m_pView && node) {
        m_pView.reset();
        m_pView.reset(NewView());
        m_pChildView = m_pView.get();
        m_pView->SetMenuNode(node);
        if (m_pActTabBar) m_pView->SetActTabIndex(CZelActTabBar::kBarHeight);
        m_pMenuNode = node;
        if (!m_pView->Create(this)) return 0;
        ReadFormRect();
        m_pView->ShowWindow(zel::SW_SHOW);
        if (IMainTabServices* tabs = Tabs()) tabs->ChangeActTab(GetHwnd(), node);
        if (m_pVScreenMgr) m_pVScreenMgr->SetTrCode(GetHwnd(), node->m_strTRCode);
        GetForm()->SetFormWindow(m_pView.get());
        GetForm()->RunOnLoad();
    }
    if (IZelForm* form = GetForm()) form->AsIZelControl()->FontOffsetChange(m_nZoomStep * 2);
    return 1;
}

CZelDeskTopChild* CChildFrame::HandToDesktop(bool setLayout) {
    auto* desk = new CZelDeskTopChild(m_pMainProc);
    desk->SetDeskTopInfo(this);
    desk->SetChildView(m_pChildView);
    desk->SetMenuNode(m_pMenuNode);
    desk->SetNormalRect(GetPlacement().rcNormalPosition);
    desk->SetReplaceMgr(m_pReplaceMgr);
    desk->SetVScreenNum(m_nVScreenNum);
    desk->SetOpenType(m_nOpenType);
    desk->SetTestRunModeMain(m_bTestRunMain);
    desk->SetScreenTag(m_nZoomStep);
    if (setLayout) desk->SetLayoutFlag(m_bPinned);
    if (!desk->Create()) {
        delete desk;
        return nullptr;
    }
    m_pDeskTop = desk;
    SetDetachDisabled(1);
    desk->setWindowTitle(windowTitle());
    desk->SetExtraFlag(m_pReplaceMgr && m_pReplaceMgr->IsRunReplace() != 0);
    m_pChildView->SetParentWnd(desk->GetHwnd());
    return desk;
}

void CChildFrame::DetachToDesktop() {
    if (m_bDetachDisabled) return;
    const int screen = m_nVScreenNum;
    const QRect outer = geometry();
    const bool maximized = isMaximized();
    CZelDeskTopChild* desk = HandToDesktop(true);
    if (!desk) return;
    // A maximised frame hides only while it carries the title its view gave it.
    bool hide = true;
    if (maximized && m_pMenuNode) {
        std::string title = windowTitle().toStdString();
        title = title.substr(0, title.find(':'));
        const std::string expected = "[" + m_pMenuNode->m_strTRCode + "]" + m_pMenuNode->m_strName + " ";
        hide = strcasecmp(CUtilLib::UTF8toANSI(title).c_str(), expected.c_str()) == 0;
    }
    if (hide) ActivateFrame(zel::SW_HIDE);
    const QPoint topLeft = parentWidget() ? parentWidget()->mapToGlobal(outer.topLeft()) : outer.topLeft();
    desk->show(); // its decoration is known once it is shown
    desk->PlaceOuter(QRect(
        topLeft, QSize(m_nFormWidth + kDeskTopExtraWidth,
                       m_nFormHeight + (m_pActTabBar ? kDeskTopExtraHeightWithBar : kDeskTopExtraHeight))));
    if (IMainTabServices* tabs = Tabs()) tabs->DeleteActTab(GetHwnd(), screen);
    if (m_pVScreenMgr) {
        m_pVScreenMgr->Detach(GetHwnd(), screen);
        m_pVScreenMgr->MoveDeskTopScreen(desk->GetHwnd(), m_pMenuNode ? m_pMenuNode->m_strTRCode : "", 4);
    }
}

void CChildFrame::MoveToDesktopScreen() {
    if (m_bDetachDisabled) return;
    const int screen = m_nVScreenNum;
    CZelDeskTopChild* desk = HandToDesktop(false);
    if (!desk) return;
    ActivateFrame(zel::SW_HIDE);
    desk->show();
    QWidget* mainWindow = window();
    if (m_pReplaceMgr && mainWindow) {
        CPoint next = m_pReplaceMgr->GetNextPos();
        const QRect main = mainWindow->frameGeometry();
        desk->PlaceOuter(QRect(next.x + main.left(), next.y + main.bottom() + 1,
                               m_nFormWidth + kDeskTopExtraWidth,
                               m_nFormHeight + kDeskTopExtraHeightWithBar));
        const QRect own = geometry();
        m_pReplaceMgr->SetNextPos({own.left(), own.top(), own.right() + 1, own.bottom() + 1}, next);
    }
    if (IMainTabServices* tabs = Tabs()) tabs->DeleteActTab(GetHwnd(), screen);
}

void CChildFrame::FullSize(int on) {
    m_bFullSize = on;
    if (!on) {
        setGeometry(ToQRect(m_savedPlacement.rcNormalPosition));
        return;
    }
    m_savedPlacement = GetPlacement();
    QMdiArea* area = mdiArea();
    if (!area) return;
    // The area's client part, within this frame's monitor less 2 pixels at the right and bottom.
    QRect work = area->viewport()->rect();
    if (QScreen* monitor = screen()) {
        QRect shown = monitor->geometry().adjusted(0, 0, -2, -2);
        shown.moveTopLeft(area->viewport()->mapFromGlobal(shown.topLeft()));
        work = work.intersected(shown);
    }
    setGeometry(work);
}

int64_t CChildFrame::WindowProc(const CMsg& msg) {
    switch (msg.message) {
    case zel::WM_CLOSE:
        close();
        return 0;
    case UM_SET_LAYOUT_FLAG:
        SetLayoutFlag(static_cast<int>(msg.lParam));
        return 0;
    case UM_ZOOM_RESET:
        m_nZoomStep = 0;
        ApplyZoom();
        return 0;
    case UM_FULL_SCREEN:
        FullSize(static_cast<int>(msg.lParam));
        return 0;
    case UM_ZOOM_OUT:
    case UM_ZOOM_IN:
        if (StepScreenZoom(m_nZoomStep, msg.message == UM_ZOOM_IN ? 1 : -1)) ApplyZoom();
        return 0;
    case UM_DETACH_SCREEN:
        if (msg.lParam != kDetachReturn) DetachToDesktop();
        return 0;
    default:
        return CZelScreenFrame::WindowProc(msg);
    }
}

bool CChildFrame::event(QEvent* event) {
    // Only the deletion looks at the view: other events reach the frame while it is torn down.
    if (event->type() == QEvent::DeferredDelete && screens::PutOffDeletionUnderScriptCall(*this, GetForm()))
        return true;
    return QMdiSubWindow::event(event);
}

void CChildFrame::closeEvent(QCloseEvent* event) {
    if (m_pReplaceMgr) m_pReplaceMgr->UnRegChild(GetHwnd());
    if (m_bPinned && m_pVScreenMgr) m_pVScreenMgr->SaveVFormInfos(GetHwnd(), "-1");
    QMdiSubWindow::closeEvent(event);
}

void CChildFrame::keyPressEvent(QKeyEvent* event) {
    if (FilterScreenKey(this, event)) return;
    QMdiSubWindow::keyPressEvent(event);
}

void CChildFrame::mousePressEvent(QMouseEvent* event) {
    // A press on the frame's own parts (its title bar, its border) brings it to the front, also
    // when it is the active screen already and another screen was raised over it.
    if (event->button() == Qt::LeftButton) ActivateFrame(zel::SW_SHOW);
    QMdiSubWindow::mousePressEvent(event);
}

void CChildFrame::OnActivate() {
    if (m_bDetachDisabled) return;
    if (m_pChildView) m_pChildView->SetFocus();
    if (IMainTabServices* tabs = Tabs()) tabs->SelectActTab(GetHwnd());
}

bool CChildFrame::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_pClient && event->type() == QEvent::Resize)
        LayoutScreenClient(m_pClient, m_pView.get(), m_pActTabBar.get());
    return QMdiSubWindow::eventFilter(watched, event);
}

#include "DeskTopChild.h"

#include "ChildView.h"
#include "IZelControl.h"
#include "IZelForm.h"
#include "IZelMainFrame.h"
#include "IZelMenu.h"
#include "IZelReplaceMgr.h"
#include "../window/MainTabServices.h"
#include "ScreenKeys.h"
#include "ScreenMessages.h"
#include "ScreenRelease.h"
#include "ScreenTabGroup.h"
#include "ZelActTabItem.h"
#include "ZelUI/ZelUIWrappers.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>

namespace {
constexpr int kReturnExtraWidth = 8;
constexpr int kReturnExtraHeight = 48;
constexpr int kDeskTopList = 4;

QWidget* AsWidget(IZelChildView* view) {
    return dynamic_cast<QWidget*>(view);
}
} // namespace

CZelDeskTopChild::CZelDeskTopChild(IZelMainProc* mainProc)
    : QWidget(nullptr, Qt::Window | Qt::WindowStaysOnTopHint), CZelScreenFrame(this), m_pMainProc(mainProc) {
    setAttribute(Qt::WA_DeleteOnClose);
}

CZelDeskTopChild::~CZelDeskTopChild() {
    // A handed-over view belongs to the MDI frame: keep it out of this window's teardown.
    if (!m_pOwnView)
        if (QWidget* view = AsWidget(m_pChildView); view && view->parentWidget() == this) {
            view->hide();
            view->setParent(nullptr);
        }
    m_pOwnView.reset();
    m_pActTabBar.reset();
    if (m_pActTab)
        if (IZelMainFrame* frame = MainFrame()) frame->DestroyZelActTab(m_pActTab);
}

IZelMainFrame* CZelDeskTopChild::MainFrame() const {
    return m_pMainProc ? m_pMainProc->GetMainFrame() : nullptr;
}

IMainTabServices* CZelDeskTopChild::Tabs() const {
    return dynamic_cast<IMainTabServices*>(m_pMainProc);
}

bool CZelDeskTopChild::Create() {
    if (m_pChildView) m_pChildView->SetDeferredValue(0); // no desktop composition: no glass band
    m_pVScreenMgr = m_pMainProc ? m_pMainProc->GetVScreenMgr() : nullptr;
    if (m_pChildView) m_pChildView->SetChildProc(this);
    if (IZelMainFrame* frame = MainFrame()) {
        m_pActTab = frame->CreateZelActTab();
        if (m_pActTab && !m_bTestRunMain) {
            m_bUseActTab = ScreenUsesTabBar(m_pMenuNode, m_nOpenType, m_bUseActTab) ? 1 : 0;
            if (m_bUseActTab && BuildTabGroupBar(frame, m_pActTab, m_pMenuNode, m_nOpenType, this, this,
                                                 m_pActTabBar) == TabBarBuild::Failed)
                return false;
        }
    }
    if (!m_pChildView) {
        m_pOwnView = std::make_unique<CChildView>(m_pMainProc);
        m_pChildView = m_pOwnView.get();
        m_pOwnView->SetMenuNode(m_pMenuNode);
        if (!m_pOwnView->Create(this)) return false;
        GetForm()->RunOnLoad();
    } else {
        m_pChildView->SyncActTab();
    }
    ReloadActTabColor();
    if (m_pReplaceMgr) m_pReplaceMgr->RegDtChild(GetHwnd(), this);
    m_caption.Install(this, "", 1, GetHwnd());
    const uint8_t onDesktop = static_cast<uint8_t>(kDetachReturn);
    m_caption.SetParam(2, &onDesktop);
    m_caption.SetPinBtnPress(m_bPinned);
    m_caption.SetRunReplaceMode(m_nExtraFlag);
    LayoutScreenClient(this, AsWidget(m_pChildView), m_pActTabBar.get(), CChildCaption::kStripHeight);
    return true;
}

void CZelDeskTopChild::PlaceOuter(const QRect& outer) {
    const QRect frame = frameGeometry();
    const int extraWidth = frame.width() - width();
    const int extraHeight = frame.height() - height();
    move(outer.topLeft());
    resize(outer.width() - extraWidth, outer.height() - extraHeight);
}

IZelForm* CZelDeskTopChild::GetForm() {
    return m_pChildView ? m_pChildView->GetForm() : nullptr;
}

void CZelDeskTopChild::RunGlobalMessage(const std::string& target, const std::string& value) {
    if (m_pChildView) m_pChildView->RunGlobalMessage(target, value);
}

void CZelDeskTopChild::ReloadActTabColor() {
    ReloadTabBarColors(m_pActTabBar.get());
}

void CZelDeskTopChild::SelectActTab(ZelMenu* node) {
    if (!m_pActTabBar || !m_pActTab) return;
    ZelActTabItem item{0, node, {}};
    m_pActTab->SelectTabItem(&item, -1);
}

IZelChildView* CZelDeskTopChild::CreateChildView() {
    auto view = std::make_unique<CChildView>(m_pMainProc);
    view->SetOption(1);
    view->SetMenuNode(m_pMenuNode);
    CChildView* made = view.get();
    // The old view goes with its owner: the MDI frame for a handed-over one, else this frame.
    if (m_pOrigin) {
        m_pOrigin->SetChildView(view.release());
    } else {
        m_pOwnView = std::move(view);
    }
    m_pChildView = made;
    if (!made->Create(this)) return nullptr;
    if (m_pActTabBar) made->SetActTabIndex(CZelActTabBar::kBarHeight);
    LayoutScreenClient(this, made, m_pActTabBar.get(), CChildCaption::kStripHeight);
    GetForm()->RunOnLoad();
    return made;
}

int CZelDeskTopChild::ReplaceForm(ZelActTabItem* item) {
    if (!item) return 0;
    item->m_hWnd = 0;
    if (!m_pChildView || !item->m_pMenu) return 0;
    m_pMenuNode = item->m_pMenu;
    if (!CreateChildView()) return 0;
    m_pChildView->ShowWindow(zel::SW_SHOW);
    if (m_pMainProc && m_pVScreenMgr) m_pVScreenMgr->SetTrCode(GetHwnd(), m_pMenuNode->m_strTRCode);
    m_bReplaced = 1;
    return 1;
}

void CZelDeskTopChild::GiveScreenBack(GiveBack how) {
    m_nZoomStep = 0;
    if (IZelForm* form = GetForm()) form->AsIZelControl()->FontOffsetChange(0);
    if (m_pChildView) m_pChildView->ClearDeferredValue();
    if (!m_pOrigin) return;
    const QRect outer = frameGeometry();
    CZelScreenFrame* origin = CZelScreenFrame::FromHwnd(m_pOrigin->GetHwnd());
    if (!origin) return;
    // The view always goes back to its MDI frame's care, replaced or not.
    m_pChildView->SetOwnerProc(m_pOrigin);
    if (m_bReplaced) {
        m_pOrigin->SetMenuNode(m_pMenuNode);
        m_pOrigin->SetOpenParam(outer.width() - kReturnExtraWidth, outer.height() - kReturnExtraHeight);
    }
    // The form is back at its unzoomed size, so the MDI frame's step is too.
    m_pOrigin->SetScreenTag(0);
    IZelChildView* view = m_pOrigin->GetChildView();
    view->SetParentWnd(m_pOrigin->GetHwnd());
    m_pOrigin->SetLayoutFlag(m_bPinned);
    CWinMsg::SendMessage(m_pOrigin->GetHwnd(), UM_SET_LAYOUT_FLAG, 0, m_bPinned);
    m_pOrigin->SelectActTab(m_pMenuNode);
    m_pOrigin->SetDetachDisabled(0);
    origin->GetFrameWidget()->setWindowTitle(windowTitle());
    if (m_pReplaceMgr) m_pOrigin->SetExtraFlag(m_pReplaceMgr->IsRunReplace() != 0);
    QWidget* frame = origin->GetFrameWidget();
    const QRect back(QPoint(m_rcNormal.left, m_rcNormal.top), outer.size());
    if (how == GiveBack::ByReturn) {
        const int current = m_pReplaceMgr ? m_pReplaceMgr->GetCurDtVScr() : m_nVScreenNum;
        const int old = m_pOrigin->GetVScreenNum();
        m_pOrigin->SetVScreenNum(m_nVScreenNum);
        if (m_pVScreenMgr) m_pVScreenMgr->setVSelectNum(current);
        if (current == m_nVScreenNum) {
            origin->ActivateFrame(zel::SW_SHOW);
            frame->setGeometry(back);
        }
        if (m_pVScreenMgr)
            m_pVScreenMgr->MoveToOtherScreenForRestore(m_pOrigin->GetHwnd(), old, m_nVScreenNum);
        if (IMainTabServices* tabs = Tabs()) {
            tabs->DeleteActTab(m_pOrigin->GetHwnd(), -1);
            tabs->AddActTab(m_pOrigin->GetHwnd(), m_nVScreenNum);
        }
    } else {
        const int current = m_pVScreenMgr ? m_pVScreenMgr->getVSelectNum() : m_nVScreenNum;
        m_pOrigin->SetVScreenNum(current);
        origin->ActivateFrame(zel::SW_SHOW);
        if (frame->isMaximized())
            origin->ActivateFrame(zel::SW_SHOWMAXIMIZED);
        else
            frame->setGeometry(back);
        if (IMainTabServices* tabs = Tabs()) tabs->AddActTab(m_pOrigin->GetHwnd(), current);
    }
}

void CZelDeskTopChild::CloseQuietly() {
    m_bQuietClose = true;
    close();
}

void CZelDeskTopChild::ReturnToMain() {
    if (m_pReplaceMgr) m_pReplaceMgr->UnRegDtChild(GetHwnd());
    GiveScreenBack(GiveBack::ByReturn);
    CloseQuietly();
}

bool CZelDeskTopChild::event(QEvent* event) {
    // A view handed over stays with the MDI frame, which puts off its own deletion.
    if (event->type() == QEvent::DeferredDelete && m_pOwnView &&
        screens::PutOffDeletionUnderScriptCall(*this, GetForm()))
        return true;
    return QWidget::event(event);
}

void CZelDeskTopChild::closeEvent(QCloseEvent* event) {
    if (!m_bQuietClose) {
        if (m_pReplaceMgr) m_pReplaceMgr->UnRegDtChild(GetHwnd());
        if (m_pVScreenMgr) {
            if (m_pOrigin) m_pVScreenMgr->Detach(m_pOrigin->GetHwnd(), m_nVScreenNum);
            m_pVScreenMgr->Detach(GetHwnd(), kDeskTopList);
        }
        GiveScreenBack(GiveBack::ByClose);
        m_bQuietClose = true;
        if (m_pOrigin) CWinMsg::SendMessage(m_pOrigin->GetHwnd(), zel::WM_CLOSE);
    }
    QWidget::closeEvent(event);
}

void CZelDeskTopChild::ToggleFullScreen() {
    if (m_bFullScreen) {
        m_bFullScreen = 0;
        setGeometry(m_rcSaved);
        show();
    } else {
        m_bFullScreen = 1;
        QScreen* primary = QGuiApplication::primaryScreen();
        if (!primary) return;
        QRect target = primary->virtualGeometry();
        // A task bar at the bottom of the primary screen stays visible.
        const QRect primaryRect = primary->geometry();
        if (primaryRect.height() >= target.top() + target.height())
            target.setHeight(target.height() -
                             (primaryRect.bottom() - primary->availableGeometry().bottom()));
        if (isMaximized()) showNormal();
        m_rcSaved = geometry();
        setGeometry(target);
        show();
    }
    if (m_pChildView) m_pChildView->SetOption(1);
}

int64_t CZelDeskTopChild::WindowProc(const CMsg& msg) {
    switch (msg.message) {
    case zel::WM_CLOSE:
        close();
        return 0;
    case UM_SET_LAYOUT_FLAG:
        m_bPinned = static_cast<int>(msg.lParam);
        if (m_pOrigin) CWinMsg::SendMessage(m_pOrigin->GetHwnd(), UM_SET_LAYOUT_FLAG, msg.wParam, msg.lParam);
        return 0;
    case UM_ZOOM_RESET:
        m_nZoomStep = 0;
        if (IZelForm* form = GetForm()) form->AsIZelControl()->FontOffsetChange(0);
        return 0;
    case UM_FULL_SCREEN:
        ToggleFullScreen();
        return 0;
    case UM_ZOOM_OUT:
    case UM_ZOOM_IN:
        if (StepScreenZoom(m_nZoomStep, msg.message == UM_ZOOM_IN ? 1 : -1))
            if (IZelForm* form = GetForm()) form->AsIZelControl()->FontOffsetChange(m_nZoomStep * 2);
        return 0;
    case UM_DETACH_SCREEN:
        if (msg.lParam == kDetachReturn) {
            if (m_pReplaceMgr) m_pReplaceMgr->UnRegDtChild(GetHwnd());
            GiveScreenBack(GiveBack::ByClose);
            CloseQuietly();
        }
        return 0;
    default:
        return CZelScreenFrame::WindowProc(msg);
    }
}

void CZelDeskTopChild::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // Maximising is refused: a desktop frame sizes to its form or goes full screen.
    if (event->type() == QEvent::WindowStateChange && (windowState() & Qt::WindowMaximized))
        setWindowState(windowState() & ~Qt::WindowMaximized);
}

void CZelDeskTopChild::keyPressEvent(QKeyEvent* event) {
    if (FilterScreenKey(this, event)) return;
    QWidget::keyPressEvent(event);
}

void CZelDeskTopChild::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    LayoutScreenClient(this, AsWidget(m_pChildView), m_pActTabBar.get(), CChildCaption::kStripHeight);
}

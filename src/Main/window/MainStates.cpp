// The main window's own states and services: the full-size state over the virtual desktop, the
// bar state while screens are on the desktop, focus keeping, bringing a screen forward, moving
// the active screen to another virtual screen, the broadcast of global messages, the colour and
// picture services, the incoming-call panels and the broker's records.
#include "Main/window/MainFrame.h"

#include "IZelDialog.h"
#include "IZelForm.h"
#include "IZelFormDlg.h"
#include "IZelMainFrame.h"
#include "IZelScript.h"
#include "Main/screens/ChildFrame.h"
#include "Main/realtime/CodeReload.h"
#include "Main/screens/DeskTopChild.h"
#include "Main/realtime/NoticeRecord.h"
#include "Main/window/WorkArea.h"
#include "RequestResult.h"
#include "ZelCommon/system/Prompt.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QMdiArea>
#include <QScreen>
#include <QToolBar>

#include <cstdio>

namespace {
constexpr const char* kPinnedValue = "DMQQ_RWBR";
} // namespace

QSize CMainFrame::BarSize(const QRect& virtualDesktop, int fullScreenWidth, bool fullSize) {
    if (fullSize) return {virtualDesktop.width(), 94};
    return {fullScreenWidth, fullScreenWidth > 1024 ? 78 : 94};
}

CChildFrame* CMainFrame::ActiveFrame() const {
    return dynamic_cast<CChildFrame*>(m_pMdiArea->activeSubWindow());
}

std::vector<CChildFrame*> CMainFrame::FramesOfCurrentVScreen() {
    CChildFrame* active = ActiveFrame();
    std::vector<CZelVFormItem> items;
    m_vscreens.getVFormArray(items, active ? active->GetHwnd() : 0, m_nCurrentVScreen);
    std::vector<CChildFrame*> frames;
    for (const CZelVFormItem& item : items)
        if (CChildFrame* frame = CChildFrame::FromHwnd(item.getFormHandle())) frames.push_back(frame);
    return frames;
}

void CMainFrame::SwitchVScreen(int screen) {
    CChildFrame* active = ActiveFrame();
    m_vscreens.OnVirtualScreen(screen, active ? active->GetHwnd() : 0);
    m_nCurrentVScreen = screen;
    ShowVScreenButton(screen);
}

void CMainFrame::ShowVScreenButton(int screen) {
    QToolBar* bar = GetToolBarWnd(2);
    if (!bar) return;
    int n = 0;
    for (QAction* button : bar->actions())
        if (button->isCheckable()) button->setChecked(n++ == screen);
}

void CMainFrame::OnFullSize() {
    if (!m_bFullSize) {
        m_bFullSize = true;
        QScreen* primary = QGuiApplication::primaryScreen();
        const QRect desktop = primary->virtualGeometry();
        const QRect work = primary->availableGeometry();
        int height = desktop.height();
        // Nothing below the primary screen: the task bar at its bottom stays free.
        if (primary->geometry().height() >= desktop.top() + desktop.height())
            height -= primary->geometry().height() - (work.bottom() + 1);
        if (isMaximized()) showNormal();
        if (m_pReplaceMgr && m_pReplaceMgr->IsRunReplace()) {
            m_rcReplaceSaved = geometry();
            setGeometry(geometry().left(), geometry().top(), desktop.width(), geometry().height());
            m_rcBar = desktop;
        } else {
            m_rcSaved = geometry();
            setGeometry(desktop.left(), desktop.top(), desktop.width(), height);
        }
        show();
        return;
    }
    m_bFullSize = false;
    if (m_pReplaceMgr && m_pReplaceMgr->IsRunReplace()) {
        setGeometry(m_rcReplaceSaved);
        m_rcBar.setWidth(m_rcReplaceSaved.width());
    } else {
        setGeometry(m_rcSaved);
    }
}

void CMainFrame::OnReplaceMode(int64_t lParam) {
    if (lParam == 0) {
        m_bBarState = true;
        m_rcBar = geometry();
        QScreen* primary = QGuiApplication::primaryScreen();
        const QSize size = BarSize(primary->virtualGeometry(), primary->geometry().width(), m_bFullSize);
        setWindowFlag(Qt::WindowMaximizeButtonHint, false);
        setWindowFlag(Qt::WindowStaysOnTopHint, true);
        setMinimumSize(0, 0);
        setFixedSize(size);
        move(0, 0);
        show();
    } else if (lParam == 1) {
        m_bBarState = false;
        setMinimumSize(0, 0);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        setWindowFlag(Qt::WindowMaximizeButtonHint, true);
        setWindowFlag(Qt::WindowStaysOnTopHint, false);
        show();
        if (m_rcBar.isValid()) setGeometry(m_rcBar);
    }
}

void CMainFrame::BroadcastGlobalMessage(const std::string& target, const std::string& value) {
    for (CChildFrame* frame : FramesOfCurrentVScreen()) {
        // A pinned screen keeps its content: it takes only the reload notices.
        if (frame->GetLayoutFlag() && value != kPinnedValue) continue;
        frame->RunGlobalMessage(target, value);
    }
    if (m_pReplaceMgr && m_pReplaceMgr->GetDtChildCount() > 0)
        m_pReplaceMgr->SendMessageToAllDtChildren(target, value);
    if (m_pZelMainFrame)
        if (IZelFormDlgBar* bar = m_pZelMainFrame->GetZelFormDlgBar(0))
            if (bar->GetForm())
                if (IZelFormDlg* dialog = bar->GetFormDlg()) dialog->RunGlobalMessage(target, value);
}

void CMainFrame::SetCTIData(const std::string& text) {
    for (CChildFrame* frame : FramesOfCurrentVScreen()) {
        IZelForm* form = frame->GetForm();
        IZelScript* script = form ? form->GetFormScript() : nullptr;
        if (script) script->RunFunctionArgs("CTIDATA", {text});
    }
}

void CMainFrame::ShowAtStart() {
    // The place and state of the last close; a first start has the size the screens are laid
    // out for and leaves the place to the platform. A window closed minimised comes back shown.
    QRect saved;
    if (m_layoutMgr.RecoveryMainPosition(saved))
        setGeometry(saved);
    else
        resize(1280, 800);
    const bool maximised = m_layoutMgr.GetMainShowCmd() == zel::SW_SHOWMAXIMIZED;
    // The headless platform's screen is a nominal one: its pictures show the window as sized.
    if (QGuiApplication::platformName() == "offscreen") {
        maximised ? showMaximized() : show();
        return;
    }
    if (maximised) {
        // The window manager fits the maximised window; the normal place a restore returns to
        // is fitted here.
        if (const QScreen* shown = screen()) setGeometry(FitInWorkArea(geometry(), shown->availableGeometry()));
        showMaximized();
        return;
    }
    show();
    m_bFramePending = true;
    KeepInWorkArea();
}

void CMainFrame::KeepInWorkArea() {
    // A window taller than the work area leaves the bars along its bottom (the dialog bar, the
    // status bar) below the screen: shown and ticked in the menu, but out of sight.
    const QScreen* shown = screen();
    if (!shown) return;
    const QRect outer = frameGeometry(), inner = geometry();
    if (outer != inner) m_bFramePending = false;
    const QRect fitted = FitInWorkArea(outer, shown->availableGeometry());
    if (fitted == outer) return;
    setGeometry(
        fitted.marginsRemoved(QMargins(inner.left() - outer.left(), inner.top() - outer.top(),
                                       outer.right() - inner.right(), outer.bottom() - inner.bottom())));
}

bool CMainFrame::event(QEvent* event) {
    if (m_bFramePending) {
        const QEvent::Type type = event->type();
        if (type == QEvent::Move || type == QEvent::Resize || type == QEvent::WindowActivate)
            KeepInWorkArea();
        // Framed or not, the window is the user's once it is active: later moves stay theirs.
        if (type == QEvent::WindowActivate) m_bFramePending = false;
    }
    if (event->type() == QEvent::WindowDeactivate) {
        if (QWidget* focus = QApplication::focusWidget(); focus && isAncestorOf(focus)) m_pFocusWnd = focus;
        m_bPressActivates = false;
    } else if (event->type() == QEvent::WindowActivate) {
        const bool handled = QMainWindow::event(event);
        // The remembered focus comes back, unless the activation came after a press in this
        // window (without a window manager the press itself asks for the activation, which then
        // arrives after it): that press has placed the focus where the user wants it.
        if (m_pFocusWnd && !m_bPressActivates) m_pFocusWnd->setFocus(Qt::ActiveWindowFocusReason);
        m_bPressActivates = false;
        return handled;
    }
    return QMainWindow::event(event);
}

bool CMainFrame::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress && !isActiveWindow())
        if (auto* widget = qobject_cast<QWidget*>(watched); widget && widget->window() == this)
            m_bPressActivates = true;
    return QMainWindow::eventFilter(watched, event);
}

void CMainFrame::ActivateChildFrame(zel::HWND window) {
    CChildFrame* frame = CChildFrame::FromHwnd(window);
    if (!frame) return;
    CChildFrame* previous = ActiveFrame();
    const bool maximised = previous && previous != frame && previous->isMaximized();
    m_pMdiArea->setActiveSubWindow(frame);
    if (maximised)
        frame->showMaximized();
    else
        frame->showNormal();
}

int CMainFrame::MoveActiveToVScreen(int group) {
    CChildFrame* active = ActiveFrame();
    if (!active) return 0;
    if (active->IsTestRunModeMain()) {
        CPrompt::Show("[TestMode] Can't not Move");
        return 0;
    }
    return m_vscreens.MoveVScreenToOtherGrp(group, active->GetHwnd());
}

int CMainFrame::ReloadActiveColors(const std::string& palette) {
    if (m_pZelMainFrame) m_pZelMainFrame->ReloadColorTable(palette, ActiveFrame());
    return 0;
}

void CMainFrame::SaveActiveScreenImage() {
    CChildFrame* active = ActiveFrame();
    if (!active) return;
    m_imgSave.setJpgQuality(95);
    m_imgSave.SaveForm(active->GetHwnd());
}

void CMainFrame::CreateCallPanels() {
    char number[8];
    for (int i = 0; i < 4; ++i) {
        auto* panel = new ZelUICTIWindow(this);
        panel->CreatePanel();
        panel->hide();
        std::snprintf(number, sizeof number, "%02d", i + 1);
        panel->SetPanelNumber(number);
        panel->SetPanelLabel(i);
        panel->SetMainProc(this);
        m_pCallPanel[static_cast<size_t>(i)] = panel;
    }
}

ZelUICTIWindow* CMainFrame::GetCallPanel(int index) const {
    return index >= 0 && index < 4 ? m_pCallPanel[static_cast<size_t>(index)] : nullptr;
}

void CMainFrame::ShowCallPanel(int index, int command) {
    ZelUICTIWindow* panel = GetCallPanel(index);
    if (!panel) return;
    if (isMinimized()) showMaximized();
    // Under the button of the panel's index of the incoming-call bar, its right edge
    // (4 - index) x 10 pixels left of the fourth button's right edge.
    QToolBar* bar = GetToolBarWnd(4);
    QRect own;
    QRect fourth;
    if (bar) {
        const QList<QAction*> actions = bar->actions();
        auto rectOf = [bar, &actions](int i) {
            QWidget* button = i < actions.size() ? bar->widgetForAction(actions[i]) : nullptr;
            QWidget* shown = button ? button : bar;
            return QRect(shown->mapToGlobal(QPoint(0, 0)), shown->size());
        };
        own = rectOf(index);
        fourth = rectOf(3);
    } else {
        own = fourth = QRect(mapToGlobal(QPoint(0, 0)), QSize(width(), 0));
    }
    const int right = fourth.right() + 1 - (4 - index) * 10;
    panel->move(right - panel->width(), own.bottom() + 1);
    if (command != 5 && panel->isVisible()) {
        panel->hide();
    } else if (!panel->GetCallValue().empty()) {
        panel->show();
    }
}

void CMainFrame::OnFrameRecord(int32_t id, const CRequestResult& record) {
    switch (id) {
    case 77: // broker message: nothing to do
        break;
    case 91:
        if (m_codeReload)
            m_codeReload->OnAnnouncement(record.m_pData, record.m_nDataLen, m_userInfo.m_strUserID);
        break;
    case 99:
        ShowNotice(record);
        break;
    default:
        break;
    }
}

void CMainFrame::ShowNotice(const CRequestResult& record) {
    CNoticeRecord notice;
    if (!CNoticeRecord::Parse(record.m_pData, record.m_nDataLen, notice) || notice.m_cKind != '3') return;
    if (m_userInfo.m_bLoaded && m_userInfo.m_nLoginKind != 2 && m_userInfo.m_nUserType != 50 &&
        (m_userInfo.m_strCAFlag.empty() || notice.m_cFlag != m_userInfo.m_strCAFlag[0])) {
        if (m_userInfo.m_strCAFlag.empty())
            m_userInfo.m_strCAFlag = std::string(1, notice.m_cFlag);
        else
            m_userInfo.m_strCAFlag[0] = notice.m_cFlag;
        // Every order button signs with the certificate data: the domestic and the overseas.
        for (const char* button : {"ZelOrderBtn", "ZelOrderFEBtn"})
            BroadcastGlobalMessage(std::string(button) + ".RELOADCAINFO", "1");
    }
    IZelDialog* dialog = m_pZelMainFrame ? m_pZelMainFrame->CreateRunDialog("NoticeDlg") : nullptr;
    if (!dialog) return;
    dialog->SetValuePtr("ZELMAINFRAME", m_pZelMainFrame);
    dialog->SetValueString("TEXT", notice.Text());
    dialog->DoModalessDlg(this);
    if (QWidget* window = dialog->AsCDialog()) window->show();
}

// What the form does with its host window's messages: sizes, drops, keys and the Tab order,
// drawing of windowless controls, hit tests, layers and rescaling.

#include "ZelForm.h"

#include "IZelScript.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPainter>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <strings.h>

namespace {
constexpr uint32_t WM_SIZE = 5;
constexpr int UM_FIT_FORM = 1034;

bool IsDropTarget(const std::string& type) {
    for (const char* name : {"ZelCodeComboCtrl", "ZelFuOptComboCtrl", "ZelEdit", "ZelFormCtrl"})
        if (strcasecmp(type.c_str(), name) == 0) return true;
    return false;
}
bool IsGrid(const std::string& type) {
    return strcasecmp(type.c_str(), "ZelGridCtrl") == 0;
}
int Truncated(double length) {
    return static_cast<int>(length + 0.0001);
}
} // namespace

long CZelForm::WindowProc(uint32_t message, uint64_t wParam, int64_t lParam) {
    if (message == WM_SIZE) {
        m_nSizeState = static_cast<int>(wParam);
        if (m_pFormWnd) {
            const std::string text =
                std::to_string(m_pFormWnd->width()) + "," + std::to_string(m_pFormWnd->height());
            RunScript("ONWNDSIZE", text.c_str());
        }
    } else if ((message == UM_CTRL_DROP_DATA || message == UM_CTRL_DROP_DATA_EX) && lParam) {
        DropData(*reinterpret_cast<CDndData*>(lParam), message == UM_CTRL_DROP_DATA_EX);
    }
    return 0;
}

void CZelForm::DropData(CDndData& data, bool extendedOnly) {
    if (!extendedOnly && m_pFormWnd) {
        const QPoint point = m_pFormWnd->mapFromGlobal(QPoint(data.m_ptDrop.x, data.m_ptDrop.y));
        for (const auto& [name, control] : m_mapControls) {
            if (!IsDropTarget(control->GetControlClass())) continue;
            const CRect r = control->GetWndRect();
            if (point.x() >= r.left && point.x() < r.right && point.y() >= r.top && point.y() < r.bottom) {
                control->SetDropData(data);
                return;
            }
        }
    }
    for (const auto& [name, control] : m_mapControls) {
        const std::string type = control->GetControlClass();
        if (!extendedOnly && IsDropTarget(type)) control->SetDropData(data);
        if (IsGrid(type)) control->SetDropDataEx(data);
    }
}

int CZelForm::PreTranslateMessage(zel::MSG* message) {
    if (!message) return 0;
    const Qt::KeyboardModifiers modifiers = QGuiApplication::keyboardModifiers();
    const int key = static_cast<int>(message->wParam);
    switch (message->message) {
    case zel::WM_KEYDOWN:
        if (key == zel::VK_TAB) {
            if (modifiers & Qt::ControlModifier) return 0; // the host switches screens with it
            if (modifiers & Qt::ShiftModifier)
                PrevTab();
            else
                NextTab();
            return 1;
        }
        if (m_bLeftRightFlag && key == zel::VK_LEFT) {
            PrevTab();
            return 1;
        }
        if (m_bLeftRightFlag && key == zel::VK_RIGHT) {
            NextTab();
            return 1;
        }
        [[fallthrough]];
    case zel::WM_SYSKEYDOWN:
        RunScript("ONVKKEYDOWN", std::to_string(key).c_str());
        return 0;
    case zel::WM_CHAR:
        RunScript("ONKEYDOWN", std::to_string(key).c_str());
        return 0;
    case zel::WM_RBUTTONUP:
        return InRButtonMenu(*message);
    default:
        return 0;
    }
}

void CZelForm::OnDraw(QPainter* painter) {
    for (IZelControl* control : m_arrDrawOrder)
        if (control->IsWindowless()) control->OnDraw(painter);
}

void CZelForm::SetTabOrder() {
    for (const auto& [name, control] : m_mapControls) {
        if (!control->GetHwnd()) continue;
        const int order = control->getTabOrder("TABORDER");
        if (order <= 0) continue;
        auto at = std::find_if(m_arrTabOrder.begin(), m_arrTabOrder.end(),
                               [order](IZelControl* c) { return c->getTabOrder("TABORDER") > order; });
        m_arrTabOrder.insert(at, control);
    }
}

size_t CZelForm::CurrentTabIndex(QWidget* focus) const {
    for (size_t i = 0; i < m_arrTabOrder.size(); ++i) {
        QWidget* window = m_arrTabOrder[i]->GetHwnd();
        if (window && (window == focus || window == focus->parentWidget())) return i;
    }
    return m_arrTabOrder.size();
}

bool CZelForm::FocusTabControl(size_t index) {
    IZelControl* control = m_arrTabOrder[index];
    QWidget* window = control->GetHwnd();
    if (!window || !control->getTabStop("TABSTOP") || !control->getEnable("ENABLE") ||
        !control->getShow("SHOW"))
        return false;
    if (auto* edit = qobject_cast<QLineEdit*>(window)) edit->selectAll();
    window->setFocus(Qt::TabFocusReason);
    return true;
}

void CZelForm::NextTab() {
    QWidget* focus = QApplication::focusWidget();
    if (!focus) return;
    const size_t current = CurrentTabIndex(focus);
    for (size_t i = current + 1; i < m_arrTabOrder.size(); ++i)
        if (FocusTabControl(i)) return;
    for (size_t i = 0; i < current && i < m_arrTabOrder.size(); ++i)
        if (FocusTabControl(i)) return;
}

void CZelForm::PrevTab() {
    QWidget* focus = QApplication::focusWidget();
    if (!focus) return;
    const size_t current = CurrentTabIndex(focus);
    for (size_t i = current; i-- > 0;)
        if (FocusTabControl(i)) return;
    for (size_t i = m_arrTabOrder.size(); i-- > current + 1;)
        if (FocusTabControl(i)) return;
}

int CZelForm::GetControlPtInRect(IZelControl*& control, CPoint& point) {
    if (m_pFormWnd) {
        const QPoint local = m_pFormWnd->mapFromGlobal(QPoint(point.x, point.y));
        point = {local.x(), local.y()};
    }
    for (auto it = m_arrDrawOrder.rbegin(); it != m_arrDrawOrder.rend(); ++it) {
        const CRect r = (*it)->getRect("RECT");
        if (point.x >= r.left && point.x < r.right && point.y >= r.top && point.y < r.bottom &&
            (*it)->getShow("SHOW")) {
            control = *it;
            return 1;
        }
    }
    return 0;
}

int CZelForm::GetControlPtInWndRect(IZelControl*& control, const CPoint& point) {
    for (auto it = m_arrDrawOrder.rbegin(); it != m_arrDrawOrder.rend(); ++it) {
        CRect r = (*it)->GetWndRect();
        if (m_pFormWnd) {
            const QPoint origin = m_pFormWnd->mapToGlobal(QPoint(0, 0));
            r = {r.left + origin.x(), r.top + origin.y(), r.right + origin.x(), r.bottom + origin.y()};
        }
        if (point.x >= r.left && point.x < r.right && point.y >= r.top && point.y < r.bottom &&
            (*it)->getShow("SHOW")) {
            control = *it;
            return 1;
        }
    }
    return 0;
}

void CZelForm::LayerChange(int layer) {
    m_nLayer = layer;
    // Setting SHOW again makes each control weigh its own layer against the form's new one.
    for (const auto& [name, control] : m_mapControls)
        control->setShow("SHOW", control->getShow("SHOW"));
}

void CZelForm::FontOffsetChange(int offset) {
    if (offset == m_nFontOffset) return;
    const double scale = offset / 15.0 + 1.0;
    m_rect.right = m_rect.right / m_dXScale * scale;
    m_rect.bottom = m_rect.bottom / m_dYScale * scale;
    if (m_pFormWnd) {
        QEvent fit(static_cast<QEvent::Type>(UM_FIT_FORM));
        QCoreApplication::sendEvent(m_pFormWnd, &fit);
    }
    const int old = m_nFontOffset;
    m_nFontOffset = offset;
    m_dXScale = m_dYScale = scale;
    for (const auto& [name, control] : m_mapControls) {
        control->FontOffsetChange(old - offset);
        control->ChangeScale(scale, scale);
        control->ReposWindow();
    }
    char text[64];
    std::snprintf(text, sizeof text, "%d,%d,%d", Truncated(m_rect.right - m_rect.left),
                  Truncated(m_rect.bottom - m_rect.top), offset);
    RunScript("FONtOFFSET", text);
}

void CZelForm::SizeChange(int dx, int dy) {
    const int oldWidth = Truncated(m_rect.right - m_rect.left);
    const int oldHeight = Truncated(m_rect.bottom - m_rect.top);
    m_rect.right += dx;
    m_rect.bottom += dy;
    for (const auto& [name, control] : m_mapControls)
        control->SizeChange(dx, dy);
    char text[96];
    std::snprintf(text, sizeof text, "%d,%d,%d,%d", Truncated(m_rect.right - m_rect.left),
                  Truncated(m_rect.bottom - m_rect.top), oldWidth, oldHeight);
    RunScript("ONSIZED", text);
}

#include "MorrChart/chart/MoChartWnd.h"

#include "MorrChart/chart/ChartToolTip.h"
#include "MorrChart/chart/MoChart.h"
#include "ZelQtKey.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

namespace {

// The mouse key flags of the design (MK_*) from a Qt event.
unsigned MouseFlags(const QSinglePointEvent& event) {
    unsigned flags = 0;
    const Qt::MouseButtons buttons = event.buttons();
    if (buttons & Qt::LeftButton) flags |= 0x0001;
    if (buttons & Qt::RightButton) flags |= 0x0002;
    if (event.modifiers() & Qt::ShiftModifier) flags |= 0x0004;
    if (event.modifiers() & Qt::ControlModifier) flags |= 0x0008;
    if (buttons & Qt::MiddleButton) flags |= 0x0010;
    return flags;
}

CPoint At(const QSinglePointEvent& event) {
    const QPoint p = event.position().toPoint();
    return {p.x(), p.y()};
}

} // namespace

CMoChartWnd::CMoChartWnd(CMoChart& chart, QWidget* parent) : QWidget(parent), m_chart(chart) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
}

bool CMoChartWnd::event(QEvent* event) {
    // Another window took the mouse while objects of the chart held it.
    if (event->type() == QEvent::UngrabMouse && !m_chart.GetCaptureList().empty())
        m_chart.OnCaptureChanged(nullptr);
    return QWidget::event(event);
}

void CMoChartWnd::paintEvent(QPaintEvent*) {
    QPainter dc(this);
    m_chart.OnPaint(dc);
}

void CMoChartWnd::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    m_chart.OnSize(width(), height());
}

void CMoChartWnd::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        m_chart.OnLButtonDown(MouseFlags(*event), At(*event));
    else if (event->button() == Qt::RightButton)
        m_chart.OnRButtonDown(MouseFlags(*event), At(*event));
    // The window's form watches right-button releases itself and opens its menu then.
}

void CMoChartWnd::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        m_chart.OnLButtonUp(MouseFlags(*event), At(*event));
    else if (event->button() == Qt::RightButton)
        m_chart.OnRButtonUp(MouseFlags(*event), At(*event));
}

void CMoChartWnd::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        m_chart.OnLButtonDblClk(MouseFlags(*event), At(*event));
    else
        QWidget::mouseDoubleClickEvent(event);
}

void CMoChartWnd::mouseMoveEvent(QMouseEvent* event) {
    if (CChartToolTip* tip = m_chart.GetToolTipCtrl()) tip->RelayMouseMove(event->position().toPoint());
    m_chart.OnMouseMove(MouseFlags(*event), At(*event));
}

void CMoChartWnd::wheelEvent(QWheelEvent* event) {
    const short delta = static_cast<short>(event->angleDelta().y());
    if (!m_chart.OnMouseWheel(MouseFlags(*event), delta, At(*event))) event->ignore();
}

void CMoChartWnd::keyPressEvent(QKeyEvent* event) {
    if (!m_chart.OnKeyDown(zel::QtKeyToVirtualKey(event->key(), event->modifiers() & Qt::KeypadModifier)))
        QWidget::keyPressEvent(event);
}

void CMoChartWnd::focusOutEvent(QFocusEvent* event) {
    // Focus leaving the window while objects hold the mouse ends their drag.
    if (!m_chart.GetCaptureList().empty()) m_chart.OnCaptureChanged(nullptr);
    QWidget::focusOutEvent(event);
}

#include "ChartWnd.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

CChartWnd::CChartWnd(CChartWndHandler& handler, bool border) : m_handler(handler), m_nBorder(border ? 1 : 0) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Hover texts follow the pointer without a button held.
    setMouseTracking(true);
}

CRect CChartWnd::ClientRect() const {
    return {0, 0, std::max(0, width() - 2 * m_nBorder), std::max(0, height() - 2 * m_nBorder)};
}

void CChartWnd::InvalidateClient(const CRect& rect) {
    update(QRect(rect.left + m_nBorder, rect.top + m_nBorder, rect.Width(), rect.Height()));
}

void CChartWnd::paintEvent(QPaintEvent*) {
    QPainter dc(this);
    if (m_nBorder) {
        dc.setPen(Qt::black);
        dc.setBrush(Qt::NoBrush);
        dc.drawRect(0, 0, width() - 1, height() - 1);
    }
    const CRect client = ClientRect();
    dc.translate(m_nBorder, m_nBorder);
    dc.setClipRect(QRect(0, 0, client.Width(), client.Height()), Qt::IntersectClip);
    m_handler.OnChartPaint(dc, client);
}

CPoint CChartWnd::ToClient(const QMouseEvent* event) const {
    const QPoint point = event->position().toPoint();
    return {point.x() - m_nBorder, point.y() - m_nBorder};
}

void CChartWnd::mouseMoveEvent(QMouseEvent* event) {
    m_handler.OnChartMouseMove(ToClient(event));
    QWidget::mouseMoveEvent(event);
}

// While the left button is held, Qt delivers every mouse event to this window (the implicit
// grab), which is the capture a thumb drag needs.
void CChartWnd::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) m_handler.OnChartButtonDown(ToClient(event));
    QWidget::mousePressEvent(event);
}

void CChartWnd::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) m_handler.OnChartButtonUp(ToClient(event));
    QWidget::mouseReleaseEvent(event);
}

void CChartWnd::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) m_handler.OnChartDoubleClick(ToClient(event));
    QWidget::mouseDoubleClickEvent(event);
}

void CChartWnd::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const CRect client = ClientRect();
    m_handler.OnChartSize(client.Width(), client.Height());
}

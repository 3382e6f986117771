#pragma once
// The window of a chart control: it paints through its chart into the widget's backing store
// (double-buffered, so a repaint does not flicker) and hands mouse and size events on, all in
// client coordinates. With a border, a one-pixel black line runs round the client area, as a
// bordered child window has.

#include "ChartWndHandler.h"

#include <QWidget>

class CChartWnd : public QWidget {
public:
    CChartWnd(CChartWndHandler& handler, bool border);

    // The client area, (0, 0) at its top left.
    CRect ClientRect() const;
    // Repaints part of the client area.
    void InvalidateClient(const CRect& rect);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    CPoint ToClient(const QMouseEvent* event) const;

    CChartWndHandler& m_handler;
    int m_nBorder;
};

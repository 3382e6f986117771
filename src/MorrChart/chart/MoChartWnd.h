#pragma once
// The chart control's window: an opaque widget that paints from the chart's back buffer and turns
// its mouse, wheel, key, size and grab events into the chart's handlers. Nothing is erased; the
// back buffer covers the whole window.

#include <QWidget>

class CMoChart;

class CMoChartWnd : public QWidget {
public:
    CMoChartWnd(CMoChart& chart, QWidget* parent);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    CMoChart& m_chart;
};

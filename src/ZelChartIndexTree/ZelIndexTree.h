#pragma once
// The tree of the chart-indicator tree control: a press makes the item under the mouse the
// current one (so a drag carries it), and a drag ends over the chart of the same form by adding
// the item's indicators to the pane under the release point. The drag is the tree's own mouse
// hold (press, moves, release), with the library's cursors, not a drag-and-drop session.

#include <QTreeWidget>

#include <string>

class CMoChart;
class IZelForm;

class CZelIndexTree : public QTreeWidget {
public:
    // The library's cursors: dragging, and dragging with Shift or Ctrl held (adding).
    static constexpr unsigned kDragCursor = 8014;
    static constexpr unsigned kAddCursor = 8015;

    explicit CZelIndexTree(QWidget* parent);

    void SetChartName(const std::string& name) { m_strChartCtrl = name; }
    void SetForm(IZelForm* form) { m_pForm = form; }
    int IsDragging() const { return m_bDragging; }
    // The cursor the tree shows now: 0 for the arrow.
    unsigned GetCursorId() const { return m_nCursor; }
    // The chart named by CHARTCTRL on the form; null when it is missing or not a chart.
    static CMoChart* FindChart(IZelForm* form, const std::string& name);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    void ShowCursor(unsigned id);
    void Drop(const QPoint& point, Qt::KeyboardModifiers modifiers);

    std::string m_strChartCtrl;
    int m_bDragging = 0;
    IZelForm* m_pForm = nullptr;
    QPoint m_ptPress;
    bool m_bPressed = false;
    unsigned m_nCursor = 0;
};

#pragma once
// The magnifier window: a part of the screen enlarged 1 to 32 times, refreshed every 500 ms
// while the window is shown, with the zoom, the screen position under the mouse and that
// pixel's colour in its status bar. The left button dragged anywhere picks the part to show;
// the arrow keys move it, the keypad's plus and minus and the scroll bar zoom; Escape and a
// right click close the window, which then deletes itself.

#include <QCursor>
#include <QImage>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <array>
#include <memory>

class CSourceFrame;
class IScreenSource;
class QLabel;
class QScrollBar;
class QStatusBar;

class CZoomWnd : public QWidget {
public:
    static constexpr int kMinZoom = 1;
    static constexpr int kMaxZoom = 32;
    static constexpr int kRefreshMs = 500;

    // Shows the window at once, top-most, 600 x 600 at (50, 50).
    explicit CZoomWnd(std::unique_ptr<IScreenSource> source);
    ~CZoomWnd() override;

    int Zoom() const { return m_nZoom; }
    int Columns() const { return m_nCols; }
    int Rows() const { return m_nRows; }
    QPoint ZoomPoint() const { return m_ptZoom; }
    QPoint Limits() const { return {m_nRightLimit, m_nBottomLimit}; }
    // The screen rectangle shown, its centre held half the columns and rows from the edges.
    QRect SourceRect() const;
    QString PaneText(int pane) const;
    QScrollBar* ZoomBar() const { return m_scrollBar; }
    // The enlarged picture last drawn (null while nothing could be read).
    const QImage& View() const { return m_view; }
    // The rubber band, shown only while dragging.
    bool IsFrameShown() const;

    // Reads the screen again and repaints.
    void DrawZoom();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void RecalcCells();
    QPoint Center() const;
    void OnZoomChanged(int zoom);
    void ShowReadOut(const QPoint& pos);
    void ShowSourceFrame();
    void PostClose();
    int StatusHeight() const;
    int ScrollWidth() const;

    std::unique_ptr<IScreenSource> m_source;
    int m_nZoom = 2;
    int m_nCols = 0;
    int m_nRows = 0;
    QPoint m_ptZoom{0, 0};
    int m_nRightLimit = 0;
    int m_nBottomLimit = 0;
    bool m_bDragging = false;
    QCursor m_dragCursor;
    QTimer m_timer;
    QStatusBar* m_statusBar = nullptr;
    std::array<QLabel*, 3> m_panes{};
    QScrollBar* m_scrollBar = nullptr;
    QImage m_view;
    QPointer<CSourceFrame> m_frame;
};

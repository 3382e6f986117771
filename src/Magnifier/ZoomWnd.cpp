#include "ZoomWnd.h"

#include "ScreenSource.h"
#include "SourceFrame.h"

#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QRegion>
#include <QScrollBar>
#include <QStatusBar>
#include <QStyle>

#include <algorithm>

namespace {
// The status bar's panes: the zoom, the screen position and the colour under the mouse, each
// at least as wide as the design made it and as its widest text needs.
constexpr int kPaneWidths[3] = {20, 60, 90};
const char* const kWidestTexts[3] = {"32x", "(8888,8888)", "RGB(255,255,255)"};

QString Title() {
    return QString::fromUtf8("放大鏡 - 在視窗中按住滑鼠左鍵並拖曳到您想放大的地方"); // UTF-8
}

QString NoCaptureText() {
    return QString::fromUtf8("放大鏡需要 X11 顯示環境才能讀取螢幕畫面。"); // UTF-8
}
} // namespace

CZoomWnd::CZoomWnd(std::unique_ptr<IScreenSource> source)
    : QWidget(nullptr, Qt::Window | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      m_source(std::move(source)),
      m_dragCursor(QPixmap(QStringLiteral(":/Magnifier/cursors/132.png")), 0, 0) {
    setObjectName(QStringLiteral("ZoomWnd"));
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_OpaquePaintEvent); // the view covers the client: no erase, no flicker
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setWindowTitle(Title());

    m_statusBar = new QStatusBar(this);
    m_statusBar->setSizeGripEnabled(false);
    m_statusBar->setAutoFillBackground(true); // the window paints only its view
    for (int i = 0; i < 3; ++i) {
        m_panes[i] = new QLabel(m_statusBar);
        const int needed = m_panes[i]->fontMetrics().horizontalAdvance(QLatin1String(kWidestTexts[i])) + 8;
        m_panes[i]->setMinimumWidth(std::max(kPaneWidths[i], needed));
        m_statusBar->addWidget(m_panes[i]);
    }
    m_scrollBar = new QScrollBar(Qt::Vertical, this);
    m_scrollBar->setRange(kMinZoom, kMaxZoom);
    m_scrollBar->setSingleStep(1);
    m_scrollBar->setPageStep(2);
    m_scrollBar->setValue(m_nZoom);
    m_scrollBar->setFocusPolicy(Qt::NoFocus);
    connect(m_scrollBar, &QScrollBar::valueChanged, this, [this](int zoom) { OnZoomChanged(zoom); });

    const QPoint limits = ScreenLimits(*m_source);
    m_nRightLimit = limits.x();
    m_nBottomLimit = limits.y();

    resize(600, 600);
    move(50, 50);
    m_timer.setInterval(kRefreshMs);
    connect(&m_timer, &QTimer::timeout, this, [this] { DrawZoom(); });
    m_timer.start();
    m_panes[0]->setText(QString::asprintf("%dx", m_nZoom));
    show();
    raise();
}

CZoomWnd::~CZoomWnd() {
    delete m_frame.data();
}

int CZoomWnd::StatusHeight() const {
    return m_statusBar->isHidden() ? 0 : m_statusBar->height();
}

int CZoomWnd::ScrollWidth() const {
    return style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_scrollBar);
}

QString CZoomWnd::PaneText(int pane) const {
    return pane >= 0 && pane < 3 ? m_panes[pane]->text() : QString();
}

bool CZoomWnd::IsFrameShown() const {
    return m_frame && m_frame->isVisible();
}

void CZoomWnd::RecalcCells() {
    m_nCols = (width() - ScrollWidth()) / m_nZoom + 1;
    m_nRows = (height() - StatusHeight()) / m_nZoom + 1;
}

QPoint CZoomWnd::Center() const {
    const int halfCols = m_nCols / 2;
    const int halfRows = m_nRows / 2;
    const int cx = m_ptZoom.x() < halfCols ? halfCols : std::min(m_ptZoom.x(), m_nRightLimit - halfCols);
    const int cy = m_ptZoom.y() < halfRows ? halfRows : std::min(m_ptZoom.y(), m_nBottomLimit - halfRows);
    return {cx, cy};
}

QRect CZoomWnd::SourceRect() const {
    const QPoint center = Center();
    return {center.x() - m_nCols / 2, center.y() - m_nRows / 2, m_nCols, m_nRows};
}

void CZoomWnd::DrawZoom() {
    if (!isVisible() || isMinimized()) return;
    if (!m_source->CanCapture() || m_nCols <= 0 || m_nRows <= 0) {
        m_view = QImage();
        update();
        return;
    }
    const QRect source = SourceRect();
    m_view = m_source->Grab(source)
                 .scaled(m_nCols * m_nZoom, m_nRows * m_nZoom, Qt::IgnoreAspectRatio, Qt::FastTransformation)
                 .convertToFormat(QImage::Format_RGB32);

    // The part of the view that would show this window itself is black: a picture of the
    // picture would repeat without end.
    const QRect client(mapToGlobal(QPoint(0, 0)), QSize(width() - ScrollWidth(), height()));
    const QRect overlap = client & source;
    if (!overlap.isEmpty()) {
        const int left = client.left() + int(float(overlap.left() - source.left()) / float(m_nCols) *
                                              float(client.width()));
        const int top = client.top() + int(float(overlap.top() - source.top()) / float(m_nRows) *
                                            float(client.height()));
        const QRect black(left - client.left(), top - client.top(), m_nZoom * overlap.width(),
                          m_nZoom * overlap.height());
        QPainter(&m_view).fillRect(black, Qt::black);
    }
    update();
}

void CZoomWnd::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QRegion clip(rect());
    clip -= QRegion(m_statusBar->geometry());
    clip -= QRegion(width() - ScrollWidth(), 0, ScrollWidth(), height());
    painter.setClipRegion(clip);
    if (m_view.isNull()) {
        painter.fillRect(rect(), palette().window());
        if (!m_source->CanCapture())
            painter.drawText(QRect(8, 8, width() - ScrollWidth() - 16, height() - StatusHeight() - 16),
                             Qt::AlignCenter | Qt::TextWordWrap, NoCaptureText());
        return;
    }
    painter.drawImage(0, 0, m_view);
}

void CZoomWnd::resizeEvent(QResizeEvent*) {
    const int statusHeight = m_statusBar->sizeHint().height();
    m_statusBar->setGeometry(0, height() - statusHeight, width(), statusHeight);
    m_scrollBar->setGeometry(width() - ScrollWidth(), 0, ScrollWidth(), height() - StatusHeight());
    RecalcCells();
    DrawZoom();
}

void CZoomWnd::ShowSourceFrame() {
    if (!m_frame) m_frame = new CSourceFrame;
    m_frame->ShowAround(SourceRect());
}

void CZoomWnd::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    m_ptZoom = event->globalPosition().toPoint();
    m_panes[1]->clear();
    m_panes[2]->clear();
    ShowSourceFrame();
    DrawZoom();
    grabMouse(m_dragCursor);
    m_bDragging = true;
}

void CZoomWnd::mouseMoveEvent(QMouseEvent* event) {
    if (!m_bDragging) {
        ShowReadOut(event->position().toPoint());
        return;
    }
    m_ptZoom = event->globalPosition().toPoint();
    ShowSourceFrame();
    DrawZoom();
}

void CZoomWnd::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton) {
        PostClose();
    } else if (event->button() == Qt::LeftButton && m_bDragging) {
        if (m_frame) m_frame->hide();
        releaseMouse();
        m_bDragging = false;
    }
}

void CZoomWnd::ShowReadOut(const QPoint& pos) {
    const QPoint center = Center();
    const int x = center.x() - m_nCols / 2 + pos.x() / m_nZoom;
    const int y = center.y() - m_nRows / 2 + pos.y() / m_nZoom;
    m_panes[1]->setText(QString::asprintf("(%3d,%3d)", x, y));
    const QRgb color = m_view.valid(pos) ? m_view.pixel(pos) : palette().window().color().rgb();
    m_panes[2]->setText(QString::asprintf("RGB(%3d,%3d,%3d)", qRed(color), qGreen(color), qBlue(color)));
}

void CZoomWnd::keyPressEvent(QKeyEvent* event) {
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    const bool ctrl = modifiers & Qt::ControlModifier;
    const bool keypad = modifiers & Qt::KeypadModifier;
    const int step = (modifiers & Qt::ShiftModifier) ? 8 : 1;
    QPoint point = m_ptZoom;
    bool moved = false;
    switch (event->key()) {
    case Qt::Key_Escape:
        PostClose();
        break;
    case Qt::Key_Left:
        point.setX(ctrl ? m_nCols / 2 : point.x() - step);
        moved = true;
        break;
    case Qt::Key_Right:
        point.setX(ctrl ? m_nRightLimit - m_nCols / 2 : point.x() + step);
        moved = true;
        break;
    case Qt::Key_Up:
        point.setY(ctrl ? m_nRows / 2 : point.y() - step);
        moved = true;
        break;
    case Qt::Key_Down:
        point.setY(ctrl ? m_nBottomLimit - m_nRows / 2 : point.y() + step);
        moved = true;
        break;
    case Qt::Key_Plus: // the keypad's only: the main keyboard's plus does nothing
        if (keypad) {
            if (ctrl) m_scrollBar->setValue(kMaxZoom);
            else m_scrollBar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        }
        break;
    case Qt::Key_Minus:
        if (keypad) {
            if (ctrl) m_scrollBar->setValue(kMinZoom);
            else m_scrollBar->triggerAction(QAbstractSlider::SliderSingleStepSub);
        }
        break;
    default:
        break;
    }
    if (moved) {
        m_ptZoom = QPoint(std::clamp(point.x(), 0, std::max(0, m_nRightLimit)),
                          std::clamp(point.y(), 0, std::max(0, m_nBottomLimit)));
        DrawZoom();
    }
    QWidget::keyPressEvent(event);
}

void CZoomWnd::OnZoomChanged(int zoom) {
    m_nZoom = std::clamp(zoom, kMinZoom, kMaxZoom);
    m_panes[0]->setText(QString::asprintf("%dx", m_nZoom));
    RecalcCells();
    DrawZoom();
}

void CZoomWnd::PostClose() {
    QTimer::singleShot(0, this, [this] { close(); });
}

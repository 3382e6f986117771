#include "MorrChart/core/MoDragObject.h"

#include "MorrChart/chart/MoChart.h"

#include <QPainter>

#include <cmath>
#include <optional>

namespace {

CPoint Minus(CPoint a, CPoint b) {
    return {a.x - b.x, a.y - b.y};
}

// A painter on the chart's back buffer for one step, as a client device context is opened for
// each step on the chart window; null without a chart or a buffer.
class StepPainter {
public:
    explicit StepPainter(CMoChart* chart) {
        if (chart && !chart->GetBackBuffer().isNull()) m_painter.emplace(&chart->GetBackBuffer());
    }
    QPainter* get() { return m_painter ? &*m_painter : nullptr; }

private:
    std::optional<QPainter> m_painter;
};

} // namespace

CMoDragObject::~CMoDragObject() = default;

void CMoDragObject::SetCursor(unsigned cursorId) {
    if (m_pChart) m_pChart->SetCursor(cursorId);
}

void CMoDragObject::Init(CMoChart* chart, int mode, int threshold) {
    m_pChart = chart;
    m_nMode = mode;
    m_nThreshold = threshold;
}

void CMoDragObject::Draw(QPainter* dc) {
    if (m_bDragging) DrawDrag(dc);
}

int CMoDragObject::OnLButtonDown(unsigned, CPoint& point) {
    if (!HitTest(point)) return 0;
    m_bPressed = 1;
    m_ptPress = m_ptLast = point;
    m_bStepShown = false;
    if (m_pChart) {
        m_pChart->SetCapture(this);
        m_pChart->SetFocusObject(this);
    }
    return 1;
}

int CMoDragObject::OnMouseMove(unsigned, CPoint& point) {
    if (m_bPressed) {
        if (!(m_nMode & MODE_DRAG)) return 0;
        if (point == m_ptLast) return 1;
        StepPainter dc(m_pChart);
        if (!m_bDragging) {
            const CPoint moved = Minus(point, m_ptPress);
            const double distance =
                std::sqrt(static_cast<double>(moved.x) * moved.x + static_cast<double>(moved.y) * moved.y);
            if (distance >= m_nThreshold) {
                // The last point stays at the press, so the next offset is measured from there.
                OnDragStartPoint(dc.get(), point);
                OnDragStart(dc.get(), moved);
                DrawDragImage(dc.get());
                m_bDragging = 1;
                return 1;
            }
        }
        DrawDrag(dc.get());
        OnDragging(dc.get(), point);
        OnDraggingOffset(dc.get(), Minus(point, m_ptLast));
        m_ptLast = point;
        DrawDragImage(dc.get());
        m_bStepShown = !m_bDragging;
        return 1;
    }
    if (!(m_nMode & MODE_HOVER)) return 0;
    const bool inside = HitTest(point) != 0;
    if (inside && !m_bHovering) {
        m_bHovering = 1;
        StepPainter dc(m_pChart);
        OnHoverEnter(dc.get());
        DrawHover(dc.get());
        return 1;
    }
    if (!inside && m_bHovering) {
        m_bHovering = 0;
        StepPainter dc(m_pChart);
        OnHoverLeave(dc.get());
        EraseHover(dc.get());
    }
    return 0;
}

int CMoDragObject::OnLButtonUp(unsigned, CPoint& point) {
    if (!m_bPressed) return 0;
    {
        StepPainter dc(m_pChart);
        if (m_bDragging) {
            OnDragEnd(dc.get(), point);
            OnDragEndOffset(dc.get(), Minus(point, m_ptLast));
            DrawDrag(dc.get());
        } else if (m_bStepShown) {
            // Moves below the threshold drew feedback too; take it away with the press.
            DrawDrag(dc.get());
        }
    }
    EndPress();
    return 1;
}

void CMoDragObject::EndPress() {
    m_bPressed = m_bDragging = 0;
    m_bStepShown = false;
    if (m_pChart) {
        m_pChart->ReleaseCapture(this);
        m_pChart->SetFocusObject(nullptr);
    }
}

void CMoDragObject::OnCaptureChanged(QWidget*) {
    EndPress();
    m_bHovering = 0;
    OnHoverLeave(nullptr);
}

#include "MorrChart/tools/AccResArcTrendLine.h"

#include "MorrChart/chart/SubFrame.h"
#include "MorrChart/tools/ArcLevels.h"

#include <QPainter>

#include <cmath>
#include <cstdio>

namespace morr {

std::array<int, 2> SpeedArcRadii(CPoint s, CPoint e) {
    const double length = std::hypot(static_cast<double>(e.x - s.x), static_cast<double>(e.y - s.y));
    return {static_cast<int>(length / 3), static_cast<int>(2 * length / 3)};
}

} // namespace morr

CAccResArcTrendLine::CAccResArcTrendLine() {
    m_nType = kCode;
}

int CAccResArcTrendLine::HitTest(CPoint point) {
    // Handles, then the segment; anchors on one pixel leave radius-0 arcs that are never hit.
    if (CStraightTrendLine::HitTest(point)) return 1;
    if (!CanHit(point)) return 0;
    const CPoint s = ToPixel(m_pFrame, m_dStartPos, m_dStartVal);
    const CPoint e = ToPixel(m_pFrame, m_dEndPos, m_dEndVal);
    for (const int radius : morr::SpeedArcRadii(s, e))
        if (morr::IsNearStartSideArc(s, e, radius, point)) {
            m_nDragMode = DRAG_MOVE;
            return 1;
        }
    return 0;
}

CTrendLineBase* CAccResArcTrendLine::Clone() {
    return CloneTo(new CAccResArcTrendLine);
}

void CAccResArcTrendLine::DrawOnFrame(QPainter* dc, CSubFrame* pane, int mode) {
    if (!dc || !pane || !m_pXAxis || !m_pYAxis) return;
    const CPoint s = ToPixel(pane, m_dStartPos, m_dStartVal);
    const CPoint e = ToPixel(pane, m_dEndPos, m_dEndVal);
    const CRect r = pane->GetGraphRect();
    dc->save();
    dc->setClipRect(r.left, r.top, r.Width(), r.Height());
    dc->drawLine(s.x, s.y, e.x, e.y);
    if (mode != MODE_NORMAL) {
        DrawStartHandle(dc, s.x, s.y);
        DrawEndHandle(dc, e.x, e.y, mode);
    }
    const std::array<int, 2> radii = morr::SpeedArcRadii(s, e);
    for (size_t i = 0; i < radii.size(); ++i) {
        char label[8];
        std::snprintf(label, sizeof label, "%d/3", static_cast<int>(i + 1));
        morr::DrawStartSideArc(*dc, s, e, radii[i], mode == MODE_TRACKING ? nullptr : label);
    }
    dc->restore();
}

#include "MorrChart/tools/FiboArcTrendLine.h"

#include "MorrChart/chart/SubFrame.h"
#include "MorrChart/tools/ArcLevels.h"

#include <QPainter>

#include <cmath>
#include <cstdio>

namespace morr {

std::array<int, 4> FiboArcRadii(CPoint s, CPoint e) {
    const double length = std::hypot(static_cast<double>(e.x - s.x), static_cast<double>(e.y - s.y));
    std::array<int, 4> radii{};
    for (size_t i = 0; i < radii.size(); ++i) radii[i] = static_cast<int>(kFiboArcRatios[i] * length / 100);
    return radii;
}

} // namespace morr

CFiboArcTrendLine::CFiboArcTrendLine() {
    m_nType = kCode;
}

int CFiboArcTrendLine::HitTest(CPoint point) {
    if (CStraightTrendLine::HitTest(point)) return 1;
    if (!CanHit(point)) return 0;
    const CPoint s = ToPixel(m_pFrame, m_dStartPos, m_dStartVal);
    const CPoint e = ToPixel(m_pFrame, m_dEndPos, m_dEndVal);
    for (const int radius : morr::FiboArcRadii(s, e))
        if (morr::IsNearStartSideArc(s, e, radius, point)) {
            m_nDragMode = DRAG_MOVE;
            return 1;
        }
    return 0;
}

CTrendLineBase* CFiboArcTrendLine::Clone() {
    return CloneTo(new CFiboArcTrendLine);
}

void CFiboArcTrendLine::DrawOnFrame(QPainter* dc, CSubFrame* pane, int mode) {
    if (!dc || !pane || !m_pXAxis || !m_pYAxis) return;
    const CPoint s = ToPixel(pane, m_dStartPos, m_dStartVal);
    const CPoint e = ToPixel(pane, m_dEndPos, m_dEndVal);
    const CRect r = pane->GetGraphRect();
    dc->save();
    dc->setClipRect(r.left, r.top, r.Width(), r.Height());
    dc->drawLine(s.x, s.y, e.x, e.y);
    const std::array<int, 4> radii = morr::FiboArcRadii(s, e);
    for (size_t i = 0; i < radii.size(); ++i) {
        char label[32];
        std::snprintf(label, sizeof label, "%.1f%%", morr::kFiboArcRatios[i]);
        morr::DrawStartSideArc(*dc, s, e, radii[i], mode == MODE_TRACKING ? nullptr : label);
    }
    if (mode != MODE_NORMAL) {
        DrawStartHandle(dc, s.x, s.y);
        DrawEndHandle(dc, e.x, e.y, mode);
    }
    dc->restore();
}

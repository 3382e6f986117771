#include "MorrChart/tools/LRLTrendLine.h"

#include "MorrChart/axes/XAxis.h"
#include "MorrChart/chart/SubFrame.h"
#include "MorrChart/data/DataSet.h"
#include "MorrChart/tools/ToolGeometry.h"

#include <QPainter>

#include <algorithm>
#include <cstdlib>

CLRLTrendLine::CLRLTrendLine() {
    m_nType = kCode;
}

bool CLRLTrendLine::GetLine(int& lo, int& hi, double& loValue, double& hiValue) const {
    const CDataSet* data = m_pXAxis ? m_pXAxis->GetDataSet() : nullptr;
    if (!data || data->m_arClose.empty()) return false;
    const std::vector<double>& close = data->m_arClose;
    const int span = m_pXAxis->GetRightSpan();
    // Slots right of the newest bar clamp to it; slots left of the oldest close to that close.
    const int last = std::min(m_pXAxis->GetTotalCnt() - 1, span + static_cast<int>(close.size()) - 1);
    if (last < span) return false;
    const int s = static_cast<int>(m_dStartPos + 0.5), e = static_cast<int>(m_dEndPos + 0.5);
    hi = std::clamp(std::max(s, e), span, last);
    lo = std::clamp(std::min(s, e), span, last);
    const int n = hi - lo + 1;
    double sx = 0, sy = 0, sxy = 0, sxx = 0;
    int m = 0;
    for (int k = 1; k <= n; ++k) {
        const double y = close[static_cast<size_t>(lo - span + k - 1)];
        if (IsChartEmptyValue(y)) continue;
        sx += k;
        sy += y;
        sxy += k * y;
        sxx += static_cast<double>(k) * k;
        ++m;
    }
    if (m == 0) return false;
    double denominator = m * sxx - sx * sx;
    if (denominator == 0) denominator = 1;
    const double b = (m * sxy - sy * sx) / denominator;
    const double a = (sy - b * sx) / m;
    loValue = a + b;
    hiValue = a + b * n;
    return true;
}

int CLRLTrendLine::HitTest(CPoint point) {
    m_nDragMode = DRAG_NONE;
    int lo = 0, hi = 0;
    double loValue = 0, hiValue = 0;
    if (!CanHit(point) || !GetLine(lo, hi, loValue, hiValue)) return 0;
    const CPoint p1{m_pFrame->GetXPos(m_pXAxis, lo), m_pFrame->GetYPos(m_pYAxis, loValue)};
    const CPoint p2{m_pFrame->GetXPos(m_pXAxis, hi), m_pFrame->GetYPos(m_pYAxis, hiValue)};
    // Whichever anchor lies on the grabbed side is dragged.
    const bool startIsLo = m_dStartPos < m_dEndPos;
    if (std::abs(point.x - p1.x) <= 2) {
        m_nDragMode = startIsLo ? DRAG_START : DRAG_END;
        return 1;
    }
    if (std::abs(point.x - p2.x) <= 2) {
        m_nDragMode = m_dEndPos < m_dStartPos ? DRAG_START : DRAG_END;
        return 1;
    }
    if (!morr::IsNearSegment(p1, p2, point)) return 0;
    m_nDragMode = DRAG_MOVE;
    return 1;
}

CTrendLineBase* CLRLTrendLine::Clone() {
    return CloneTo(new CLRLTrendLine);
}

void CLRLTrendLine::DrawLine(QPainter* dc, int mode) {
    CSubFrame* pane = m_pFrame;
    int lo = 0, hi = 0;
    double loValue = 0, hiValue = 0;
    if (!dc || !pane || !m_pYAxis || !GetLine(lo, hi, loValue, hiValue)) return;
    const int x1 = pane->GetXPos(m_pXAxis, lo), x2 = pane->GetXPos(m_pXAxis, hi);
    const CRect r = pane->GetRect();
    dc->save();
    dc->setClipRect(r.left, r.top, r.Width(), r.Height());
    dc->drawLine(x1, pane->GetYPos(m_pYAxis, loValue), x2, pane->GetYPos(m_pYAxis, hiValue));
    if (mode != MODE_NORMAL) {
        dc->drawLine(x1, r.top, x1, r.bottom);
        dc->drawLine(x2, r.top, x2, r.bottom);
    }
    dc->restore();
}

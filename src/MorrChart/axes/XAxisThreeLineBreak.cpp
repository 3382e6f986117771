#include "MorrChart/axes/XAxisThreeLineBreak.h"

#include "MorrChart/axes/AxisMath.h"
#include "MorrChart/data/DataSet.h"

#include <QFontMetrics>
#include <QPainter>

#include <cstdio>

using morr::TruncToInt;

namespace {

// Touching edges do not count.
bool Intersects(const CRect& a, const CRect& b) {
    return std::max(a.left, b.left) < std::min(a.right, b.right) &&
           std::max(a.top, b.top) < std::min(a.bottom, b.bottom);
}

} // namespace

std::string CXAxisThreeLineBreak::GetData(int idx) {
    const int i = PeriodAt(idx);
    const CPeriodNode* node = GetPeriod(i);
    if (!node) return {};
    const CPeriodNode* before = GetPeriod(i - 1);
    const bool reversal = before && before->m_nDirection != node->m_nDirection;
    return RangeText(reversal ? before->m_nLast : node->m_nFirst, node->m_nLast);
}

int CXAxisThreeLineBreak::GetDate(int idx) {
    if (idx < m_nRightSpan || idx >= m_nTotalCnt - m_nLeftSpan) return -1;
    const CPeriodNode* node = GetPeriod(PeriodAt(idx));
    if (!node || !m_pDataSet) return -1;
    const std::vector<double>& dates = m_pDataSet->m_arDate;
    const int row = node->m_nLast;
    return row >= 0 && row < static_cast<int>(dates.size())
               ? TruncToInt(dates[static_cast<size_t>(row)] + 0.5)
               : -1;
}

CXAxisLabels CXAxisThreeLineBreak::GetLineLabels(const CRect& axisRect, CSize digit) {
    CXAxisLabels out;
    LabelSpan span;
    if (!GetLabelSpan(axisRect, span)) return out;
    int prevYear = 0, prevMonth = 0, previous = -1;
    bool started = false;
    for (int idx = span.last; idx >= span.first; --idx) {
        // Slots older than the oldest line end the walk.
        if (GetPeriodCnt() - 1 - (idx - m_nRightSpan) < 0) break;
        const int date = std::max(GetDate(idx), 0);
        const int year = date / 10000, month = date / 100 % 100;
        if (!started) {
            started = true;
            prevYear = year;
            prevMonth = month;
            continue;
        }
        if (date == 0) continue;
        CXAxisMark mark;
        if (year != prevYear)
            mark.level = XLEVEL_YEAR;
        else if (month != prevMonth)
            mark.level = XLEVEL_MONTH;
        else
            continue;
        prevYear = year;
        prevMonth = month;
        const int p = GetPos(axisRect.right, span.fact, idx);
        mark.x = (p + TruncToInt(p - span.fact)) / 2;
        mark.grid = m_scaleProp.GetLevel(mark.level).grid != 0;
        mark.tick = 5;
        char text[16];
        std::snprintf(text, sizeof text, "%d", mark.level == XLEVEL_YEAR ? year : month);
        mark.text = text;
        const CSize size = GetTextExtent(mark.text, digit);
        mark.rect = {mark.x, axisRect.top + 5, mark.x + size.cx, axisRect.top + 5 + size.cy + 2};
        if (mark.rect.right > axisRect.right) {
            mark.rect.left -= mark.rect.right - axisRect.right;
            mark.rect.right = axisRect.right;
        }
        mark.bold = true;
        mark.drawn = previous < 0 || !Intersects(out.marks[static_cast<size_t>(previous)].rect, mark.rect);
        if (mark.drawn) previous = static_cast<int>(out.marks.size());
        out.marks.push_back(std::move(mark));
    }
    // Both posts show whatever BOXLEFT says.
    out.fact = span.fact;
    out.leftPost = span.last;
    out.rightPost = span.first;
    return out;
}

void CXAxisThreeLineBreak::Draw(QPainter& dc, const CRect& axisRect, const CRect& graphRect, int labels) {
    const QFontMetrics metrics(dc.font());
    const CSize digit{metrics.horizontalAdvance(QLatin1Char('0')), metrics.height()};
    PaintLabels(dc, GetLineLabels(axisRect, digit), axisRect, graphRect, labels, digit);
}

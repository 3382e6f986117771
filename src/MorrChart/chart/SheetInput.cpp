// The sheet hands the chart's mouse and keys on to its splitter bars, drawing tools, panes and
// objects, in the order the chart's drawing mode gives.
#include "MorrChart/chart/Sheet.h"

#include "MorrChart/chart/MoChart.h"
#include "MorrChart/chart/SubFrame.h"
#include "MorrChart/layout/LayoutMgr.h"
#include "MorrChart/tools/TrendLineBase.h"

#include <algorithm>

namespace {

// Left clicks, double clicks and moves switched off for the sheet.
constexpr int kDisableMouse = 0x4000;
constexpr int kDisableKeys = 0x8;

bool Inside(const CRect& r, const CPoint& p) {
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

// The one that took the event changes places with the first: it is asked first next time, and
// the first tool is drawn last, on top.
template <class T> void BringToFront(std::vector<T*>& list, T* taker) {
    const auto it = std::find(list.begin(), list.end(), taker);
    if (it != list.end()) std::iter_swap(list.begin(), it);
}

} // namespace

void CSheet::ForgetPendingTool(CTrendLineBase* tool) {
    for (CMoObject* pane : m_arFrame)
        if (auto* frame = static_cast<CSubFrame*>(pane); frame->GetPendingTool() == tool) frame->SetPendingTool(nullptr);
}

int CSheet::OnLButtonDown(unsigned flags, CPoint& point) {
    if (!IsShow() || ChkDisable(kDisableMouse)) return 0;
    if (m_pLayout->OnLButtonDown(flags, point)) return 1;
    // Handlers may add, remove or reorder entries: each walk runs over a copy.
    auto tools = [&](bool lastFirst) {
        std::vector<CTrendLineBase*> list(m_arTrendLine);
        if (lastFirst) std::reverse(list.begin(), list.end());
        for (CTrendLineBase* tool : list)
            if (tool->OnLButtonDown(flags, point)) {
                BringToFront(m_arTrendLine, tool);
                return true;
            }
        return false;
    };
    auto panes = [&] {
        for (CMoObject* pane : std::vector<CMoObject*>(m_arFrame))
            if (pane->OnLButtonDown(flags, point)) return true;
        return false;
    };
    auto objects = [&] {
        for (CMoObject* object : std::vector<CMoObject*>(m_arObj))
            if (object->OnLButtonDown(flags, point)) {
                BringToFront(m_arObj, object);
                return true;
            }
        return false;
    };
    const int brush = GetChartBrush();
    if (brush == CHART_BRUSH_SELECT) {
        if (tools(false) || panes() || objects()) return 1;
    } else if (brush == CHART_BRUSH_CROSS) {
        if (panes() || objects()) return 1;
    } else if (panes() || objects() || tools(true)) {
        // A tool placed by the pane takes the same press and is dragged out from it.
        return 1;
    }
    if (!Inside(m_rect, point)) return 0;
    Invalidate();
    return 1;
}

int CSheet::OnLButtonUp(unsigned flags, CPoint& point) {
    if (!IsShow() || ChkDisable(kDisableMouse)) return 0;
    if (m_pLayout->OnLButtonUp(flags, point)) return 1;
    for (CMoObject* pane : std::vector<CMoObject*>(m_arFrame))
        if (pane->OnLButtonUp(flags, point)) break;
    for (CMoObject* object : std::vector<CMoObject*>(m_arObj))
        if (object->OnLButtonUp(flags, point)) break;
    for (CTrendLineBase* tool : std::vector<CTrendLineBase*>(m_arTrendLine))
        if (tool->OnLButtonUp(flags, point)) break;
    return 0;
}

int CSheet::OnMouseMove(unsigned flags, CPoint& point) {
    if (!IsShow() || ChkDisable(kDisableMouse)) return 0;
    if (m_pLayout->OnMouseMove(flags, point)) return 1;
    for (CTrendLineBase* tool : std::vector<CTrendLineBase*>(m_arTrendLine))
        if (tool->OnMouseMove(flags, point)) return 1;
    for (CMoObject* pane : std::vector<CMoObject*>(m_arFrame))
        if (pane->OnMouseMove(flags, point)) return 1;
    for (CMoObject* object : std::vector<CMoObject*>(m_arObj))
        if (object->OnMouseMove(flags, point)) return 1;
    return 0;
}

int CSheet::OnLButtonDblClk(unsigned flags, CPoint& point) {
    if (!IsShow() || ChkDisable(kDisableMouse)) return 0;
    for (CMoObject* object : std::vector<CMoObject*>(m_arObj))
        if (object->OnLButtonDblClk(flags, point)) {
            BringToFront(m_arObj, object);
            return 1;
        }
    if (GetChartBrush() == CHART_BRUSH_CROSS) return 1;
    for (CTrendLineBase* tool : std::vector<CTrendLineBase*>(m_arTrendLine))
        if (tool->OnLButtonDblClk(flags, point)) return 1;
    for (CMoObject* pane : std::vector<CMoObject*>(m_arFrame))
        if (pane->OnLButtonDblClk(flags, point)) {
            SaveTemplate();
            return 1;
        }
    return 0;
}

int CSheet::OnKeyDown(int key) {
    if (ChkDisable(kDisableKeys)) return 0;
    // A focused tool or graph takes the keys it moves by.
    if (CMoObject* focused = GetFocusedObj()) return focused->OnKeyDown(key);
    return 0;
}

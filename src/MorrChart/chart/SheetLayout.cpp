// The geometry the sheet computes for its panes: the proportional re-layout when the sheet's
// rectangle changes and the exchange of two panes' places. Splitter bars keep separating the
// same two screen positions.

#include "MorrChart/chart/Sheet.h"
#include "MorrChart/axes/XAxisScrollBarEx.h"
#include "MorrChart/chart/SubFrame.h"
#include "MorrChart/layout/LayoutMgr.h"
#include "MorrChart/layout/ScalingBar.h"

#include <algorithm>
#include <set>

namespace {

int Scaled(int value, double factor) {
    return static_cast<int>(value * factor);
}

} // namespace

void CSheet::ChangeRect(CRect oldRect, CRect newRect) {
    CalcAxis();
    const CRect layout = m_rcLayout;
    const CRect rect = m_rect;
    const int layoutW = layout.Width() ? layout.Width() : 1;
    const int layoutH = layout.Height() ? layout.Height() : 1;
    // Rectangle-to-layout ratio; an empty sheet keeps its panes' layout heights equal to pixels.
    const double k = rect.Height() > 0 ? static_cast<double>(rect.Height()) / layoutH : 1.0;
    const double kw = rect.Width() > 0 ? static_cast<double>(rect.Width()) / layoutW : 1.0;
    const int divW = oldRect.Width() ? oldRect.Width() : layoutW;
    const int divH = oldRect.Height() ? oldRect.Height() : layoutH;
    const double sx = static_cast<double>(newRect.Width()) / divW;
    const double sy = static_cast<double>(newRect.Height()) / divH;

    CRect prevR, prevL;
    if (m_nFrameAlign == 1) {
        prevR = {rect.left, rect.top, rect.right, rect.top};
        prevL = {layout.left, layout.top, layout.right, layout.top};
    } else {
        prevR = {rect.left, rect.top, rect.left, rect.bottom};
        prevL = {layout.left, layout.top, layout.left, layout.bottom};
    }
    for (size_t i = 0; i < m_arFrame.size(); ++i) {
        CMoObject* pane = m_arFrame[i];
        const CRect p = pane->GetRect();
        const CRect pl = pane->GetLayoutRect();
        CRect r, l;
        if (m_nFrameAlign == 1) {
            r = {prevR.left, prevR.bottom, prevR.right, prevR.bottom + Scaled(p.Height(), sy)};
            l = {prevL.left, prevL.bottom, prevL.right, prevL.bottom + Scaled(r.Height(), 1.0 / k)};
        } else if (m_nFrameAlign == 2) {
            // Layout widths stay proportional to pixel widths, as the heights of a stack do.
            r = {prevR.right, prevR.top, prevR.right + Scaled(p.Width(), sx), prevR.bottom};
            l = {prevL.right, prevL.top, prevL.right + Scaled(r.Width(), 1.0 / kw), prevL.bottom};
        } else {
            r = {Scaled(p.left, sx), Scaled(p.top, sy), Scaled(p.right, sx), Scaled(p.bottom, sy)};
            l = {Scaled(pl.left, sx), Scaled(pl.top, sy), Scaled(pl.right, sx), Scaled(pl.bottom, sy)};
        }
        if (i + 1 == m_arFrame.size() && m_nFrameAlign != 0) {
            r.right = rect.right;
            r.bottom = rect.bottom;
            l.right = layout.right;
            l.bottom = layout.bottom;
        }
        pane->SetLayoutRect(l);
        pane->SetRect(r);
        prevR = r;
        prevL = l;
    }
    m_pLayout->SetLayoutRect(layout);
    m_pLayout->CPropertyObject::SetPropA("RECT", rect);
    m_pLayout->ChangeRect(oldRect, newRect);
    CalcRect();
}

void CSheet::MoveFrameNext(CSubFrame* pane) {
    const int i = GetFrameIdx(pane);
    const int n = GetFrameCnt();
    if (n < 2 || i < 0) return;
    ExchangeFrames(i, (i + 1) % n);
}

void CSheet::MoveFramePre(CSubFrame* pane) {
    const int i = GetFrameIdx(pane);
    const int n = GetFrameCnt();
    if (n < 2 || i < 0) return;
    ExchangeFrames(i, (i + n - 1) % n);
}

void CSheet::ExchangeFrames(int i, int j) {
    CSubFrame* p = GetFrame(i);
    CSubFrame* q = GetFrame(j);
    const int pIdx = p->CPropertyObject::GetIdx(), qIdx = q->CPropertyObject::GetIdx();
    // The bars that touch either pane, found by their pairs before anything moves.
    std::set<CObjScalingBar*> bars;
    const int n = GetFrameCnt();
    for (int pos : {i, j})
        for (int other : {pos - 1, pos + 1}) {
            CSubFrame* neighbour = GetFrame((other + n) % n);
            if (!neighbour || neighbour == GetFrame(pos)) continue;
            if (CObjScalingBar* bar = m_pLayout->FindBar(GetFrame(pos)->CPropertyObject::GetIdx(), neighbour->CPropertyObject::GetIdx()))
                bars.insert(bar);
        }

    std::swap(m_arFrame[static_cast<size_t>(i)], m_arFrame[static_cast<size_t>(j)]);
    const CRect pr = p->GetRect(), pl = p->GetLayoutRect();
    p->SetLayoutRect(q->GetLayoutRect());
    p->SetRect(q->GetRect());
    q->SetLayoutRect(pl);
    q->SetRect(pr);
    p->SwapProperty(q);
    p->CalcRect();
    q->CalcRect();
    CPropertyObject::SwapProperty(p, q);

    for (CObjScalingBar* bar : bars)
        for (const auto& info : bar->GetInfos()) {
            const int idx = info->GetObjIdx();
            if (idx == pIdx)
                info->CPropertyObject::SetPropA("OBJIDX", qIdx);
            else if (idx == qIdx)
                info->CPropertyObject::SetPropA("OBJIDX", pIdx);
        }
    Invalidate();
}

// The X-axis scroll bar goes to the chart's strip, with the narrow thumb when the strip is too
// narrow for the wide one.
void CSheet::OnSize(int, int) {
    for (CMoObject* object : m_arObj) {
        if (object->GetType() != MO_TYPE_XAXIS_SCROLLBAREX) continue;
        auto* bar = static_cast<CXAxisScrollBarEx*>(object);
        const CRect strip = GetScaleBarRect();
        bar->SetRect(strip);
        if (strip.Width() < bar->GetThumbPos()) bar->SetMinThumb(40);
        bar->CalcRect();
    }
}

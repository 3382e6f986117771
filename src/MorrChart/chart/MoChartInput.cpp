// The chart hands every mouse and key event to its objects in a fixed order; the first object
// that takes the event ends its dispatch. The overlay objects lie on top of the sheets, and the
// focused object keeps the input it started.

#include "MorrChart/chart/MoChart.h"
#include "MorrChart/chart/MoChartWnd.h"
#include "MorrChart/chart/MoSheetPager.h"
#include "MorrChart/chart/Sheet.h"
#include "MorrChart/layout/LayoutMgr.h"

namespace {

// Handlers may change the lists (a sheet taken becomes the first one), so the walks run over
// copies.
std::vector<CMoObject*> Shown(const std::vector<CMoObject*>& objects) {
    std::vector<CMoObject*> shown;
    for (CMoObject* object : objects)
        if (object->IsShow()) shown.push_back(object);
    return shown;
}

bool Inside(const CRect& r, const CPoint& p) {
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

} // namespace

int CMoChart::OnLButtonDown(unsigned flags, CPoint point) {
    SetReplay(0);
    if (IsTooSmall()) return 0;
    m_bXLocked = 1;
    if (m_pWnd) {
        m_pWnd->window()->raise();
        m_pWnd->setFocus(Qt::MouseFocusReason);
    }
    for (CMoObject* overlay : Shown(m_arOverlay))
        if (overlay->OnLButtonDown(flags, point)) {
            m_pFocusObject = overlay;
            return 1;
        }
    if (m_pLayout->OnLButtonDown(flags, point)) return 1;
    ReleaseFocus();
    CMoObject* focused = m_pFocusObject;
    if (focused && focused->OnLButtonDown(flags, point)) return 1;
    // A focused sheet has had the press already.
    for (CMoObject* sheet : Shown(m_arSheet))
        if (sheet != focused && sheet->OnLButtonDown(flags, point)) {
            m_pPager->SelectTabBySheet(static_cast<CSheet*>(sheet));
            return 1;
        }
    m_pFocusObject = nullptr;
    return 0;
}

int CMoChart::OnLButtonUp(unsigned flags, CPoint point) {
    m_bXLocked = 0;
    CMoObject* focused = m_pFocusObject;
    if ((focused && focused->OnLButtonUp(flags, point)) || m_pLayout->OnLButtonUp(flags, point)) {
        Invalidate();
        return 1;
    }
    for (CMoObject* sheet : Shown(m_arSheet))
        sheet->OnLButtonUp(flags, point);
    for (CMoObject* overlay : Shown(m_arOverlay))
        overlay->OnLButtonUp(flags, point);
    return 0;
}

int CMoChart::OnLButtonDblClk(unsigned flags, CPoint point) {
    if (IsTooSmall()) return 0;
    CMoObject* focused = m_pFocusObject;
    if (focused && focused->OnLButtonDblClk(flags, point)) return 1;
    for (CMoObject* sheet : Shown(m_arSheet))
        if (sheet != focused && sheet->OnLButtonDblClk(flags, point)) {
            Invalidate();
            return 1;
        }
    for (CMoObject* overlay : Shown(m_arOverlay))
        if (overlay->OnLButtonDblClk(flags, point)) return 1;
    return 0;
}

int CMoChart::OnMouseMove(unsigned flags, CPoint point) {
    CMoObject* focused = m_pFocusObject && m_pFocusObject->IsShow() ? m_pFocusObject : nullptr;
    if (focused && focused->OnMouseMove(flags, point)) return 1;
    if (m_pLayout->OnMouseMove(flags, point)) return 1;
    for (CMoObject* overlay : Shown(m_arOverlay))
        if (overlay->OnMouseMove(flags, point)) return 1;
    for (CMoObject* sheet : Shown(m_arSheet))
        if (sheet != focused && sheet->OnMouseMove(flags, point)) return 1;
    return 0;
}

int CMoChart::OnRButtonDown(unsigned flags, CPoint point) {
    SetReplay(0);
    if (m_pWnd && !m_pWnd->hasFocus()) m_pWnd->setFocus(Qt::MouseFocusReason);
    for (CMoObject* overlay : Shown(m_arOverlay))
        if (overlay->OnRButtonDown(flags, point)) {
            m_pFocusObject = overlay;
            return 1;
        }
    if (Inside(GetSheetArea(), point)) ReleaseFocus();
    for (CMoObject* sheet : Shown(m_arSheet))
        if (sheet->OnRButtonDown(flags, point)) {
            m_pPager->SelectTabBySheet(static_cast<CSheet*>(sheet));
            Invalidate();
            return 1;
        }
    Invalidate();
    m_pFocusObject = nullptr;
    return 0;
}

int CMoChart::OnRButtonUp(unsigned flags, CPoint point) {
    m_bXLocked = 0;
    for (CMoObject* sheet : Shown(m_arSheet))
        sheet->OnRButtonUp(flags, point);
    for (CMoObject* overlay : Shown(m_arOverlay))
        overlay->OnRButtonUp(flags, point);
    Invalidate();
    return 0;
}

int CMoChart::OnMouseWheel(unsigned flags, short delta, CPoint point) {
    const std::vector<CMoObject*> sheets(m_arSheet);
    for (auto it = sheets.rbegin(); it != sheets.rend(); ++it)
        if ((*it)->OnMouseWheel(flags, delta, point)) return 1;
    return 0;
}

int CMoChart::OnKeyDown(int key) {
    CMoObject* focused = m_pFocusObject;
    if (focused && focused->OnKeyDown(key)) return 1;
    for (CMoObject* overlay : std::vector<CMoObject*>(m_arOverlay))
        if (overlay->OnKeyDown(key)) return 1;
    // A focused sheet (after a right click on it) has had the key already.
    for (CMoObject* sheet : std::vector<CMoObject*>(m_arSheet))
        if (sheet != focused && sheet->OnKeyDown(key)) return 1;
    return 0;
}

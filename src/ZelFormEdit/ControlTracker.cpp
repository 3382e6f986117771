#include "ZelFormEdit/ControlTracker.h"

#include "IZelControl.h"

#include <algorithm>

namespace {
void RefreshRect(IZelControl* control) {
    control->getTracker()->m_rect = control->getRect("RECT");
}
} // namespace

void CControlTracker::ResetTracker(QWidget* window) {
    m_pWnd = window;
    ClearLists();
}

void CControlTracker::ClearLists() {
    m_arrTrackable.clear();
    m_arrSelection.clear();
}

void CControlTracker::AddControl(IZelControl* control) {
    InsertControl(m_arrTrackable.size(), control);
}

void CControlTracker::InsertControl(std::size_t index, IZelControl* control) {
    if (!control) return;
    RefreshRect(control);
    m_arrTrackable.insert(m_arrTrackable.begin() + static_cast<std::ptrdiff_t>(std::min(index, m_arrTrackable.size())),
                          control);
}

void CControlTracker::RemoveControl(IZelControl* control) {
    std::erase(m_arrTrackable, control);
}

int CControlTracker::SelectControl(IZelControl* control) {
    if (!control) return 0;
    RefreshRect(control);
    int added = 0;
    if (std::find(m_arrSelection.begin(), m_arrSelection.end(), control) == m_arrSelection.end()) {
        m_arrSelection.push_back(control);
        control->setSelected(true);
        control->getTracker()->m_nStyle = kPrimaryStyle;
        added = 1;
    }
    if (m_arrSelection.size() >= 2)
        for (std::size_t i = 0; i + 1 < m_arrSelection.size(); ++i)
            m_arrSelection[i]->getTracker()->m_nStyle = kSecondaryStyle;
    return added;
}

std::size_t CControlTracker::DeselectAll() {
    for (IZelControl* control : m_arrTrackable)
        control->setSelected(false);
    const std::size_t previous = m_arrSelection.size();
    m_arrSelection.clear();
    return previous;
}

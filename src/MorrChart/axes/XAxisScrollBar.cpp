#include "MorrChart/axes/XAxisScrollBar.h"

#include "MorrChart/axes/XAxis.h"
#include "MorrChart/chart/Sheet.h"

CXAxisScrollBar::CXAxisScrollBar() {
    m_strName = "XAXISSCROLLBAR";
    m_nType = MO_TYPE_XAXIS_SCROLLBAR;
}

CXAxisScrollBar::~CXAxisScrollBar() = default;

void CXAxisScrollBar::ApplyToAxis(int start, int end) {
    m_pXAxis->SetShowStart(m_nTotal - end);
    m_pXAxis->SetShowEnd(m_nTotal - start);
    if (m_pSheet) m_pSheet->UpdateAxis(this);
}

void CXAxisScrollBar::SetScrollRange(int start, int end) {
    if (m_pXAxis && m_pXAxis->GetTotalCnt() > 0) ApplyToAxis(start, end);
}

bool CXAxisScrollBar::FollowAxis() {
    if (!m_pXAxis) return false;
    const int slots = m_pXAxis->GetTotalCnt();
    if (slots <= 0) return false;
    SetRange(slots - 1, slots - 1 - m_pXAxis->GetShowEnd(), slots - 1 - m_pXAxis->GetShowStart());
    CalcRect();
    return true;
}

int CXAxisScrollBar::Update() {
    if (!FollowAxis()) return 0;
    SetScrollRange(m_nStart, m_nEnd);
    return 1;
}

void CXAxisScrollBar::UpdateAxis() {
    FollowAxis();
}

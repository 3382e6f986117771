#include "MorrChart/tools/TrendLineBase.h"

CTrendLineBase::CTrendLineBase() {
    m_strName = "TRENDLINE";
    m_nType = MO_TYPE_TRENDLINE;
}

CTrendLineBase::~CTrendLineBase() = default;

void CTrendLineBase::SetAxis(CSheet* sheet, CXAxis* xAxis, CYAxis* yAxis, CSubFrame* pane) {
    m_pSheet = sheet;
    m_pXAxis = xAxis;
    m_pYAxis = yAxis;
    m_pFrame = pane;
}

#include "MorrChart/axes/XAxisScrollBarEx.h"

CXAxisScrollBarEx::CXAxisScrollBarEx() {
    m_strName = "SCROLLBAREX";
    m_nType = MO_TYPE_XAXIS_SCROLLBAREX;
}

CXAxisScrollBarEx::~CXAxisScrollBarEx() = default;

void CXAxisScrollBarEx::Create(CRect rect, int step, CSheet* sheet) {
    SetRect(rect);
    m_nStep = step;
    m_pSheet = sheet;
}

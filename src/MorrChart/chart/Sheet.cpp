#include "MorrChart/chart/Sheet.h"

#include "MorrChart/axes/XAxis.h"
#include "MorrChart/chart/MoChart.h"
#include "MorrChart/data/FormInterface.h"

CSheet::CSheet() {
    m_strName = "SHEET";
    m_nType = MO_TYPE_SHEET;
}

CSheet::~CSheet() = default;

CFormInterface* CSheet::FindRequest(const CDataSet* data) {
    for (CFormInterface* request : m_arRequest)
        if (request->GetDataSet() == data) return request;
    return nullptr;
}

CFormInterface* CSheet::FindRequest(int idx) {
    for (CFormInterface* request : m_arRequest)
        if (request->GetIdx() == idx) return request;
    return nullptr;
}

void CSheet::Invalidate() {
    if (m_pChart) m_pChart->Invalidate();
}

void CSheet::SetXAxisSpan(CXAxis* axis, int /*leftSpan*/, int rightSpan) {
    const int change = rightSpan - axis->GetRightSpan();
    axis->SetPropA("RIGHTSPAN", rightSpan);
    axis->SetTotalCnt(axis->GetTotalCnt() + change);
}

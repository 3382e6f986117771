#include "MorrChart/graphs/GraphBase.h"

#include "MorrChart/chart/Sheet.h"

CGraphBase::CGraphBase() {
    m_strName = "GRAPH";
    m_nType = MO_TYPE_GRAPH;
}

CGraphBase::~CGraphBase() = default;

CFormInterface* CGraphBase::FindRequest() const {
    return m_pSheet ? m_pSheet->FindRequest(m_pDataSet) : nullptr;
}

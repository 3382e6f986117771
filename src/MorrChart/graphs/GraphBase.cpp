#include "MorrChart/graphs/GraphBase.h"

#include "MorrChart/axes/XAxis.h"
#include "MorrChart/axes/YAxis.h"
#include "MorrChart/chart/Sheet.h"

CGraphBase::CGraphBase() {
    m_strName = "GRAPH";
    m_nType = MO_TYPE_GRAPH;
}

// Its axes outlive it: the pane deletes its graphs before the sheet deletes the axes.
CGraphBase::~CGraphBase() {
    DetachAxes();
}

void CGraphBase::DetachAxes() {
    if (m_pYAxis) m_pYAxis->RemoveGraph(this);
    if (m_pXAxis) m_pXAxis->RemoveGraph(this);
}

CFormInterface* CGraphBase::FindRequest() const {
    return m_pSheet ? m_pSheet->FindRequest(m_pDataSet) : nullptr;
}

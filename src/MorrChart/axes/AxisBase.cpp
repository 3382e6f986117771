#include "MorrChart/axes/AxisBase.h"

#include <algorithm>

CAxisBase::~CAxisBase() = default;

void CAxisBase::RemoveGraph(CGraphBase* graph) {
    auto it = std::find(m_arGraph.begin(), m_arGraph.end(), graph);
    if (it != m_arGraph.end()) m_arGraph.erase(it);
}

#include "MorrChart/tools/ChartOrderInfo.h"

std::string CChartOrderInfo::GetAccount() const {
    if (m_bSingleAccount) return m_arAccount[0];
    std::string middle = m_arAccount[4];
    if (middle.size() < 7) middle.append(7 - middle.size(), ' ');
    return m_arAccount[3] + middle + m_arAccount[5];
}

#include "MorrChart/axes/XAxisScaler.h"

CXAxisScaler::CXAxisScaler() {
    m_strName = "XAXISSCALER";
    m_nType = MO_TYPE_XAXIS_SCALER;
}

CXAxisScaler::~CXAxisScaler() = default;

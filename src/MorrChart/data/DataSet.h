#pragma once
// The bars of one chart request: fifteen parallel series, element 0 the newest bar. A series
// its source does not deliver stays empty, so every reader tests a series' own length.

#include "MorrChart/MorrChartApi.h"

#include <vector>

class MORR_CHART_API CDataSet {
public:
    virtual ~CDataSet() = default;

    std::vector<double> m_arOpen;
    std::vector<double> m_arHigh;
    std::vector<double> m_arLow;
    std::vector<double> m_arClose;
    std::vector<double> m_arVolume;
    std::vector<double> m_arMoney;
    std::vector<double> m_arCommitment;
    std::vector<double> m_arDate;
    std::vector<double> m_arTime;
    std::vector<double> m_arDelta;
    std::vector<double> m_arGamma;
    std::vector<double> m_arVega;
    std::vector<double> m_arTheta;
    std::vector<double> m_arRho;
    std::vector<double> m_arIV;
};

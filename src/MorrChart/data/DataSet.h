#pragma once
// The bars of one chart request: fifteen parallel series, element 0 the newest bar. A series
// its source does not deliver stays empty, so every reader tests a series' own length; the
// empty value marks a bar without a value in that series.

#include "MorrChart/MorrChartApi.h"

#include <vector>

// A bar without a value: minus (2^31 - 1). Every consumer skips it.
constexpr double CHART_EMPTY_VALUE = -2147483647.0;

// True for a value within 1e-8 of the empty value, as form variables deliver it.
inline bool IsChartEmptyValue(double value) {
    return value - CHART_EMPTY_VALUE < 1e-8 && CHART_EMPTY_VALUE - value < 1e-8;
}

class MORR_CHART_API CDataSet {
public:
    virtual ~CDataSet() = default;

    // Frees the storage of all fifteen series.
    void RemoveAll();
    // Every series becomes an element-by-element copy of the other's.
    void Copy(const CDataSet& other);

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

// The lowest and highest value of one series over a range of rows, skipping empty values.
class MORR_CHART_API CMinMaxCache {
public:
    void Init() { *this = CMinMaxCache(); }

    // 1 when the range [first, last] (clamped to the series) holds a value; ties keep the lower
    // index. With none, 0 and nothing is written (or both values stay empty).
    int Scan(int first, int last, double& min, double& max, int& minIdx, int& maxIdx) const;
    // Scan, recording range and result in the fields on success.
    int GetMinMax(int first, int last, double& min, double& max, int& minIdx, int& maxIdx, int bReuse);

    int m_nLast = -1;
    int m_nFirst = -1;
    const std::vector<double>* m_pSeries = nullptr;
    int m_nMaxIdx = -1;
    int m_nMinIdx = -1;
    double m_dMin = CHART_EMPTY_VALUE;
    double m_dMax = CHART_EMPTY_VALUE;
};

#include "MorrChart/data/DataSet.h"

#include <algorithm>

namespace {

template <class F> void ForEachSeries(CDataSet& set, F&& f) {
    for (auto* series : {&set.m_arOpen, &set.m_arHigh, &set.m_arLow, &set.m_arClose, &set.m_arVolume,
                         &set.m_arMoney, &set.m_arCommitment, &set.m_arDate, &set.m_arTime, &set.m_arDelta,
                         &set.m_arGamma, &set.m_arVega, &set.m_arTheta, &set.m_arRho, &set.m_arIV})
        f(*series);
}

} // namespace

void CDataSet::RemoveAll() {
    ForEachSeries(*this, [](std::vector<double>& series) { std::vector<double>().swap(series); });
}

void CDataSet::Copy(const CDataSet& other) {
    if (&other == this) return;
    m_arOpen = other.m_arOpen;
    m_arHigh = other.m_arHigh;
    m_arLow = other.m_arLow;
    m_arClose = other.m_arClose;
    m_arVolume = other.m_arVolume;
    m_arMoney = other.m_arMoney;
    m_arCommitment = other.m_arCommitment;
    m_arDate = other.m_arDate;
    m_arTime = other.m_arTime;
    m_arDelta = other.m_arDelta;
    m_arGamma = other.m_arGamma;
    m_arVega = other.m_arVega;
    m_arTheta = other.m_arTheta;
    m_arRho = other.m_arRho;
    m_arIV = other.m_arIV;
}

int CMinMaxCache::Scan(int first, int last, double& min, double& max, int& minIdx, int& maxIdx) const {
    if (!m_pSeries || m_pSeries->empty() || first >= static_cast<int>(m_pSeries->size())) return 0;
    const std::vector<double>& series = *m_pSeries;
    last = std::min(last, static_cast<int>(series.size()) - 1);
    first = std::max(first, 0);
    min = max = CHART_EMPTY_VALUE;
    int i = first;
    while (i <= last && series[static_cast<size_t>(i)] == CHART_EMPTY_VALUE)
        ++i;
    if (i > last) return 0;
    min = max = series[static_cast<size_t>(i)];
    minIdx = maxIdx = i;
    for (++i; i <= last; ++i) {
        const double value = series[static_cast<size_t>(i)];
        if (value == CHART_EMPTY_VALUE) continue;
        if (value < min) {
            min = value;
            minIdx = i;
        }
        if (value > max) {
            max = value;
            maxIdx = i;
        }
    }
    return 1;
}

int CMinMaxCache::GetMinMax(int first, int last, double& min, double& max, int& minIdx, int& maxIdx, int) {
    // Always a fresh scan: the series may have changed in place since the last call.
    double lo, hi;
    int loIdx = -1, hiIdx = -1;
    if (!Scan(first, last, lo, hi, loIdx, hiIdx)) return 0;
    m_nFirst = first;
    m_nLast = last;
    m_dMin = min = lo;
    m_dMax = max = hi;
    m_nMinIdx = minIdx = loIdx;
    m_nMaxIdx = maxIdx = hiIdx;
    return 1;
}

#pragma once
// A price pane with candles for the graphs drawn over them: generated bars (newest first, as the
// data set holds them), the candle graph's definition, and a test analysis entry that hands a
// graph the output series a test sets.

#include "GraphPaintFixtures.h"

#include <cmath>

namespace candlepane {

constexpr double E = CHART_EMPTY_VALUE;

// The output series the next run of "Anal_TestSeries" gives its graph.
inline std::vector<std::vector<double>> g_series;
inline int AnalTestSeries(CGraphBase* graph, int*) {
    for (int k = 0; k < CGraphBase::kGraphDataCount; ++k)
        graph->SetGraphData(k, k < static_cast<int>(g_series.size()) ? g_series[static_cast<size_t>(k)]
                                                                     : std::vector<double>{});
    return 1;
}
inline const CAnalFuncFiler kTestSeries("Anal_TestSeries", &AnalTestSeries);

// Bars that wave around 100, one trading day apart, rows newest first.
inline void MakeBars(CDataSet& data, int count) {
    data = CDataSet();
    double close = 100;
    unsigned state = 7;
    for (int i = 0; i < count; ++i) {
        state = state * 1103515245u + 12345u;
        const double noise = ((state >> 8) % 1000) / 1000.0;
        const double open = close;
        close = 100 + 8 * std::sin(i / 9.0) + 2 * std::sin(i / 3.0) + 2 * (noise - 0.5);
        data.m_arOpen.insert(data.m_arOpen.begin(), open);
        data.m_arClose.insert(data.m_arClose.begin(), close);
        data.m_arHigh.insert(data.m_arHigh.begin(), std::max(open, close) + 1.5 * noise);
        data.m_arLow.insert(data.m_arLow.begin(), std::min(open, close) - 1.5 * (1 - noise));
        data.m_arVolume.insert(data.m_arVolume.begin(), 1000 + 40 * ((state >> 4) % 50));
        const int day = 20240101 + (i % 28) + 100 * (i / 28);
        data.m_arDate.insert(data.m_arDate.begin(), day);
    }
}

inline CChartPropData CandleDefinition() {
    CChartPropData d;
    d.m_strName = "CANDLE";
    d.m_strAnalType = "Anal_SimpleCopy";
    d.m_strGrpType = "GraphCandle";
    d.m_strWhichData = "OPEN,HIGH,LOW,CLOSE";
    for (COLORREF c : {zel::RGB(230, 0, 0), zel::RGB(0, 150, 0), zel::RGB(0, 0, 0)}) {
        CFillColor fill;
        fill.m_clrColor = c;
        d.m_arrFillColor.push_back(fill);
    }
    return d;
}

} // namespace candlepane

#pragma once
// Keeps a chart in its modal state while a dialog of the chart runs. A dialog runs its own event
// loop, so the chart may be gone when it returns: the end is skipped then.

#include "MorrChart/chart/MoChart.h"

#include <memory>

class CChartModalState {
public:
    explicit CChartModalState(CMoChart* chart) : m_pChart(chart) {
        if (!chart) return;
        m_alive = chart->GetAliveToken();
        chart->BeginModalState();
    }
    ~CChartModalState() {
        if (m_pChart && !m_alive.expired()) m_pChart->EndModalState();
    }
    CChartModalState(const CChartModalState&) = delete;
    CChartModalState& operator=(const CChartModalState&) = delete;

private:
    CMoChart* m_pChart;
    std::weak_ptr<int> m_alive;
};

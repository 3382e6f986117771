#pragma once
// The chart's tool bar in the bottom-right corner of the chart (element TOOLBAR). The chart sizes
// it by its button count, hands it the tool bar type and asks it to select a tool; the buttons
// themselves (select, cross-hair, lines, thickness, colour, the drawing-tool sheet) are made by
// the bar's own builder, so a bar without them is an empty, zero-width strip.

#include "MorrChart/MorrChartApi.h"
#include "MorrChart/core/MoObject.h"

class CMoChart;

class MORR_CHART_API CMoToolBar : public CMoObject {
public:
    CMoToolBar();
    ~CMoToolBar() override;

    void Create(CMoChart* chart) { m_pChart = chart; }
    CMoChart* GetChart() const { return m_pChart; }
    virtual int GetButtonCnt() const { return 0; }
    // The button drawn selected; -1 for none.
    virtual void SelectTool(int index) { m_nSelected = index; }
    int GetSelectedTool() const { return m_nSelected; }
    // TOOLBARTYPE: non-zero offers the drawing-tool sheet button.
    virtual void SetToolBarType(int type) { m_nToolBarType = type; }
    int GetToolBarType() const { return m_nToolBarType; }

protected:
    CMoChart* m_pChart = nullptr;
    int m_nSelected = -1;
    int m_nToolBarType = 0;
};

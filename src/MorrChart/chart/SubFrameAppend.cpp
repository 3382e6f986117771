// Adding an indicator to a pane, or putting it on a new sheet of its own modelled on the pane's
// sheet.
#include "MorrChart/chart/MoChart.h"
#include "MorrChart/chart/MoSheetPager.h"
#include "MorrChart/chart/Sheet.h"
#include "MorrChart/chart/SubFrame.h"
#include "MorrChart/graphs/GraphBase.h"

int CSubFrame::ProcessAppendGraphCurFrame(CChartPropData* definition, int yMode) {
    if (!m_pSheet) return 0;
    const int xAxes = m_pSheet->GetXAxisCnt();
    CGraphBase* graph = CreateGraphByProp(definition, yMode, 0);
    if (!graph) return 0;
    AppendGraph(graph);
    AppendProperty(graph, 1);
    graph->Update();
    // A sheet's first graph brings its data in; later ones only change the axes.
    if (xAxes > 0)
        m_pSheet->UpdateAxis(nullptr);
    else
        m_pSheet->UpdateThis();
    return 1;
}

int CSubFrame::ProcessAppendGraphNewSheet(CChartPropData* definition) {
    CMoChart* chart = GetChart();
    if (!chart || !m_pSheet) return 0;
    CMoSheetPager* pager = chart->GetPager();
    pager->UpdateVisible();
    std::vector<int> ids;
    std::vector<CRect> layouts, rects;
    pager->GetPrevVisibleSheetIds(ids);
    pager->GetPrevVisibleSheetRects(rects);
    pager->GetPrevVisibleSheetLayoutRects(layouts);

    CSheet* sheet = chart->AppendEmptySheetNext(m_pSheet);
    sheet->SetRect(m_pSheet->GetRect());
    sheet->SetLayoutRect(m_pSheet->GetLayoutRect());
    sheet->CopyProperty(m_pSheet);
    CSubFrame* pane = chart->AppendEmptyFrame(sheet);
    if (pane) {
        pane->SetRect(m_pSheet->GetRect());
        pane->SetLayoutRect(m_pSheet->GetLayoutRect());
        pane->CopyProperty(this);
        pane->SetAxisVisiblity({1, 0, 1, 1});
        pane->SetDrawGraphBorder({1, 1, 1, 1});
    }
    sheet->CopyInterfaceValue(0, 0, m_pSheet);
    // The graph brings the sheet its X axis of the indicator's kind.
    if (CGraphBase* graph = pane ? pane->CreateGraphByProp(definition, 0, 0) : nullptr) {
        sheet->AppendEmptyScrollBar();
        pane->AppendGraph(graph);
        pane->AppendProperty(graph, 1);
        if (GetXAxis() && graph->GetXAxis()) graph->GetXAxis()->CopyScaleProp(GetXAxis());
        if (GetYAxis() && graph->GetYAxis()) graph->GetYAxis()->CopyScaleProp(GetYAxis());
    }
    sheet->UpdateThis();
    chart->HandOverPlaces(ids, layouts, rects);
    pager->SelectTabBySheet(sheet);
    return 1;
}

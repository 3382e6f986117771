#pragma once
// What every axis of a sheet shares: the sheet that owns it and the graphs drawn against it.

#include "MorrChart/MorrChartApi.h"
#include "MorrChart/core/MoObject.h"

#include <vector>

class CGraphBase;
class CSheet;

class MORR_CHART_API CAxisBase : public CMoObject {
public:
    CAxisBase() = default;
    ~CAxisBase() override;

    CSheet* GetSheet() const { return m_pSheet; }
    void SetSheet(CSheet* sheet) { m_pSheet = sheet; }

    // In the order the pane bound them; the axis owns none.
    const std::vector<CGraphBase*>& GetGraphs() const { return m_arGraph; }
    void AppendGraph(CGraphBase* graph) { m_arGraph.push_back(graph); }
    // Takes out the first occurrence only; a graph not listed changes nothing.
    void RemoveGraph(CGraphBase* graph);

protected:
    CSheet* m_pSheet = nullptr;
    std::vector<CGraphBase*> m_arGraph;
};

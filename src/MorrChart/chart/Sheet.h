#pragma once
// One chart page. So far it holds what its axes ask of it: the chart it belongs to, its requests
// and the right-span change of an X axis. Panes, tools and the update pipeline join it later.

#include "MorrChart/MorrChartApi.h"
#include "MorrChart/core/MoObject.h"

#include <vector>

class CDataSet;
class CFormInterface;
class CGraphBase;
class CMoChart;
class CXAxis;

class MORR_CHART_API CSheet : public CMoObject {
public:
    CSheet();
    ~CSheet() override;

    CMoChart* GetChart() const { return m_pChart; }
    void SetChart(CMoChart* chart) { m_pChart = chart; }

    // Requests in sheet order; the sheet does not own them yet.
    void AppendRequest(CFormInterface* request) { m_arRequest.push_back(request); }
    // The first request that holds the data set; null when none.
    virtual CFormInterface* FindRequest(const CDataSet* data);
    // The request whose IDX is the number; null when none.
    virtual CFormInterface* FindRequest(int idx);
    const std::vector<CFormInterface*>& GetRequests() const { return m_arRequest; }

    // What the graphs ask of the sheet.
    // The given disable bits that are set for the chart; none in the designer.
    virtual int ChkDisable(int /*bits*/) { return 0; }
    // Removes the graph from its pane and deletes it.
    virtual void ProcessDeleteGraph(CGraphBase* /*graph*/) {}
    // Recomputes the axis ranges from the graphs; the object given is skipped.
    virtual void UpdateAxis(CMoObject* /*skip*/) {}
    // Invalidates the chart window.
    void Invalidate();

    // Sets the axis's RIGHTSPAN to the new right span and adds the change to its total; the
    // left span is not used.
    virtual void SetXAxisSpan(CXAxis* axis, int leftSpan, int rightSpan);

protected:
    CMoChart* m_pChart = nullptr;
    std::vector<CFormInterface*> m_arRequest;
};

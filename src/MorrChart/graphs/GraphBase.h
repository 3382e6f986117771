#pragma once
// A graph as its axes and its sheet see it so far: the data set it reads, the request that holds
// it, the axes it is drawn against and the data range and extremes the axes are sized from.

#include "MorrChart/MorrChartApi.h"
#include "MorrChart/core/MoObject.h"

class CDataSet;
class CFormInterface;
class CSheet;
class CXAxis;
class CYAxis;

class MORR_CHART_API CGraphBase : public CMoObject {
public:
    CGraphBase();
    ~CGraphBase() override;

    CSheet* GetSheet() const { return m_pSheet; }
    void SetSheet(CSheet* sheet) { m_pSheet = sheet; }
    CDataSet* GetDataSet() const { return m_pDataSet; }
    void SetDataSet(CDataSet* data) { m_pDataSet = data; }

    // The sheet's first request whose data set is the graph's; null when none.
    CFormInterface* FindRequest() const;

    CXAxis* GetXAxis() const { return m_pXAxis; }
    void SetXAxis(CXAxis* axis) { m_pXAxis = axis; }
    CYAxis* GetYAxis() const { return m_pYAxis; }
    void SetYAxis(CYAxis* axis) { m_pYAxis = axis; }
    // Takes the graph out of the graph lists of its Y axis, then of its X axis.
    void DetachAxes();

    // The slot range the X axis needs for the graph's data; 0 without data, outputs untouched.
    virtual int GetDataRange(int& /*first*/, int& /*last*/, int& /*total*/) { return 0; }
    // The lowest and highest value over the shown slots; 0 without values, outputs untouched.
    virtual int GetMinMax(double& /*min*/, double& /*max*/) { return 0; }

protected:
    CSheet* m_pSheet = nullptr;
    CDataSet* m_pDataSet = nullptr;
    CXAxis* m_pXAxis = nullptr;
    CYAxis* m_pYAxis = nullptr;
};

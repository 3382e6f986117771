#pragma once
// A graph as its axes see it so far: the data set it reads and the request that holds it.

#include "MorrChart/MorrChartApi.h"
#include "MorrChart/core/MoObject.h"

class CDataSet;
class CFormInterface;
class CSheet;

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

protected:
    CSheet* m_pSheet = nullptr;
    CDataSet* m_pDataSet = nullptr;
};

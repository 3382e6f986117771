#pragma once
// The X-axis scroll bar under a sheet (element SCROLLBAREX). So far only what the sheet asks of
// it: placed on the chart's scale-bar strip with its page step and bound to the sheet.

#include "MorrChart/MorrChartApi.h"
#include "MorrChart/core/MoObject.h"

class CSheet;

class MORR_CHART_API CXAxisScrollBarEx : public CMoObject {
public:
    CXAxisScrollBarEx();
    ~CXAxisScrollBarEx() override;

    virtual void Create(CRect rect, int step, CSheet* sheet);
    CSheet* GetSheet() const { return m_pSheet; }
    int GetStep() const { return m_nStep; }

protected:
    CSheet* m_pSheet = nullptr;
    int m_nStep = 0;
};

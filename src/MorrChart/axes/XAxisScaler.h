#pragma once
// The X-axis range scaler of one pane (never written to the chart file). So far only its binding
// to the pane, which is what the sheet asks of it.

#include "MorrChart/MorrChartApi.h"
#include "MorrChart/core/MoObject.h"

class CSubFrame;

class MORR_CHART_API CXAxisScaler : public CMoObject {
public:
    CXAxisScaler();
    ~CXAxisScaler() override;

    virtual void SetFrame(CSubFrame* pane) { m_pFrame = pane; }
    CSubFrame* GetFrame() const { return m_pFrame; }

protected:
    CSubFrame* m_pFrame = nullptr;
};

#pragma once
// The base of every drawing tool (element TRENDLINE). So far only what the sheet asks of a tool:
// its binding to sheet, axes and pane, its copy, and the shift of its anchors when an X axis
// gains or loses slots.

#include "MorrChart/MorrChartApi.h"
#include "MorrChart/core/MoObject.h"

class CSheet;
class CSubFrame;
class CXAxis;
class CYAxis;

class MORR_CHART_API CTrendLineBase : public CMoObject {
public:
    CTrendLineBase();
    ~CTrendLineBase() override;

    void SetAxis(CSheet* sheet, CXAxis* xAxis, CYAxis* yAxis, CSubFrame* pane);
    CSheet* GetSheet() const { return m_pSheet; }
    CSubFrame* GetFrame() const { return m_pFrame; }
    CXAxis* GetXAxis() const { return m_pXAxis; }
    CYAxis* GetYAxis() const { return m_pYAxis; }

    // A copy placed in the same pane; null when the tool cannot be copied.
    virtual CTrendLineBase* Clone() { return nullptr; }
    // The X axis's index count changed by delta.
    virtual void OnXAxisMove(CXAxis*, int) {}

protected:
    CSheet* m_pSheet = nullptr;
    CXAxis* m_pXAxis = nullptr;
    CYAxis* m_pYAxis = nullptr;
    CSubFrame* m_pFrame = nullptr;
};

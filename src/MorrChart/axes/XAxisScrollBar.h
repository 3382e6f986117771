#pragma once
// A scale bar tied to the shown range of one X axis of a sheet. The bar's positions run opposite
// to the axis's slots: with T slots the bar's total is T - 1, its start T - 1 - show end (the
// thumb's left edge stands for the oldest shown bar) and its end T - 1 - show start.

#include "MorrChart/MorrChartApi.h"
#include "MorrChart/axes/ScaleBar.h"

class CSheet;
class CXAxis;

class MORR_CHART_API CXAxisScrollBar : public CScaleBar {
public:
    CXAxisScrollBar();
    ~CXAxisScrollBar() override;

    // Moves the bound axis to the bar's positions and has the sheet recompute its axes (this bar
    // left out); nothing without an axis that has slots.
    void SetScrollRange(int start, int end) override;
    // The bar takes the axis's range and, through SetScrollRange, hands it back. 1 when it acted.
    int Update() override;
    // The bar takes the axis's range.
    void UpdateAxis() override;

    CXAxis* GetXAxis() const { return m_pXAxis; }
    void SetXAxis(CXAxis* axis) { m_pXAxis = axis; }
    CSheet* GetSheet() const { return m_pSheet; }
    void SetSheet(CSheet* sheet) { m_pSheet = sheet; }

protected:
    // The axis's range in the bar's positions, and the layout after it; false without an axis
    // that has slots.
    bool FollowAxis();
    // The axis's show start and end for the bar's positions.
    void ApplyToAxis(int start, int end);

    CXAxis* m_pXAxis = nullptr;
    CSheet* m_pSheet = nullptr;
};

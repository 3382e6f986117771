#pragma once
// The X axis of three-line-break charts (element XAXISTHREELINEBREAK): each slot is a line of the
// graph's period list. A line's date is that of its last bar; a reversal line's range starts
// where the line before it ended.

#include "MorrChart/MorrChartApi.h"
#include "MorrChart/axes/XAxisPeriods.h"

class MORR_CHART_API CXAxisThreeLineBreak : public CXAxisPeriods {
public:
    CXAxisThreeLineBreak();
    ~CXAxisThreeLineBreak() override;

    using CXAxis::Draw;
    using CXAxis::GetData;
    using CXAxis::GetDate;
    std::string GetData(int idx) override;
    // The date of the line's last bar; -1 outside the lines.
    int GetDate(int idx) override;
    // Year and month marks under the lines and both end posts, whatever the scale type.
    void Draw(QPainter& dc, const CRect& axisRect, const CRect& graphRect, int labels) override;

    CXAxisLabels GetLineLabels(const CRect& axisRect, CSize digit);
};

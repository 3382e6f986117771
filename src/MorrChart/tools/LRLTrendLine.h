#pragma once
// The least-squares line of the closes between the bars of the two anchors (tool 717). Only the
// anchors' bars matter: the line's ends are computed from the data, from the newer bar to the
// older one. Base of the regression channels.

#include "MorrChart/tools/StraightTrendLine.h"

class MORR_CHART_API CLRLTrendLine : public CStraightTrendLine {
public:
    static constexpr int kCode = 717;
    CLRLTrendLine();

    // The fit over the anchors' bars: slots lo (newer) and hi (older), clamped to the bars that
    // exist, and the line's values there. Bars without a close are left out of the fit. False
    // without a data set or without a close in the range.
    bool GetLine(int& lo, int& hi, double& loValue, double& hiValue) const;

    // An end's column (2 pixels either side) grabs the anchor on that side, the line moves all.
    int HitTest(CPoint point) override;
    CTrendLineBase* Clone() override;
    // The line on the own pane; focused and tracking add a marker down the pane at each end.
    void DrawLine(QPainter* dc, int mode) override;
};

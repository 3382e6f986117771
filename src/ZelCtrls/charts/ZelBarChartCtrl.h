#pragma once
// The bar chart of a screen ("ZelBarChart"): the frame's bars sharing the plot's width, each
// with its label written downwards under it. Real-time packets refresh it when one of its
// variables changed.

#include "ZelChartFrame.h"

class ZEL_CTRLS_API CZelBarChartCtrl : public CZelChartFrame {
public:
    CZelBarChartCtrl();

    static CDefaultMap& ClassDefaults();

    void InitControl(const CXMLNode& node) override;
    void RealTimeUpdate() override;
    using CZelChartFrame::RealTimeUpdate;

protected:
    void LoadSeries() override;
    int LabelBottom(const CRect& client, CSize rangeExtent) const override;
    void DrawContent(QPainter& dc, const CRect& client, const CRect& inner, bool labels) override;
};

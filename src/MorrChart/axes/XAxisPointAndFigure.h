#pragma once
// The X axis of point-and-figure charts (element XAXISPOINTANDFIGURE): each slot is a column of
// the graph's period list. A column is labelled with the dates (or times) of its first and last
// bar; positions give a column's right edge.

#include "MorrChart/MorrChartApi.h"
#include "MorrChart/axes/XAxisPeriods.h"

class MORR_CHART_API CXAxisPointAndFigure : public CXAxisPeriods {
public:
    CXAxisPointAndFigure();
    ~CXAxisPointAndFigure() override;

    using CXAxis::GetData;
    // The date or time range of the column in slot idx; empty outside the columns.
    std::string GetData(int idx) override;
    void DrawDateAxis(QPainter& dc, const CRect& axisRect, const CRect& graphRect, int labels) override;
    // Intraday columns get no labels.
    void DrawTimeAxis(QPainter&, const CRect&, const CRect&, int) override {}

    // The label walk: year marks between the columns, posts on the newest and oldest shown column.
    CXAxisPostedLabels GetColumnLabels(const CRect& axisRect, CSize digit, int labels);

protected:
    using CXAxis::MapPos;
    // The right edge of slot d: no half-slot shift.
    int MapPos(int right, double fact, double d) override;
};

#pragma once
// The X-axis kinds of the chart-type graphs. So far each is an X axis with its own element name
// and kind code, which is what the sheet's reader needs to make and write them.

#include "MorrChart/MorrChartApi.h"
#include "MorrChart/axes/XAxis.h"

class MORR_CHART_API CXAxisPointAndFigure : public CXAxis {
public:
    CXAxisPointAndFigure();
    ~CXAxisPointAndFigure() override;
};

class MORR_CHART_API CXAxisReverseCurve : public CXAxis {
public:
    CXAxisReverseCurve();
    ~CXAxisReverseCurve() override;
};

class MORR_CHART_API CXAxisCandleVolume : public CXAxis {
public:
    CXAxisCandleVolume();
    ~CXAxisCandleVolume() override;
};

class MORR_CHART_API CXAxisThreeLineBreak : public CXAxis {
public:
    CXAxisThreeLineBreak();
    ~CXAxisThreeLineBreak() override;
};

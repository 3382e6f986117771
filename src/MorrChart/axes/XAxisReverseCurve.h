#pragma once
// The X axis of reverse-curve charts (element XAXISREVERSECURVE): no slots, a continuous value
// scale (the graph's volume averages) growing to the right, labelled in plain units, thousands
// (" K") or millions (" M") by the middle of the range. Its positions are not bar indexes, so
// the zoom handle leaves it alone.

#include "MorrChart/MorrChartApi.h"
#include "MorrChart/axes/XAxis.h"

#include <string>

class MORR_CHART_API CXAxisReverseCurve : public CXAxis {
public:
    CXAxisReverseCurve();
    ~CXAxisReverseCurve() override;

    using CXAxis::GetData;
    using CXAxis::GetDIdx;
    using CXAxis::GetPos;
    std::string GetData(double d) override { return FormatLabel(d); }
    void Draw(QPainter& dc, const CRect& axisRect, const CRect& graphRect, int labels) override;
    // Pixels per unit of value; the width itself when the range is empty.
    double GetFact(double width) override;
    // The value at x.
    double GetDIdx(const CRect& rect, int x) override;
    int GetIdx(const CRect& rect, int x) override;
    int GetPos(const CRect& rect, double d) override;
    int GetPos(const CRect& rect, int idx) override;

    // The range of the values and, from its middle, the unit of the labels.
    void SetValueRange(double min, double max);
    double GetValueMin() const { return m_dMin; }
    double GetValueMax() const { return m_dMax; }
    double GetUnit() const { return m_dUnit; }
    const std::string& GetUnitText() const { return m_strUnit; }
    // The value in the axis's unit with thousands separators and the unit's suffix; two decimals
    // only below thousands and with decimals on.
    std::string FormatLabel(double v) const;
    int GetDecimals() const { return m_bDecimals; }
    void SetDecimals(int decimals) { m_bDecimals = decimals; }

    // The value marks of the strip; they carry their own measured rectangles.
    CXAxisLabels GetValueLabels(const CRect& axisRect,
                                const std::function<CSize(const std::string&)>& measure);

protected:
    // Slot positions keep the plain mapping.
    int MapPos(int right, double fact, int idx) override;
    // The pixel of value d for the right end (the maximum) and a factor.
    int MapPos(int right, double fact, double d) override;

private:
    // max - min, or 1 for an empty range.
    double GetRange() const;

    double m_dMin = 0;
    double m_dMax = 0;
    double m_dUnit = 1.0;
    std::string m_strUnit;
    int m_bDecimals = 0;
};

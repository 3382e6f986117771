#pragma once
// The X axis of candle-volume charts (element XAXISCANDLEVOLUME): each bar's slot is as wide as
// its volume, the empty span slots as wide as an average bar. D-indexes count volume from the
// right edge of slot 0; the candle-volume graph hands the axis its total volume, the average
// volume (slot width) and the volume of the shown bars.
//
// Positions go through a table of cumulative slot widths, rebuilt when the data, the spans, the
// total or the graph's totals change, so that mapping one slot costs the same wherever it lies.

#include "MorrChart/MorrChartApi.h"
#include "MorrChart/axes/XAxis.h"

#include <vector>

class MORR_CHART_API CXAxisCandleVolume : public CXAxis {
public:
    CXAxisCandleVolume();
    ~CXAxisCandleVolume() override;

    int Update() override;
    void RTUpdate(int pending) override;

    using CXAxis::GetData;
    using CXAxis::GetDIdx;
    using CXAxis::GetPos;
    // The label of the slot whose width holds d; empty when none does.
    std::string GetData(double d) override;
    // d less the centre of the slot that holds it.
    double GetDIdxOffset(double d) override;
    // The first shown data slot (or right-span slot) whose right edge, in volume from the
    // axis's right end, is at or beyond d; -1 when none is.
    int DIdxToIdx(double d) override;
    // The centre of slot i in volume units; 0 when i is not a slot.
    double IdxToDIdx(int i) override;
    void DrawDateAxis(QPainter& dc, const CRect& axisRect, const CRect& graphRect, int labels) override;
    // Pixels per unit of volume.
    double GetFact(double width) override;
    double GetDIdx(const CRect& rect, int x) override;
    // The shown slot under x by the slots' widths; a slot of no volume is never under it.
    int GetIdx(const CRect& rect, int x) override;
    int GetPos(const CRect& rect, double d) override;
    // As above in the rectangle; 0 while the data set has no volume.
    int GetPos(const CRect& rect, int idx) override;
    double GetSpanChange(int n) override;

    double GetTotalVolume() const { return m_dTotalVolume; }
    void SetTotalVolume(double volume) { m_dTotalVolume = volume; }
    double GetShownVolume() const { return m_dShownVolume; }
    void SetShownVolume(double volume) { m_dShownVolume = volume; }
    double GetSlotWidth() const { return m_dSlotWidth; }
    void SetSlotWidth(double width) { m_dSlotWidth = width; }

    // The room a bar's volume takes: none for a missing or negative volume.
    static double BarVolume(double volume);
    // Width of slot i in volume units: its bar's volume (a missing or negative volume takes no
    // room), the slot width for slots without a bar.
    double GetSlotVolume(int i) const;
    // The widths of slots 0 to show start - 1.
    double GetStartOffset();
    // The empty span slots shown right of the newest bar and left of the oldest one.
    int GetEmptyRight() const;
    int GetEmptyLeft() const;

    // The label walk of the strip: the level marks and the two end posts at their bars' centres.
    CXAxisPostedLabels GetVolumeLabels(const CRect& axisRect, CSize digit);

protected:
    using CXAxis::MapPos;
    // The centre of slot i for a right edge: the widths of the shown slots right of it, plus half
    // its own.
    int MapPos(int right, double fact, int idx) override;

private:
    // (empty right + empty left) x slot width + shown volume: the volume the graph rect spans.
    double GetDenominator() const;
    int GetVolumeCount() const;
    // The widths of slots 0 to k - 1 (beyond the table, slot widths).
    double GetPrefix(int k);
    void RebuildWidths();

    double m_dTotalVolume = 0;
    double m_dShownVolume = 0;
    double m_dSlotWidth = 0;

    // What the width table was built from.
    struct WidthKey {
        const double* volumes = nullptr;
        size_t count = 0;
        int rightSpan = -1;
        int total = -1;
        double slotWidth = 0;
        double totalVolume = 0;
        bool operator==(const WidthKey&) const = default;
    };
    WidthKey MakeWidthKey() const;
    WidthKey m_widthKey;
    bool m_bWidthsValid = false;
    std::vector<double> m_arPrefix; // m_arPrefix[k]: widths of slots 0 to k - 1
};

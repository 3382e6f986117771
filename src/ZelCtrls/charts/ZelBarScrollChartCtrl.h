#pragma once
// The bar scroll chart of a screen ("ZelBarScrollChart"): the frame's bars at a fixed width of
// 20 pixels, 22 apart, with a scroll bar under the plot whose thumb the user drags through the
// series when the bars do not fit. Only Update refreshes it (real-time packets do not); Update
// and a size change scroll back to the first bar. Dragging repaints only the bar strip and the
// track, and the strip leaves the value labels beside the plot in place.

#include "ScrollThumb.h"
#include "ZelChartFrame.h"

class ZEL_CTRLS_API CZelBarScrollChartCtrl : public CZelChartFrame {
public:
    CZelBarScrollChartCtrl();

    static CDefaultMap& ClassDefaults();

    void InitControl(const CXMLNode& node) override;

    // Hover, or a drag step while the thumb is held.
    void OnChartMouseMove(const CPoint& point) override;
    void OnChartButtonDown(const CPoint& point) override;
    void OnChartButtonUp(const CPoint& point) override;
    void OnChartSize(int cx, int cy) override;

    int GetFirstBar() const { return m_nFirstBar; }
    bool IsDragging() const { return m_bDragging; }
    const zel::chart::SScrollBar& GetScrollBar() const { return m_scroll; }

protected:
    void LoadSeries() override;
    int LabelBottom(const CRect& client, CSize rangeExtent) const override;
    void DrawContent(QPainter& dc, const CRect& client, const CRect& inner, bool labels) override;

private:
    // The bars from the first bar on, their labels, and the axis grid behind them, inside the
    // inner rectangle down to 20 pixels above the client's bottom.
    void DrawBarStrip(QPainter& dc, const CRect& client);
    void DrawScrollBar(QPainter& dc);
    CRect StripRect() const;

    int m_nFirstBar = 0;
    bool m_bDragging = false;
    zel::chart::SScrollBar m_scroll;
    CRect m_rcInner;
    CRect m_rcClient;
    int m_nLastX = 0;
    bool m_bLayoutPending = true;
};

#pragma once
// The zoom handle of one pane (never written to the chart file). A left-button drag across the
// pane draws a band on the chart's back buffer: dragged sideways it zooms the X axis to the
// bars under the band (to the right) or shows every slot again (to the left); dragged down it
// fixes the Y axis to the values at its edges, dragged up it returns the Y axis to its automatic
// range. Tags at the band's edges show the bars' labels or the values while dragging.

#include "MorrChart/MorrChartApi.h"
#include "MorrChart/core/MoDragObject.h"
#include "MorrChart/core/RestoreImg.h"

#include <string>

class CSubFrame;

class MORR_CHART_API CXAxisScaler : public CMoDragObject {
public:
    enum Mode : int { ZOOM_NONE = 0, ZOOM_X = 1, ZOOM_Y = 2 };
    // The pointer must move this far from the press before the band appears.
    static constexpr int kThreshold = 10;
    static constexpr unsigned kCursorX = 8013;
    static constexpr unsigned kCursorY = 8017;

    CXAxisScaler();
    ~CXAxisScaler() override;

    // Binds the pane and takes the drag base from its chart.
    virtual void SetFrame(CSubFrame* pane);
    CSubFrame* GetFrame() const { return m_pFrame; }

    // Only in the select mode, in a pane whose X axis is indexed.
    int HitTest(CPoint point) override;
    void OnDragStart(QPainter* dc, CPoint offset) override;
    void OnDragging(QPainter* dc, CPoint point) override;
    void OnDragEnd(QPainter* dc, CPoint point) override;
    void DrawDragImage(QPainter* dc) override;
    void OnCaptureChanged(QWidget* window) override;

    void DrawStartIdxTag(QPainter& dc);
    void DrawEndIdxTag(QPainter& dc);
    void DrawStartValTag(QPainter& dc);
    void DrawEndValTag(QPainter& dc);
    // Zooms the axes to a band between the two points by the current mode.
    void ApplyZoom(int x1, int y1, int x2, int y2);

    int GetZoomMode() const { return m_nZoomMode; }
    CRect GetBand() const { return m_rcBand; }

private:
    // Puts back what the tag covered and, when show, draws the tag at (left, top).
    void DrawTag(QPainter& dc, CRestoreImg& saved, bool show, int left, int top, const std::string& text);
    void RestoreTags(QPainter* dc);

    CSubFrame* m_pFrame = nullptr;
    CRect m_rcBand;
    int m_nZoomMode = ZOOM_NONE;
    CRestoreImg m_imgStartTag;
    CRestoreImg m_imgEndTag;
};

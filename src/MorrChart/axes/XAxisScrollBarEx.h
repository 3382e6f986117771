#pragma once
// The X-axis scroll bar under a sheet (element SCROLLBAREX): a scale bar bound to the sheet's X
// axis numbered XAXISIDX, with zoom buttons (plus and minus), grips at both ends of the thumb
// that move one end of the view, double-click shortcuts (widen to the oldest or newest bar, show
// everything and back) and a play mode that steps the view toward the newest bar, or widens it,
// on a timer of the chart's thread until the view reaches the newest bar or the chart's play flag
// is cleared by a click.

#include "MorrChart/MorrChartApi.h"
#include "MorrChart/axes/XAxisScrollBar.h"

#include <memory>

class CMoChart;
class QTimer;

class MORR_CHART_API CXAxisScrollBarEx : public CXAxisScrollBar {
public:
    // Drag parts beyond the scale bar's.
    enum : int {
        PART_LEFT_GRIP = 5,
        PART_RIGHT_GRIP = 6,
        PART_ZOOM_IN = 7,
        PART_ZOOM_OUT = 8,
        PART_DBLCLK = 10,
    };
    // Menu commands.
    static constexpr int kCmdProperty = 10102;
    static constexpr int kCmdPlayMove = 10170;
    static constexpr int kCmdPlayWiden = 10171;
    // Cursors: over a grip and while dragging one, over the thumb, starting a thumb or grip drag.
    static constexpr unsigned kCursorGrip = 8011;
    static constexpr unsigned kCursorThumb = 8012;
    static constexpr unsigned kCursorDrag = 8013;
    static constexpr int kGrip = 12;

    CXAxisScrollBarEx();
    // Stops playing: nothing touches the axis or the chart afterwards.
    ~CXAxisScrollBarEx() override;
    void InitProperty() override;

    // Placed on the rectangle with a total of 100 (the total argument is not used), bound to the
    // sheet, then given the range 0 to 110 of 110. 1.
    int Create(CRect rect, int total, CSheet* sheet);

    // As the plain bar, but only with a total and when the axis does not already show that range.
    void SetScrollRange(int start, int end) override;
    void CalcRect() override;
    void Draw(QPainter* dc) override;
    int OnLButtonDown(unsigned flags, CPoint& point) override;
    int OnLButtonUp(unsigned flags, CPoint& point) override;
    int OnLButtonDblClk(unsigned flags, CPoint& point) override;
    int OnMouseMove(unsigned flags, CPoint& point) override;
    void OnCaptureChanged(QWidget* window) override;
    int MakeupRMenu(QMenu* menu, CPoint& point, int flag) override;
    int ExecuteRMenu(int command, CPoint& point) override;
    // XAXISIDX binds the axis of that index when the sheet has it; the rest goes to the scale bar.
    int ReadDataHook(const CXMLNode& element) override;

    // The grips over the thumb's ends, the page regions beside it.
    void UpdateGrips();
    // The width the bar needs to show the smallest page.
    int GetThumbPos();

    CRect GetLeftGripRect() const { return m_rcLeftGrip; }
    CRect GetRightGripRect() const { return m_rcRightGrip; }
    CRect GetZoomInRect() const { return m_rcZoomIn; }
    CRect GetZoomOutRect() const { return m_rcZoomOut; }
    int IsExpanded() const { return m_bExpanded; }

    // Play: mode 0 moves the view toward the newest bar, 1 widens it that way.
    void StartPlay(int mode);
    bool IsPlaying() const;
    int GetPlayMode() const { return m_nPlayMode; }
    int GetPlayInterval() const { return m_nPlayInterval; }
    // One step of play, as the timer runs it.
    void OnPlayTimer();

    // The index of the bound axis; "0" before any binding.
    std::string GetPropXAxisIdx() const;
    void SetPropXAxisIdx(const std::string& text);

private:
    CMoChart* GetChart() const;
    // Binds the sheet's X axis of that index; false (binding kept) when the sheet has none.
    bool BindXAxis(int index);
    void ZoomIn(int minPage, int threshold);
    void ZoomOut();
    // A zoom button under the point zooms; the page shrinks to minPage below threshold.
    void PressZoomButton(CPoint point, int minPage, int threshold);
    // Layout, axis and grips after the position changed.
    void Moved();
    void GripDrag(int x);
    void StopPlay();

    CRect m_rcLeftGrip;
    CRect m_rcRightGrip;
    CRect m_rcZoomIn;
    CRect m_rcZoomOut;
    int m_nSavedStart = -1;
    int m_nSavedEnd = -1;
    int m_bExpanded = 0;
    int m_nExpandStart = 0;
    int m_nExpandEnd = 0;
    int m_nPlayStep = 1;
    int m_nPlayMode = 0;
    int m_nPlayInterval = 100;
    int m_nXAxisIdx = 0;
    std::unique_ptr<QTimer> m_pPlayTimer;
};

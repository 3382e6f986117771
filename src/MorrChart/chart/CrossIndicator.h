#pragma once
// The cross-hair of the chart's cross-hair mode: a vertical line through the bar under the pointer
// and a horizontal line at the pointer's value in every pane sharing those axes, with the bar's
// date or time and the value in label boxes on the axes, and the bar reported to the form script
// (ONBEGINREPORTPRICE, ONREPORTPRICE, ONENDREPORTPRICE). The arrow keys move it one bar or one
// value step.
//
// The cross is drawn over the blitted back buffer, never into it: following the mouse repaints
// only the old and new line and label rectangles from the unchanged back buffer, so the chart is
// never redrawn for it, and clearing the cross gives back the chart's picture exactly.

#include "MorrChart/MorrChartApi.h"
#include "MorrChart/core/MoObject.h"

#include <vector>

class CMoChart;
class CSheet;
class CSubFrame;
class CXAxis;
class CYAxis;
class QFontMetrics;

class MORR_CHART_API CCrossIndicator : public CMoObject {
public:
    CCrossIndicator();
    ~CCrossIndicator() override;

    int SetChart(CMoChart* chart);

    void Draw(QPainter* dc) override;
    void RTUpdate(int flag) override;
    int OnMouseMove(unsigned flags, CPoint& point) override;
    int OnKeyDown(int key) override;
    void OnCaptureChanged(QWidget* window) override;

    virtual void ReportPrice();
    virtual void EndReportPrice();
    virtual void BeginReportPrice();

    int IsReporting() const { return m_bReporting; }
    int IsDrawn() const { return m_bDrawn; }
    double GetCurPos() const { return m_dCurPos; }
    double GetCurVal() const { return m_dCurVal; }
    CSubFrame* GetCurFrame() const { return m_pCurFrame; }

private:
    // One line or label box of the cross as it lies on the screen.
    struct CrossPart {
        enum Kind { LINE, XLABEL, YLABEL } kind;
        CSubFrame* pane;
        CRect rect;     // the area it covers
        int at;         // x of a vertical line or X label, y of a horizontal line or Y label
        CRect axisRect; // the strip a label sits on
        int align;
        std::string text;
    };
    std::vector<CrossPart> Layout(const QFontMetrics& metrics) const;
    // Repaints the areas of the parts from the back buffer.
    void Refresh(const std::vector<CrossPart>& parts) const;
    std::vector<CrossPart> CurrentParts() const;
    void ClearCross();
    // Fires ONREPORTPRICE for bar index idx of the X axis's data.
    void ReportBar(CSheet* sheet, CXAxis* axis, int idx);
    // Every graph on the current X axis shows bar index idx in its legend and tool tip, and the
    // panes of that axis bring their legends up to date.
    void ShowBar(int idx);
    int MoveBar(int step);
    void MoveValue(int step);

    CMoChart* m_pChart = nullptr;
    CSheet* m_pCurSheet = nullptr;
    CSubFrame* m_pCurFrame = nullptr;
    CXAxis* m_pCurXAxis = nullptr;
    CYAxis* m_pCurYAxis = nullptr;
    double m_dCurPos = 0;
    double m_dCurVal = 0;
    int m_bReporting = 0;
    int m_bRearm = 0;
    int m_bDrawn = 0;
    // What the screen shows now, so a change repaints exactly those areas.
    std::vector<CrossPart> m_arShown;
    CPoint m_ptLast{-1, -1};
};

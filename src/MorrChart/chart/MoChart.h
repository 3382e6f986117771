#pragma once
// The chart control as its objects see it: the list of objects holding the mouse, the focused
// object, the cursor and the back-buffer image that the chart paints and shows. Objects draw
// their feedback into that image, never straight on the screen.

#include "MorrChart/MorrChartApi.h"

#include <QFont>
#include <QImage>

#include <vector>

class CMoObject;

class MORR_CHART_API CMoChart {
public:
    CMoChart();
    virtual ~CMoChart();
    CMoChart(const CMoChart&) = delete;
    CMoChart& operator=(const CMoChart&) = delete;

    // The capture list: an object is in it once, from its press to its release.
    void SetCapture(CMoObject* object);
    void ReleaseCapture(CMoObject* object);
    const std::vector<CMoObject*>& GetCaptureList() const { return m_arCapture; }

    CMoObject* GetFocusObject() const { return m_pFocusObject; }
    void SetFocusObject(CMoObject* object) { m_pFocusObject = object; }

    void SetCursor(unsigned cursorId) { m_nCursor = cursorId; }
    unsigned GetCursor() const { return m_nCursor; }

    QImage& GetBackBuffer() { return m_imgBack; }
    // Asks the window to repaint from the back buffer; a chart without a window does nothing.
    virtual void Invalidate() {}

    // The drawing mode: 0 is the default one, anything else a drawing tool.
    int GetChartBrush() const { return m_nChartBrush; }
    void SetChartBrush(int brush) { m_nChartBrush = brush; }

    // The font labels are measured and drawn in.
    const QFont& GetFont() const { return m_font; }
    void SetFont(const QFont& font) { m_font = font; }

    // Non-zero while the left button is held on the chart: new bars then move the view with them.
    int IsXLocked() const { return m_bXLocked; }
    void SetXLocked(int locked) { m_bXLocked = locked; }

private:
    std::vector<CMoObject*> m_arCapture;
    CMoObject* m_pFocusObject = nullptr;
    unsigned m_nCursor = 0;
    QImage m_imgBack;
    QFont m_font;
    int m_bXLocked = 0;
    int m_nChartBrush = 0;
};

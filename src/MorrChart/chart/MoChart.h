#pragma once
// The chart control as its objects see it: the list of objects holding the mouse, the focused
// object, the cursor and the back-buffer image that the chart paints and shows, the form it
// belongs to, its feature mask and the colour and thickness of new drawings. Objects draw their
// feedback into that image, never straight on the screen.

#include "MorrChart/MorrChartApi.h"
#include "ZelCommon/ColorRef.h"
#include "ZelCommon/Geometry.h"

#include <QFont>
#include <QImage>

#include <map>
#include <memory>
#include <string>
#include <vector>

class CGraphBase;
class CMoObject;
class CPropertyObject;
class CSheet;
class CXAxis;
class CYAxis;

// Posted to the chart window: delete a graph dragged out of it (first the sheet, then the graph).
constexpr unsigned UM_DELETE_GRAPH = 2033;
class IZelForm;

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
    // An object about to be deleted leaves the capture list and, when it holds it, the focus, so
    // that no later input reaches it.
    void ForgetObject(const CMoObject* object);

    void SetCursor(unsigned cursorId) { m_nCursor = cursorId; }
    unsigned GetCursor() const { return m_nCursor; }

    QImage& GetBackBuffer() { return m_imgBack; }
    // Asks the window to repaint from the back buffer; a chart without a window does nothing.
    virtual void Invalidate() {}
    virtual void InvalidateRect(const CRect&) { Invalidate(); }
    // Where a sheet's X-axis scroll bar goes: the bottom 20 pixels of the chart.
    virtual CRect GetScaleBarRect();

    // The form the chart is a control of; null when it has none.
    IZelForm* GetForm() const { return m_pForm; }
    void SetForm(IZelForm* form) { m_pForm = form; }
    // Feature bits switched off while the form runs.
    unsigned GetDisableMask() const { return m_nDisableMask; }
    void SetDisableMask(unsigned mask) { m_nDisableMask = mask; }

    // Colour and line thickness given to new drawings.
    COLORREF GetLineFg() const { return m_clrLine; }
    void SetLineFg(COLORREF colour) { m_clrLine = colour; }
    int GetLineThickness() const { return m_nLineThickness; }
    void SetLineThickness(int thickness) { m_nLineThickness = thickness; }

    // The drawing mode: 0 is the default one, anything else a drawing tool.
    int GetChartBrush() const { return m_nChartBrush; }
    void SetChartBrush(int brush) { m_nChartBrush = brush; }

    // The font labels are measured and drawn in.
    const QFont& GetFont() const { return m_font; }
    void SetFont(const QFont& font) { m_font = font; }

    // Non-zero while the left button is held on the chart: new bars then move the view with them.
    int IsXLocked() const { return m_bXLocked; }
    void SetXLocked(int locked) { m_bXLocked = locked; }

    // The client rectangle (0, 0, width, height); the back buffer has the window's size.
    virtual CRect GetRect() { return {0, 0, m_imgBack.width(), m_imgBack.height()}; }
    // The object under the current button press; cleared on release.
    CMoObject* GetPressedObj() const { return m_pPressedObj; }
    void SetPressedObj(CMoObject* object) { m_pPressedObj = object; }
    // Runs the form script's handler of a chart event; a chart without a form does nothing.
    virtual void CallEvent(const std::string& /*event*/, const std::string& /*args*/) {}
    // Moves a dragged graph to the pane under the point; 0 when it refused.
    virtual int ProcessDragAndDrop(CGraphBase* /*graph*/, CPoint /*point*/) { return 0; }
    // Indicator name to Y-axis group number text; "" for a name the table does not hold.
    std::string GetYAxisGrp(const std::string& name) const;
    void SetYAxisGrp(const std::string& name, const std::string& group) { m_mapYAxisGrp[name] = group; }
    // UM_DELETE_GRAPH: queued, so the graph is never deleted inside its own handler. Dropped when
    // the chart or the graph is gone by the time it arrives.
    void PostDeleteGraph(CSheet* sheet, CGraphBase* graph);
    // Its arrival: the sheet deletes the graph.
    virtual void OnDeleteGraph(CSheet* sheet, CGraphBase* graph);
    // A new axis owned by the sheet, its element in front of the sheet's panes; the X axis of the
    // kind named ("XAxisPointAndFigure" and the other chart-type kinds, else a plain one). Null
    // when the sheet cannot take it (an X axis needs a request).
    CXAxis* AppendEmptyXAxis(CSheet* sheet, const std::string& kind);
    CYAxis* AppendEmptyYAxis(CSheet* sheet);
    // The chart window's tool tip: one tool whose text and rectangle the graph under the mouse
    // rewrites. A chart without a window has none and ignores the calls.
    virtual int HasToolTip() { return 0; }
    virtual void SetToolTipTool(const std::string& /*text*/, const CRect& /*rect*/) {}
    virtual void ActivateToolTip(int /*active*/) {}
    virtual void RefreshToolTip() {}
    // The chart's settings dialog opened on one object's properties; 0 when it did not run.
    virtual int ModalChartSetDlg(CPropertyObject* /*object*/) { return 0; }

private:
    std::vector<CMoObject*> m_arCapture;
    CMoObject* m_pFocusObject = nullptr;
    unsigned m_nCursor = 0;
    QImage m_imgBack;
    QFont m_font;
    int m_bXLocked = 0;
    int m_nChartBrush = 0;
    CMoObject* m_pPressedObj = nullptr;
    std::map<std::string, std::string> m_mapYAxisGrp;
    // Expires with the chart, so a queued message arriving later is dropped.
    std::shared_ptr<int> m_pAlive = std::make_shared<int>(0);
    IZelForm* m_pForm = nullptr;
    unsigned m_nDisableMask = 0xBA32;
    COLORREF m_clrLine = 0x0000FF;
    int m_nLineThickness = 2;
};

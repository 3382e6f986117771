#pragma once
// One pane of a sheet (element SUBFRAME): a band of the page holding graphs. It owns its graphs
// (kept in drawing order and in the order they came), lists the sheet's X and Y axes they are
// drawn against (the axes belong to the sheet; one axis may be listed by several panes) and
// keeps the settings of its property table. The sheet draws it in passes, one pass over every
// pane before the next.

#include "MorrChart/MorrChartApi.h"
#include "MorrChart/axes/XAxis.h"
#include "MorrChart/axes/YAxis.h"
#include "MorrChart/core/MoObject.h"
#include "ZelCommon/FormColor.h"

#include <string>
#include <vector>

class CGraphBase;
class CMoChart;
class CSheet;

class MORR_CHART_API CSubFrame : public CMoObject {
public:
    CSubFrame();
    // Deletes the graphs; the axes and the drawing tools are the sheet's.
    ~CSubFrame() override;
    void InitProperty() override;

    // The rectangle first, then the sheet, so the areas are laid out on the next geometry
    // change. The name is not used. 1.
    int Create(const std::string& name, CRect rect, CSheet* sheet);
    CSheet* GetSheet() const { return m_pSheet; }
    CMoChart* GetChart() const;
    int GetChartBrush() const;
    void Invalidate();

    // Graphs. Positions out of range answer null or change nothing.
    void AppendGraph(CGraphBase* graph);
    void RemoveGraphAt(int i);
    CGraphBase* GetGraph(int i) const;
    CGraphBase* GetGraphByInsertOrder(int i) const;
    int GetGraphCnt() const { return static_cast<int>(m_arGraph.size()); }
    const std::vector<CGraphBase*>& GetGraphArr() const { return m_arGraph; }

    // Axes: listed once each; an axis no graph uses any more stays until AxisCleaning.
    void AppendXAxis(CXAxis* axis);
    void AppendYAxis(CYAxis* axis);
    void AxisCleaning();
    CXAxis* GetXAxis() const { return m_arXAxis.empty() ? nullptr : m_arXAxis.front(); }
    CYAxis* GetYAxis() const { return m_arYAxis.empty() ? nullptr : m_arYAxis.front(); }
    CXAxis* GetXAxis(int i) const;
    CYAxis* GetYAxis(int i) const;
    int GetXAxisCnt() const { return static_cast<int>(m_arXAxis.size()); }
    int GetYAxisCnt() const { return static_cast<int>(m_arYAxis.size()); }
    const std::vector<CXAxis*>& GetXAxisArr() const { return m_arXAxis; }
    const std::vector<CYAxis*>& GetYAxisArr() const { return m_arYAxis; }
    // Scale settings given to the axes the pane makes.
    CXAxis* GetXPropSrc() { return &m_xPropSrc; }
    CYAxis* GetYPropSrc() { return &m_yPropSrc; }

    // Updates. Update answers the OR of the graphs' answers and re-ranges the axes on a change.
    int Update() override;
    void RTUpdate(int n) override;
    // The pane's axes re-ranged from its graphs.
    void UpdateAxis() override;
    void SetRect(CRect rect) override;
    void ReleaseFocus() override;
    void UpdateColor() override;
    // After the sheet has updated its axes and tools; graphs have nothing to do then.
    virtual void UpdateAfter() {}

    // The sheet's drawing passes.
    virtual void DrawFloor(QPainter* dc);
    virtual void DrawFocusedFrame(QPainter* dc);
    virtual void DrawAxis(QPainter* dc, const CRect& clip);
    virtual void DrawGraph(QPainter* dc);
    virtual void DrawFrameFuncBtn(QPainter* dc);
    // The set sides of BORDER along (l, t, r, b), in the current pen.
    void DrawFrameBorder(QPainter* dc, CRect rect);

    // The area graphs are drawn in; the pane's layout computes it.
    CRect GetGraphRect() const { return m_rcGraph; }

    // Settings.
    CRect GetMargin() const { return m_rcMargin; }
    CRect GetAxisVisiblity() const { return m_rcAxisVisible; }
    CRect GetBorderVisiblity() const { return m_rcFrameBorder; }
    CRect GetGraphBorderVisiblity() const { return m_rcGraphBorder; }
    COLORREF GetBorderColor() const { return m_clrBorder.GetColor(); }
    COLORREF GetGraphBg() const { return m_clrGraphBg.GetColor(); }
    int GetTopGap() const { return m_nTopGap; }
    int GetBottomGap() const { return m_nBottomGap; }

    std::string GetPropMargin() const;
    void SetPropMargin(const std::string& text);
    std::string GetPropBorderColor() const;
    void SetPropBorderColor(const std::string& text);
    std::string GetPropGraphBgColor() const;
    void SetPropGraphBgColor(const std::string& text);
    std::string GetPropAxisVisiblity() const;
    void SetPropAxisVisiblity(const std::string& text);
    std::string GetPropInvertY() const;
    void SetPropInvertY(const std::string& text);
    std::string GetPropApplyLogY() const;
    void SetPropApplyLogY(const std::string& text);
    std::string GetPropDrawFrameBorder() const;
    void SetPropDrawFrameBorder(const std::string& text);
    std::string GetPropDrawGraphBorder() const;
    void SetPropDrawGraphBorder(const std::string& text);
    std::string GetPropDrawMinMax() const;
    void SetPropDrawMinMax(const std::string& text);
    std::string GetPropTopGap() const;
    void SetPropTopGap(const std::string& text);
    std::string GetPropBottomGap() const;
    void SetPropBottomGap(const std::string& text);

    // GRAPH and TRENDLINE elements are made by the graph and tool factories; until a kind is
    // known to the pane its element is dropped. Every element answers 1.
    int ReadDataHook(const CXMLNode& element) override;

protected:
    CRect m_rcMargin;
    CRect m_rcGraph;
    int m_nTopGap = 13;
    int m_nBottomGap = 6;
    CRect m_rcAxisVisible{1, 0, 1, 1};
    CRect m_rcFrameBorder{0, 0, 0, 0};
    CRect m_rcGraphBorder{1, 1, 1, 1};
    CSheet* m_pSheet = nullptr;
    std::vector<CXAxis*> m_arXAxis;
    std::vector<CYAxis*> m_arYAxis;
    std::vector<CGraphBase*> m_arGraph;       // drawing order; owned
    std::vector<CGraphBase*> m_arGraphInsert; // the same graphs in the order they came
    CFormColor m_clrGraphBg{COLORREF{0xFFFFFF}};
    CFormColor m_clrBorder;
    CXAxis m_xPropSrc;
    CYAxis m_yPropSrc;
    int m_bInvertY = 0;
    int m_bApplyLogY = 0;
    int m_bMinMaxLabel = 0;
};

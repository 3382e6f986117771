#pragma once
// The tool bar's two buttons with a pop-up above the bar: the line-thickness list and the
// drawing-tool sheet (5 by 7 cells under a 20-pixel title line). Both open while the mouse is over
// them, hold the chart's mouse while open, and close when it leaves or a choice is made.

#include "MorrChart/toolbar/MoToolBar.h"
#include "MorrChart/toolbar/MoToolBtn.h"

#include <functional>
#include <vector>

// The bar inside a pop-up: choosing tells its button instead of the chart.
class MORR_CHART_API CMoToolPopupBar : public CMoToolBar {
public:
    explicit CMoToolPopupBar(std::function<void(int)> onSelect);
    void SelectTool(int index) override { m_onSelect(index); }
    void SetChosen(int index) { m_nSelected = index; }

private:
    std::function<void(int)> m_onSelect;
};

class MORR_CHART_API CMoToolThicknessBtn : public CMoToolBtn {
public:
    CMoToolThicknessBtn();
    int Init(CMoChart* chart, CMoToolBar* owner);

    void CalcRect() override;
    int HitTest(CPoint point) override;
    void Draw(QPainter& dc) override;
    int OnLButtonDown(unsigned flags, CPoint point) override;
    int OnLButtonUp(unsigned flags, CPoint point) override;
    int OnMouseMove(unsigned flags, CPoint point) override;

    CMoToolBar& GetList() { return m_bar; }
    const CRect& GetFrameRect() const { return m_rcFrame; }

private:
    void SelectEntry(int index);
    CRect PopupArea() const;

    CMoToolPopupBar m_bar;
    CRect m_rcFrame;
};

class MORR_CHART_API CMoToolTrendLineBtn : public CMoToolBtn {
public:
    CMoToolTrendLineBtn();
    int Init(CMoChart* chart, CMoToolBar* owner);

    void CalcRect() override;
    int HitTest(CPoint point) override;
    void Draw(QPainter& dc) override;
    void DrawSelected(QPainter& dc) override;
    int OnLButtonDown(unsigned flags, CPoint point) override;
    int OnMouseMove(unsigned flags, CPoint point) override;

    CRect GetPopupRect() { return m_bar.GetRect(); }
    const std::vector<CRect>& GetCells() const { return m_arCell; }
    int GetChosenCell() const { return m_bar.GetSelectedTool(); }
    int GetHoveredCell() const { return m_nHovered; }
    // The tool's name as drawn ("&&" shows as "&"); empty for a cell without a tool.
    static std::string GetCellName(int cell);
    static int GetCellCode(int cell);

private:
    void SelectCell(int index);
    CRect PopupArea();
    int CellAt(CPoint point) const;
    void DrawBody(QPainter& dc, int selected);

    CMoToolPopupBar m_bar;
    CFormBitmap m_sheet;
    std::vector<CRect> m_arCell;
    int m_nHovered = -1;
};

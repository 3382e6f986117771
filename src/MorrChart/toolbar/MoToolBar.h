#pragma once
// The chart's tool bar in the bottom-right corner of the chart (element TOOLBAR): a row of
// buttons, each carrying one chart message and one value (select, cross-hair, the line tools,
// the drawing-tool sheet, thickness, colour). A click sends the button's message to the chart;
// the bar only keeps which button is drawn selected. Pop-up buttons keep their own embedded bar
// (the thickness list), so one class serves as the bar and as a pop-up's list.

#include "MorrChart/MorrChartApi.h"
#include "MorrChart/core/MoObject.h"

#include <vector>

class CMoChart;
class CMoToolBtn;

class MORR_CHART_API CMoToolBar : public CMoObject {
public:
    CMoToolBar();
    ~CMoToolBar() override;
    CMoToolBar(const CMoToolBar&) = delete;
    CMoToolBar& operator=(const CMoToolBar&) = delete;

    void Create(CMoChart* chart) { m_pChart = chart; }
    CMoChart* GetChart() const { return m_pChart; }
    // Select, cross-hair, the three line tools, thickness and colour.
    void CreateStandardButtons();
    // The bar owns the button from then on.
    void AddButton(CMoToolBtn* button);
    void InsertButton(int index, CMoToolBtn* button);
    CMoToolBtn* GetButton(int index) const;
    virtual int GetButtonCnt() const { return static_cast<int>(m_arButton.size()); }
    int GetButtonWidth() const { return m_nBtnWidth; }
    int GetButtonHeight() const { return m_nBtnHeight; }
    void SetBorder(int border) { m_bBorder = border; }
    // The button drawn selected; a change tells the chart (UM_TOOL_CHANGED). An index outside
    // the buttons or the selected one does nothing.
    virtual void SelectTool(int index);
    int GetSelectedTool() const { return m_nSelected; }
    // TOOLBARTYPE: non-zero adds the drawing-tool sheet button as the sixth button.
    virtual void SetToolBarType(int type);
    int GetToolBarType() const { return m_nToolBarType; }

    void CalcRect() override;
    void Draw(QPainter* dc) override;
    int OnLButtonDown(unsigned flags, CPoint& point) override;
    int OnLButtonUp(unsigned flags, CPoint& point) override;
    int OnMouseMove(unsigned flags, CPoint& point) override;
    void OnCaptureChanged(QWidget* window) override;
    int ExecuteRMenu(int command, CPoint& point) override;
    // The buttons with the selected one in its state and hover outlines; no frame.
    void DrawButtons(QPainter& dc);

protected:
    CMoChart* m_pChart = nullptr;
    std::vector<CMoToolBtn*> m_arButton;
    int m_nBtnWidth = 19;
    int m_nBtnHeight = 19;
    int m_nSelected = -1;
    int m_bBorder = 1;
    int m_nToolBarType = 0;
};

#pragma once
// The sheet tabs in the bottom-left corner of the chart (element SHEETPAGER): one tab per sheet in
// the order the sheets came, a scroll arrow at each end, and the window of sheets the chart shows
// at once (VISIBLECNT of them from VISIBLESTART on). Selecting a tab makes its sheet the chart's
// current one and recomputes which sheets are shown; its menu deletes a sheet or opens the chart
// settings for one.

#include "MorrChart/MorrChartApi.h"
#include "MorrChart/core/MoObject.h"

#include <memory>
#include <string>
#include <vector>

class CMoChart;
class CSheet;

struct CMoSheetPagerTab {
    explicit CMoSheetPagerTab(CSheet* sheet) : m_pSheet(sheet) {}
    virtual ~CMoSheetPagerTab() = default;
    CSheet* m_pSheet = nullptr; // not owned; null for a tab without a sheet yet
    int m_bSelected = 0;
};

// Menu commands of the tabs.
enum : int { PAGER_CMD_DELETE = 10101, PAGER_CMD_PROPERTY = 10102 };

class MORR_CHART_API CMoSheetPager : public CMoObject {
public:
    CMoSheetPager();
    ~CMoSheetPager() override;
    void InitProperty() override;

    // Binds the chart and makes one tab without a sheet per sheet the chart holds. 1.
    int Create(CMoChart* chart);
    CMoChart* GetChart() const { return m_pChart; }

    // The new tab goes right after the tab of `after` when that is not the last tab, otherwise
    // at the end. The selection stays.
    CMoSheetPagerTab* InsertTab(CSheet* sheet, CSheet* after);
    void RemoveTab(CSheet* sheet);
    // Ignored for an index that is negative or past the chart's last sheet.
    void SelectTab(int index);
    void SelectTabBySheet(CSheet* sheet);
    void SelectNextTab();
    // Hides every tab's sheet and shows the VISIBLECNT sheets around the selected tab.
    void UpdateVisible();

    int GetTabCnt() const { return static_cast<int>(m_arTab.size()); }
    CMoSheetPagerTab* GetTab(int index) const;
    int GetSelectedIdx() const { return m_nSelected; }
    int GetVisibleStart() const { return m_nVisibleStart; }
    int GetPrevVisibleStart() const { return m_nPrevVisibleStart; }
    int GetVisibleCnt() const { return m_nVisibleCnt; }
    int GetFirstShownTab() const { return m_nFirstTab; }
    int GetTabSize() const { return m_nTabSize; }
    int IsLeftEnabled() const { return m_bLeftEnabled; }
    int IsRightEnabled() const { return m_bRightEnabled; }
    CRect GetLeftArrowRect() const { return m_rcLeft; }
    CRect GetRightArrowRect() const { return m_rcRight; }
    CRect GetTabAreaRect() const { return m_rcTabArea; }

    // Property indices of the shown sheets in tab order; tabs without a sheet are skipped.
    void GetVisibleSheetIds(std::vector<int>& ids) const;
    // The same walk from the visible start before the last UpdateVisible.
    void GetPrevVisibleSheetIds(std::vector<int>& ids) const;
    void GetPrevVisibleSheetRects(std::vector<CRect>& rects) const;
    void GetPrevVisibleSheetLayoutRects(std::vector<CRect>& rects) const;
    // Empty for a tab that is not (wholly) in the strip.
    CRect GetTabRect(int index) const;
    // -1 outside the tabs.
    int TabFromPoint(int x, int y) const;
    // The label of a tab: the sheet's NAME, else its first request's code, else "...".
    static std::string GetTabLabel(CSheet* sheet);

    void CalcRect() override;
    void OnSize(int width, int height) override;
    void Draw(QPainter* dc) override;
    int OnLButtonDown(unsigned flags, CPoint& point) override;
    int OnLButtonUp(unsigned, CPoint&) override { return 0; }
    int OnLButtonDblClk(unsigned flags, CPoint& point) override { return OnLButtonDown(flags, point); }
    int OnRButtonDown(unsigned flags, CPoint& point) override { return OnLButtonDown(flags, point); }
    int OnRButtonUp(unsigned flags, CPoint& point) override { return OnLButtonUp(flags, point); }
    int MakeupRMenu(QMenu* menu, CPoint& point, int mode) override;
    int ExecuteRMenu(int command, CPoint& point) override;

    std::string GetPropTabSize() const;
    void SetPropTabSize(const std::string& text);
    std::string GetPropTabCount() const;
    void SetPropTabCount(const std::string& text);
    std::string GetPropVisibleStart() const;
    void SetPropVisibleStart(const std::string& text);
    std::string GetPropVisibleCnt() const;
    void SetPropVisibleCnt(const std::string& text);

private:
    void RecalcArrows();
    // Walks the tabs from `start` for the visible count.
    template <class F> void ForShown(int start, F&& visit) const;
    void DrawTab(QPainter& dc, const CMoSheetPagerTab& tab, CRect r) const;
    void DrawArrow(QPainter& dc, CRect r, bool left, bool enabled) const;

    CMoChart* m_pChart = nullptr;
    CRect m_rcLeft, m_rcRight, m_rcTabArea;
    int m_nSelected = 0;
    int m_nTabSize = 66;
    int m_nTabCount = 1;
    std::vector<std::unique_ptr<CMoSheetPagerTab>> m_arTab;
    int m_nFirstTab = 0;
    int m_bLeftEnabled = 0;
    int m_bRightEnabled = 0;
    int m_nVisibleStart = 0;
    int m_nPrevVisibleStart = 0;
    int m_nVisibleCnt = 1;
};

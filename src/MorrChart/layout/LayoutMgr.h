#pragma once
// Places up to four objects (the sheets of a chart, or the panes of a sheet) in one of four
// fixed layouts, keeps the splitter bars on their shared borders, rescales the objects from
// their layout rectangles when the chart is resized and hands mouse input to the bars. Kept out
// of the exported symbols: the UI shell has a class of the same name.

#include "MorrChart/core/MoObject.h"
#include "MorrChart/layout/ScalingBar.h"

#include <memory>
#include <vector>

class CMoChart;

class CLayoutMgr : public CMoObject {
public:
    CLayoutMgr();
    ~CLayoutMgr() override;
    void InitProperty() override;

    void Create(CMoChart* chart, std::vector<CMoObject*>* objects);
    CMoChart* GetChart() const { return m_pChart; }
    int GetLayoutType() const { return m_nLayoutType; }
    const std::vector<std::unique_ptr<CObjScalingBar>>& GetBars() const { return m_arBar; }

    // Type 1 one object, 2 side by side, 3 one above the other, 4 quadrants.
    void MakeLayout(int type, const std::vector<int>& indices);
    CObjScalingBar* AppendEmptyBar();
    std::unique_ptr<CObjScalingBar> NewScalingBar();
    void DeleteBar(int barIdx);
    void DeleteBar(int a, int b);
    CObjScalingBar* FindBar(int a, int b) const;
    CMoObject* FindObj(int objIdx) const;
    void RemoveAllScalingBar();
    void ChangeIdxInfo(const std::vector<int>& oldIdx, const std::vector<int>& newIdx);

    void CalcRect() override;
    void ChangeRect(CRect, CRect) override { CalcRect(); }
    void ReleaseFocus() override;
    int OnLButtonDown(unsigned flags, CPoint& point) override;
    int OnLButtonUp(unsigned flags, CPoint& point) override;
    int OnMouseMove(unsigned flags, CPoint& point) override;
    void OnCaptureChanged(QWidget* window) override;
    void OnSize(int width, int height) override;
    void SetCursor(unsigned cursorId);
    // SCALINGBAR elements become new bars.
    int ReadDataHook(const CXMLNode& element) override;

private:
    std::string GetPropType() const;
    void SetPropType(const std::string& text);
    void Place(CMoObject& object, CRect layout, double kx, double ky);
    void DropBar(CObjScalingBar& bar);
    std::vector<std::unique_ptr<CObjScalingBar>>::iterator FindBarIt(int a, int b);

    CMoChart* m_pChart = nullptr;
    std::vector<CMoObject*>* m_pObjects = nullptr;
    std::vector<std::unique_ptr<CObjScalingBar>> m_arBar;
    int m_nLayoutType = 1;
};

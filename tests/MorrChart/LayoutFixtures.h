#pragma once
// Small laid-out objects that record the calls the layout manager makes on them, and a chart
// double that counts its repaint requests.

#include "MorrChart/chart/MoChart.h"
#include "MorrChart/core/MoObject.h"
#include "MorrChart/layout/LayoutMgr.h"

#include <memory>
#include <string>
#include <vector>

class RecordingObject : public CMoObject {
public:
    explicit RecordingObject(int idx, CSize minSize = {}) : m_min(minSize) { m_nIdx = idx; }
    void SetLayoutRect(CRect rect) override {
        calls.push_back("SetLayoutRect");
        CMoObject::SetLayoutRect(rect);
    }
    void SetRect(CRect rect) override {
        calls.push_back("SetRect");
        CMoObject::SetRect(rect);
    }
    void ChangeRect(CRect before, CRect after) override {
        calls.push_back("ChangeRect");
        changedFrom = before;
        changedTo = after;
    }
    void CalcRect() override { calls.push_back("CalcRect"); }
    void OnSize(int width, int height) override { sized = {width, height}; }
    CSize GetMinSize() override { return m_min; }

    std::vector<std::string> calls;
    CRect changedFrom, changedTo;
    CSize sized;

private:
    CSize m_min;
};

class ChartDouble : public CMoChart {
public:
    void Invalidate() override { ++invalidated; }
    int invalidated = 0;
};

// A manager over `count` objects with indices 10, 11, ..., its layout rectangle `layout` shown
// on `pixels`.
struct LayoutBed {
    LayoutBed(int count, CRect layout, CRect pixels, CSize minSize = {}) {
        for (int i = 0; i < count; ++i) {
            owned.push_back(std::make_unique<RecordingObject>(10 + i, minSize));
            objects.push_back(owned.back().get());
        }
        mgr.SetLayoutRect(layout);
        mgr.SetRect(pixels);
        mgr.Create(&chart, &objects);
    }
    RecordingObject& obj(int i) { return *owned[static_cast<size_t>(i)]; }

    ChartDouble chart;
    std::vector<std::unique_ptr<RecordingObject>> owned;
    std::vector<CMoObject*> objects;
    CLayoutMgr mgr;
};

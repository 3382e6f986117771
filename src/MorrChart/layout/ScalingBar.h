#pragma once
// The splitter bar between two or more laid-out objects. Its entries name which side of which
// object lies on it; dragging it moves those sides. The drag line is drawn inverted on the
// chart's back buffer, so drawing it a second time at the same place erases it.

#include "MorrChart/core/MoObject.h"

#include <memory>
#include <vector>

class CLayoutMgr;
class CMoChart;

// Sides of an object as a bar entry names them.
enum ScalingFace : int { FACE_LEFT = 1, FACE_TOP = 2, FACE_RIGHT = 3, FACE_BOTTOM = 4 };
// A vertical bar moves horizontally between a left and a right object; a horizontal one moves
// vertically between an upper and a lower object.
enum ScalingBarType : int { BAR_VERTICAL = 1, BAR_HORIZONTAL = 2 };

// Cursors of the cursor map shown over a bar.
constexpr unsigned kCursorSplitHorz = 8013;
constexpr unsigned kCursorSplitVert = 8017;

class CScalingInfo : public CPropertyObject {
public:
    CScalingInfo();
    ~CScalingInfo() override;
    void InitProperty() override;

    void SetInfo(int objIdx, int face);
    int GetObjIdx() const { return m_nObjIdx; }
    int GetWhichFace() const { return m_nWhichFace; }

private:
    int m_nObjIdx = 0;
    int m_nWhichFace = 0;
};

class CObjScalingBar : public CMoObject {
public:
    CObjScalingBar();
    ~CObjScalingBar() override;
    void InitProperty() override;

    void Create(CLayoutMgr* layout) { m_pLayout = layout; }
    void SetMgr(CLayoutMgr* layout) { m_pLayout = layout; }

    void AddInfo(int objIdx, int face);
    // Entries and BARTYPE from the edge the two objects' pixel rectangles share; nothing when
    // they share none or either object is missing.
    void AddInfoByIdx(int a, int b);
    CScalingInfo* AppendEmptyInfo();
    CScalingInfo* FindInfo(int objIdx) const;
    CMoObject* GetObj(int objIdx) const;
    void DeleteInfo(int objIdx);
    void RemoveAllInfo();
    void ChangeIdxInfo(const std::vector<int>& oldIdx, const std::vector<int>& newIdx);
    void SetBarInfo(int type, CRect layout, CRect pixel);
    const std::vector<std::unique_ptr<CScalingInfo>>& GetInfos() const { return m_arInfo; }
    int GetBarType() const { return m_nBarType; }
    int IsDragging() const { return m_bDragging; }
    CPoint GetDragPoint() const { return m_ptDrag; }

    // Zero-thickness rectangle where the entries' objects touch.
    void CalcRect() override;
    // The entry object's pixel rectangle with the entry's side moved to x or y; empty when the
    // object is missing.
    CRect GetScalingRect(const CScalingInfo& info, int x, int y) const;
    // 1 when moving the bar to (x, y) would leave an object under its minimum size + 20.
    int ChkMinScale(int x, int y);
    void DrawScaling(QPainter* dc, CPoint point);
    // Moves the bar and every entry's side to (x, y), in pixels and in layout units.
    void ProcessScaling(int x, int y);

    void ReleaseFocus() override;
    int OnLButtonDown(unsigned flags, CPoint& point) override;
    int OnLButtonUp(unsigned flags, CPoint& point) override;
    int OnMouseMove(unsigned flags, CPoint& point) override;
    void OnCaptureChanged(QWidget* window) override;
    // SCALINGINFO elements become new entries.
    int ReadDataHook(const CXMLNode& element) override;

private:
    std::string GetPropBarType() const;
    void SetPropBarType(const std::string& text);
    CMoChart* Chart() const;
    bool InGrip(CPoint point);
    void SetSplitCursor();
    void EndDrag();
    void ApplyScaling(CMoObject& object, int face, int pixel, int layout);

    int m_nBarType = BAR_HORIZONTAL;
    std::vector<std::unique_ptr<CScalingInfo>> m_arInfo;
    int m_bDragging = 0;
    CPoint m_ptDrag;
    unsigned m_clrDrag = 0x464646;
    CLayoutMgr* m_pLayout = nullptr;
};

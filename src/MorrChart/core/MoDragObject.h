#pragma once
// A chart object the user drags: press on it, move the pointer the threshold away to start the
// drag, release to end it; with hover tracking it also notes the pointer entering and leaving.
// The base fixes the order of the steps; subclasses draw the pictures, on the chart's back
// buffer, usually in an inverting mode so that drawing a picture twice removes it.

#include "MorrChart/MorrChartApi.h"
#include "MorrChart/core/MoObject.h"

class CMoChart;

class MORR_CHART_API CMoDragObject : public CMoObject {
public:
    enum Mode : int { MODE_HOVER = 1, MODE_DRAG = 2 };

    CMoDragObject() = default;
    ~CMoDragObject() override;

    void Draw(QPainter* dc) override;
    int OnLButtonDown(unsigned flags, CPoint& point) override;
    int OnLButtonUp(unsigned flags, CPoint& point) override;
    int OnMouseMove(unsigned flags, CPoint& point) override;
    void OnCaptureChanged(QWidget* window) override;

    virtual void SetCursor(unsigned cursorId);
    virtual void Init(CMoChart* chart, int mode, int threshold);
    virtual void OnDragStart(QPainter*, CPoint /*offset*/) {}
    virtual void OnDragStartPoint(QPainter*, CPoint /*point*/) {}
    virtual void OnDraggingOffset(QPainter*, CPoint /*offset*/) {}
    virtual void OnDragging(QPainter*, CPoint /*point*/) {}
    virtual void OnDragEndOffset(QPainter*, CPoint /*offset*/) {}
    virtual void OnDragEnd(QPainter*, CPoint /*point*/) {}
    virtual void OnHoverEnter(QPainter*) {}
    // The painter is null after a capture loss.
    virtual void OnHoverLeave(QPainter*) {}
    virtual void DrawDrag(QPainter* dc) { DrawDragImage(dc); }
    virtual void DrawDragImage(QPainter*) {}
    virtual void DrawHover(QPainter* dc) { DrawDragImage(dc); }
    virtual void EraseHover(QPainter*) {}

    CMoChart* GetChart() const { return m_pChart; }
    int IsPressed() const { return m_bPressed; }
    int IsDragging() const { return m_bDragging; }
    int IsHovering() const { return m_bHovering; }

protected:
    CMoChart* m_pChart = nullptr;
    int m_bPressed = 0;
    int m_bDragging = 0;
    int m_bHovering = 0;
    int m_nMode = MODE_DRAG;
    int m_nThreshold = 5;
    CPoint m_ptPress;
    CPoint m_ptLast;

private:
    void EndPress();
    // A picture drawn by a step below the threshold, which the release must take away.
    bool m_bStepShown = false;
};

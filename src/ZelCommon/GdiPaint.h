#pragma once
// The few GDI drawing rules that owner-drawn controls are designed around, on a QPainter:
// right and bottom edges are exclusive, lines leave out their end point, one-pixel frames and
// bevels sit inside their rectangle. The painter is expected to draw aliased (its default).

#include "ZelCommon/ColorRef.h"
#include "ZelCommon/Geometry.h"
#include "ZelCommon/ZelCommonApi.h"

class QPainter;

namespace zel::gdi {

ZEL_COMMON_API void FillSolidRect(QPainter& dc, int x, int y, int cx, int cy, COLORREF colour);
inline void FillSolidRect(QPainter& dc, const CRect& r, COLORREF colour) {
    FillSolidRect(dc, r.left, r.top, r.Width(), r.Height(), colour);
}
ZEL_COMMON_API void SetPixel(QPainter& dc, int x, int y, COLORREF colour);
// A one-pixel border along the inside of the rectangle.
ZEL_COMMON_API void FrameRect(QPainter& dc, const CRect& r, COLORREF colour);
// The outline in the pen colour, the inside filled with the painter's brush (when it has one).
ZEL_COMMON_API void Rectangle(QPainter& dc, const CRect& r, COLORREF pen);
// Top and left edges in topLeft, right and bottom edges in bottomRight.
ZEL_COMMON_API void Draw3dRect(QPainter& dc, const CRect& r, COLORREF topLeft, COLORREF bottomRight);
// A line in the colour from (x1, y1) towards (x2, y2), the end point itself not painted.
ZEL_COMMON_API void LineTo(QPainter& dc, int x1, int y1, int x2, int y2, COLORREF colour);

} // namespace zel::gdi

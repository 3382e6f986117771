// Lines, rectangles and polygons in the pen and fill brushes.
#include "D2dColor.h"
#include "D2dContext.h"

#include <QPainterPath>

namespace {
constexpr COLORREF kNoColour = 0xFFFFFFFFu;

void Line(QPainter& dc, const D2dBrush* brush, float x1, float y1, float x2, float y2) {
    if (!brush)
        return;
    dc.setPen(QPen(brush->colour, 1.0));
    dc.drawLine(QPointF(x1, y1), QPointF(x2, y2));
}

QPainterPath Figure(const POINT* points, int count) {
    QPainterPath path;
    path.moveTo(points[0].x, points[0].y);
    for (int i = 1; i < count; ++i)
        path.lineTo(points[i].x, points[i].y);
    path.closeSubpath();
    return path;
}
}  // namespace

extern "C" {

void D2d_MoveTo(D2dContext* ctx, int x, int y) {
    if (!ctx)
        return;
    ctx->x = float(x);
    ctx->y = float(y);
}

void D2d_LineTo(D2dContext* ctx, int x, int y) {
    QPainter* dc = d2d::Painter(ctx);
    if (!dc)
        return;
    Line(*dc, ctx->penBrush, ctx->x, ctx->y, float(x), float(y));
    ctx->x = float(x);
    ctx->y = float(y);
}

void D2d_FillRect(D2dContext* ctx, const RECT* rect) {
    QPainter* dc = d2d::Painter(ctx);
    if (!dc || !rect || !ctx->fillBrush)
        return;
    dc->fillRect(QRectF(QPointF(rect->left, rect->top), QPointF(rect->right, rect->bottom)), ctx->fillBrush->colour);
}

void D2d_FillRectColor(D2dContext* ctx, const RECT* rect, COLORREF colour) {
    QPainter* dc = d2d::Painter(ctx);
    if (!dc || !rect)
        return;
    dc->fillRect(QRectF(QPointF(rect->left, rect->top), QPointF(rect->right, rect->bottom)), d2d::ToColor(colour));
}

void D2d_FrameRect(D2dContext* ctx, const RECT* rect) {
    if (!d2d::Painter(ctx) || !rect)
        return;
    D2d_MoveTo(ctx, rect->left, rect->top);
    D2d_LineTo(ctx, rect->right, rect->top);
    D2d_LineTo(ctx, rect->right, rect->bottom);
    D2d_LineTo(ctx, rect->left, rect->bottom);
    D2d_LineTo(ctx, rect->left, rect->top);
}

void D2d_FrameRectColor(D2dContext* ctx, const RECT* rect, COLORREF colour) {
    if (!d2d::Painter(ctx) || !rect)
        return;
    D2dBrush* brush = D2d_CreateSolidBrush(ctx, colour);
    D2dBrush* pen = D2d_SelectPen(ctx, brush);
    D2d_FrameRect(ctx, rect);
    D2d_SelectPen(ctx, pen);
    D2d_ReleaseBrush(&brush);
}

void D2d_Draw3dRectColor(D2dContext* ctx, const RECT* rect, COLORREF topLeft, COLORREF bottomRight) {
    QPainter* dc = d2d::Painter(ctx);
    if (!dc || !rect)
        return;
    D2dBrush* topLeftBrush = topLeft != kNoColour ? D2d_CreateSolidBrush(ctx, topLeft) : nullptr;
    D2dBrush* bottomRightBrush = nullptr;
    if (bottomRight != kNoColour)
        bottomRightBrush = bottomRight == topLeft ? topLeftBrush : D2d_CreateSolidBrush(ctx, bottomRight);
    const D2dBrush* lower = bottomRightBrush ? bottomRightBrush : ctx->penBrush;
    const D2dBrush* upper = topLeftBrush ? topLeftBrush : ctx->penBrush;
    const float l = float(rect->left), t = float(rect->top), r = float(rect->right), b = float(rect->bottom);
    Line(*dc, lower, l, b, r, b);
    Line(*dc, lower, r, b, r, t);
    Line(*dc, upper, l, b, l, t);
    Line(*dc, upper, l, t, r, t);
    ctx->x = r;
    ctx->y = t;
    if (bottomRightBrush != topLeftBrush)
        D2d_ReleaseBrush(&bottomRightBrush);
    D2d_ReleaseBrush(&topLeftBrush);
}

void D2d_DrawPolygon(D2dContext* ctx, const POINT* points, int count) {
    QPainter* dc = d2d::Painter(ctx);
    if (!dc || !points || count < 1 || !ctx->penBrush)
        return;
    dc->fillPath(Figure(points, count), ctx->penBrush->colour);
}

void D2d_DrawPolyline(D2dContext* ctx, const POINT* points, int count) {
    QPainter* dc = d2d::Painter(ctx);
    if (!dc || !points || count < 1 || !ctx->penBrush)
        return;
    dc->strokePath(Figure(points, count), QPen(ctx->penBrush->colour, 1.0));
}

}  // extern "C"

#pragma once
// What the context holds; callers see only the opaque pointer.

#include "D2dPaint.h"

#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QPainter>

#include <memory>

struct D2dBrush {
    QColor colour;
};

struct D2dTextFormat {
    explicit D2dTextFormat(const QFont& f) : font(f), metrics(f) {}
    // The width of one line of text; cells repaint the same texts, so widths are remembered.
    qreal Advance(const QString& text);
    QFont font;
    QFontMetricsF metrics;
    QHash<QString, qreal> advances;
    // Kept as the font was asked for; glyphs are never widened to it (the nearest face is used).
    int stretch = 8;
};

struct D2dContext {
    int width = 0;
    int height = 0;
    int drawing = 0;
    int antialiasMode = 1;
    int textAntialiasMode = 1;
    float x = 0;
    float y = 0;
    COLORREF penColour = 0x7F7F7F;
    COLORREF brushColour = 0xFFFFFF;
    COLORREF textColour = 0;
    QPaintDevice* window = nullptr;
    std::unique_ptr<QImage> target;
    std::unique_ptr<QPainter> painter;
    D2dTextFormat* textFormat = nullptr;
    D2dBrush* penBrush = nullptr;
    D2dBrush* fillBrush = nullptr;
    D2dBrush* textBrush = nullptr;
};

namespace d2d {
// Drawing calls do nothing without a context, a backing image or an open draw.
inline QPainter* Painter(D2dContext* ctx) {
    return ctx && ctx->target && ctx->painter && ctx->painter->isActive() ? ctx->painter.get() : nullptr;
}
}  // namespace d2d

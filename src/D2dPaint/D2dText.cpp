// Text into a rectangle with DrawText's alignment flags, never wrapped.
#include "D2dContext.h"

#include "ZelCommon/GdiPaint.h"
#include "ZelCommon/UtilLib.h"

#include <QFontMetricsF>

#include <cstdlib>
#include <cstring>

namespace {
constexpr std::uint32_t kNoClip = 0x100;
constexpr std::uint32_t kMeasured = zel::DT_CENTER | zel::DT_RIGHT | zel::DT_VCENTER | zel::DT_BOTTOM | zel::DT_CALCRECT;

// A fraction of 1/128 pixel or more counts as a whole pixel.
int RoundUp(qreal extent) {
    return int(extent + 0.9921875);
}

void Draw(D2dContext* ctx, const QString& text, RECT* rect, std::uint32_t format) {
    if (!ctx || !ctx->target || !rect || !ctx->textFormat)
        return;
    const QFont& font = ctx->textFormat->font;
    if (format & kMeasured) {
        const int boxWidth = std::abs(rect->right - rect->left) + 1;
        const int boxHeight = std::abs(rect->bottom - rect->top) + 1;
        const QSizeF extent = QFontMetricsF(font, ctx->target.get()).boundingRect(QRectF(), Qt::AlignLeft | Qt::AlignTop, text).size();
        const int textWidth = RoundUp(extent.width());
        const int textHeight = RoundUp(extent.height());
        if (format & zel::DT_CALCRECT) {
            *rect = RECT{0, 0, textWidth, textHeight};
            return;
        }
        if (boxHeight > textHeight) {
            if (format & zel::DT_BOTTOM)
                rect->top += boxHeight - textHeight;
            else if (format & zel::DT_VCENTER)
                rect->top += (boxHeight - textHeight) / 2;
        }
        if (boxWidth > textWidth) {
            if (format & zel::DT_RIGHT)
                rect->left += boxWidth - textWidth;
            else if (format & zel::DT_CENTER)
                rect->left += (boxWidth - textWidth) / 2;
        }
    }
    QPainter* dc = d2d::Painter(ctx);
    if (!dc || !ctx->textBrush)
        return;
    const QRectF layout(QPointF(rect->left, rect->top), QPointF(rect->right + 1, rect->bottom + 1));
    const bool clip = !(format & kNoClip);
    if (clip) {
        dc->save();
        dc->setClipRect(layout, Qt::IntersectClip);
    }
    dc->setFont(font);
    dc->setPen(ctx->textBrush->colour);
    dc->drawText(layout, Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, text);
    if (clip)
        dc->restore();
}
}  // namespace

extern "C" {

void D2d_DrawText(D2dContext* ctx, const char16_t* text, int length, RECT* rect, std::uint32_t format) {
    if (!text)
        return;
    if (length < 0)
        length = int(std::char_traits<char16_t>::length(text));
    Draw(ctx, QString::fromUtf16(text, length), rect, format);
}

void D2d_DrawTextA(D2dContext* ctx, const char* text, int length, RECT* rect, std::uint32_t format) {
    if (!text || !ctx || !ctx->target)
        return;
    const size_t bytes = length < 0 ? std::strlen(text) : size_t(length);
    const std::u16string wide = CUtilLib::ANSItoUTF16(std::string_view(text, bytes));
    Draw(ctx, QString::fromUtf16(wide.data(), qsizetype(wide.size())), rect, format);
}

}  // extern "C"

// The context's life: the backing image and its draw.
#include "D2dColor.h"
#include "D2dContext.h"

#include <QPaintDevice>

namespace {
void Begin(D2dContext& ctx) {
    ctx.painter = std::make_unique<QPainter>(ctx.target.get());
    ctx.painter->setRenderHint(QPainter::Antialiasing, ctx.antialiasMode == 0);
    ctx.painter->setRenderHint(QPainter::TextAntialiasing, ctx.textAntialiasMode != 3);
    ctx.drawing = 1;
}
}  // namespace

extern "C" {

void D2d_Init(D2dContext** pctx, QPaintDevice* window, void*, COLORREF background, int antialiasMode,
              int textAntialiasMode) {
    if (!pctx)
        return;
    if (!*pctx) {
        *pctx = new D2dContext;
        (*pctx)->window = window;
    }
    D2dContext& ctx = **pctx;
    const int width = window ? window->width() : 0;
    const int height = window ? window->height() : 0;
    if (ctx.window == window && ctx.width == width && ctx.height == height &&
        ctx.antialiasMode == antialiasMode && ctx.textAntialiasMode == textAntialiasMode && ctx.target)
        return;
    ctx.window = window;
    ctx.width = width;
    ctx.height = height;
    ctx.antialiasMode = antialiasMode;
    ctx.textAntialiasMode = textAntialiasMode;
    // A draw still open on the old image ends with it.
    ctx.painter.reset();
    ctx.drawing = 0;
    ctx.target.reset();
    if (!window || width <= 0 || height <= 0)
        return;
    ctx.target = std::make_unique<QImage>(width, height, QImage::Format_RGB32);
    if (ctx.target->isNull()) {
        ctx.target.reset();
        return;
    }
    if (!ctx.penBrush)
        ctx.penBrush = D2d_CreateSolidBrush(&ctx, ctx.penColour);
    if (!ctx.fillBrush)
        ctx.fillBrush = D2d_CreateSolidBrush(&ctx, ctx.brushColour);
    if (!ctx.textBrush)
        ctx.textBrush = D2d_CreateSolidBrush(&ctx, ctx.textColour);
    Begin(ctx);
    ctx.target->fill(d2d::ToColor(background));
}

void D2d_Delete(D2dContext** pctx) {
    if (!pctx || !*pctx)
        return;
    D2dContext* ctx = *pctx;
    ctx->painter.reset();
    ctx->target.reset();
    D2d_ReleaseTextFormat(&ctx->textFormat);
    D2d_ReleaseBrush(&ctx->textBrush);
    D2d_ReleaseBrush(&ctx->fillBrush);
    D2d_ReleaseBrush(&ctx->penBrush);
    delete ctx;
    *pctx = nullptr;
}

void D2d_BeginDraw(D2dContext* ctx) {
    if (!ctx || !ctx->target || ctx->drawing)
        return;
    Begin(*ctx);
}

void D2d_EndDraw(D2dContext* ctx) {
    if (!ctx || !ctx->target || !ctx->drawing)
        return;
    ctx->painter.reset();
    ctx->drawing = 0;
    if (ctx->window && ctx->window != ctx->target.get()) {
        QPainter window(ctx->window);
        if (window.isActive())
            window.drawImage(0, 0, *ctx->target);
    }
}

}  // extern "C"

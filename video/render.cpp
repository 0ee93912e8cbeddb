#include "video/render.h"

#include "platform/window.h"

// Until cells are drawn into the window's back buffer, a repaint request
// marks the pixels of the cells dirty so the window paints them later.
void DoRefresh(TerminalContext* ctx, int rowFrom, int rowTo, int colFrom, int colTo) {
    if (!ctx->window || rowTo <= rowFrom || colTo <= colFrom) return;
    int top = ctx->toolbarHeight + ctx->buttonBarHeight;
    RECT r{colFrom * ctx->charWidth, top + rowFrom * ctx->charHeight, colTo * ctx->charWidth,
           top + rowTo * ctx->charHeight};
    InvalidateRect(ctx->window, &r);
}

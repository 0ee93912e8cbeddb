#include "video/render.h"

#include "platform/caret.h"
#include "platform/window.h"

#include <algorithm>

namespace {

// The blank phase of a blinking cell: its foreground becomes its background
// and the underline goes, so the cell shows only its background colour.
CellAttr BlankPhase(const EmulatorState* es, CellAttr a) {
    a &= ~CellAttr(ATTR_UNDERLINE);
    if ((a & ATTR_REVERSE) && es->emulation == EMU_SCO_ANSI)
        return (a & ~CellAttr(ATTR_SCO_REV_FG)) | ((a >> 4) & ATTR_SCO_REV_FG);
    return (a & ~CellAttr(ATTR_FG_MASK)) | ((a >> 4) & ATTR_FG_MASK);
}

} // namespace

// Cells are drawn where RefreshScreen shows them: the horizontal scroll
// offset applies, and cells that were never written (character 0) stay the
// blanks they are painted as.
int DoBlinking(TerminalContext* ctx) {
    EmulatorState* es = ctx->emulator;
    int phase = es->blinkPhase;
    if (ctx->window && ctx->chars && ctx->attrs) {
        HideCaret(ctx->window);
        HDC dc = GetDC(ctx->window);
        int rows = std::min(ctx->rows, kLiveRows);
        int offset = std::clamp(es->hScrollOffset, 0, kRowStride - 1);
        int cols = std::min(ctx->cols, kRowStride);
        for (int r = 0; r < rows; ++r) {
            for (int b = offset; b < cols; ++b) {
                int i = CellIndex(r, b);
                CellAttr a = ctx->attrs[i];
                if (!(a & ATTR_BLINK) || ctx->chars[i] == 0) continue;
                RECT cell = CellRect(ctx, r, b - offset);
                char ch = phase == 0 ? ' ' : char(DisplayChar(es, ctx->chars[i], a));
                PaintLine(ctx, dc, cell.left, cell.top, phase == 0 ? BlankPhase(es, a) : a, 1, &ch);
            }
        }
        ReleaseDC(ctx->window, dc);
        ShowCaret(ctx->window);
    }
    es->blinkPhase = phase == 0 ? 1 : 0;
    return 1;
}

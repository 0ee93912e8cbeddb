#include "video/scrollback_view.h"

#include "video/render.h"
#include "video/window_services.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace {

int HoldRows(const TerminalContext* ctx) {
    return std::clamp(ctx->rows, 0, kSavedRows);
}

void CopyToHold(TerminalContext* ctx) {
    int cells = HoldRows(ctx) * kRowStride;
    std::memcpy(ctx->holdChars, ctx->chars, size_t(cells));
    std::memcpy(ctx->holdAttrs, ctx->attrs, size_t(cells) * sizeof(CellAttr));
}

void CopyFromHold(TerminalContext* ctx) {
    int cells = HoldRows(ctx) * kRowStride;
    std::memcpy(ctx->chars, ctx->holdChars, size_t(cells));
    std::memcpy(ctx->attrs, ctx->holdAttrs, size_t(cells) * sizeof(CellAttr));
}

// Line number n counted from the oldest, or none.
const ScrollbackLine* LineAt(const EmulatorState* es, int n) {
    if (n < 0 || n >= es->scrollbackCount) return nullptr;
    const ScrollbackLine* line = es->scrollbackOldest;
    for (int i = 0; i < n && line; ++i)
        line = line->next;
    return line;
}

// Rows 0 .. rows - 1 show the lines from number first on; rows past the
// newest line are blanks.
void FillFromScrollback(TerminalContext* ctx, const EmulatorState* es, int first, int rows) {
    const ScrollbackLine* line = LineAt(es, first);
    for (int r = 0; r < rows; ++r) {
        unsigned char* chars = ctx->chars + CellIndex(r, 0);
        CellAttr* attrs = ctx->attrs + CellIndex(r, 0);
        if (line && first + r >= 0) {
            std::memcpy(chars, line->chars, kRowStride);
            std::memcpy(attrs, line->attrs, sizeof(line->attrs));
            line = line->next;
        } else {
            std::memset(chars, ' ', kRowStride);
            std::fill(attrs, attrs + kRowStride, ctx->blankAttr);
            // Lines before the oldest: the list starts after them.
            if (!line && first + r < 0) line = LineAt(es, first + r + 1);
        }
    }
}

} // namespace

int Scroll_Lines(EmulatorState* es, TerminalContext* ctx, int delta) {
    int h = std::clamp(es->marginBottom, 0, HoldRows(ctx));
    if (ctx->viewBackLines == 0) CopyToHold(ctx);
    if (delta < 0) {
        // A position before the first line (fewer lines than a screen)
        // leaves nothing to move back into.
        int b = std::min(-std::max(delta, -INT_MAX), std::max(ctx->scrollPos, 0));
        ctx->viewBackLines += b;
        ctx->scrollPos -= b;
    } else {
        if (ctx->viewBackLines == 0) return 1;
        int d = std::min(delta, ctx->viewBackLines);
        ctx->viewBackLines -= d;
        ctx->scrollPos += d;
    }
    FillFromScrollback(ctx, es, ctx->scrollPos, h);
    if (ctx->viewBackLines == 0) CopyFromHold(ctx);
    DoRefresh(ctx, std::clamp(es->marginTop, 0, h), h, 0, ctx->cols);
    WsSetScrollPos(ctx->window, SB_VERT, ctx->scrollPos, true);
    return 1;
}

// A new screen size from the host (notifications 927, 928) or the Desktop
// dialog: the emulator follows it, the host is told, the window resizes.
#include "app/net/net.h"
#include "app/net/telnet_session.h"
#include "app/settings/dialogs/derive_fonts.h"
#include "app/settings/window_place.h"
#include "app/shell/frame.h"
#include "app/shell/mainwnd_internal.h"
#include "app/session/session_control.h"
#include "platform/dc.h"
#include "platform/window.h"
#include "video/font.h"
#include "video/logo.h"
#include "video/render.h"
#include "video/scrollback_view.h"
#include "video/selection.h"
#include "video/session_view.h"
#include "video/zelvideo.h"

#include <algorithm>

namespace {

constexpr int kMaxRows = 50;
constexpr int kMaxCols = kRowStride;

// The emulator's bounds follow the new size; the cursor and the scroll
// region stay inside it.
void fitEmulator(TerminalContext* ctx, int rows, int cols) {
    EmulatorState* es = ctx->emulator;
    es->maxRows = es->configRows = rows;
    es->maxCols = es->configCols = cols;
    es->activeCols = cols;
    es->scrollbackCapacity = rows + std::max(0, ctx->scrollLines);
    es->marginBottom = std::min(es->marginBottom <= 0 ? rows : es->marginBottom, rows);
    if (es->marginTop >= es->marginBottom) es->marginTop = 0;
    es->curRow = std::clamp(es->curRow, 0, rows - 1);
    es->curCol = std::clamp(es->curCol, 0, cols - 1);
}

void chooseFontHeight(TerminalContext* ctx) {
    if (ctx->cols == 132 && !ctx->session->hScroll132)
        ctx->logFont.lfHeight = ScreenDpiY() >= 120 ? 13 : 15;
    else if (ctx->logFont80.lfFaceName[0])
        ctx->logFont.lfHeight = ctx->logFont80.lfHeight;
}

// Re-centred only while the host keeps no position of its own.
void recentreWindow(HWND hwnd, const SessionRecord* s) {
    RECT r = GetWindowRect(hwnd);
    int w = r.right - r.left, h = r.bottom - r.top;
    POINT at{};
    if (RecenterWindowPosition(s->posX, s->posY, GetFrameMetric(FrameMetric::ScreenWidth),
                               GetFrameMetric(FrameMetric::ScreenHeight), w, h, &at))
        MoveWindowTo(hwnd, at.x, at.y, w, h);
}

} // namespace

void SelectColumnFont(HWND, TerminalContext* ctx, int columns) {
    const LOGFONT& font = columns == 132 ? ctx->logFont132 : ctx->logFont80;
    if (!font.lfFaceName[0]) return; // no host font loaded yet
    ctx->logFont = font;
    DeriveFonts(ctx);
    DoRefresh(ctx, 0, ctx->rows, 0, ctx->cols);
}

void ApplyScreenSize(HWND hwnd, TerminalContext* ctx, int rows, int cols) {
    rows = std::clamp(rows, 1, kMaxRows);
    cols = std::clamp(cols, 1, kMaxCols);
    bool shorter = rows < ctx->rows;
    bool changed = rows != ctx->rows || cols != ctx->cols;
    ctx->rows = rows;
    ctx->cols = cols;
    if (ctx->connected) {
        fitEmulator(ctx, rows, cols);
        if (shorter) BlankScreen(ctx);
        DoRefresh(ctx, 0, rows, 0, cols);
        if (shorter) SendHostString(ctx, "\r");
        const Transport& line = TransportOf(ctx);
        if (line.windowSize) line.windowSize(ctx, cols, rows);
    }
    chooseFontHeight(ctx);
    DeriveFonts(ctx);
    SizeTTY(hwnd, ctx, GetClientRect(hwnd).bottom, 0);
    if (changed) recentreWindow(hwnd, ctx->session);
    if (ctx->connected) DoRefresh(ctx, 0, rows, 0, cols);
}

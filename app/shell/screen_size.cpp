// A new screen size from the host (notifications 927, 928) or the Desktop
// dialog: the emulator follows it, the host is told, the window resizes.
#include "app/net/net.h"
#include "app/net/telnet_session.h"
#include "app/session/session_control.h"
#include "app/settings/dialogs/derive_fonts.h"
#include "app/settings/window_place.h"
#include "app/shell/frame.h"
#include "app/shell/mainwnd_internal.h"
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

namespace {

void applySize(HWND hwnd, TerminalContext* ctx, int rows, int cols, bool mayRecentre) {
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
    SyncScrollBars(hwnd, ctx);
    if (changed && mayRecentre) recentreWindow(hwnd, ctx->session);
    if (ctx->connected) DoRefresh(ctx, 0, rows, 0, cols);
}

} // namespace

void ApplyScreenSize(HWND hwnd, TerminalContext* ctx, int rows, int cols) {
    applySize(hwnd, ctx, rows, cols, true);
}

namespace {

// The rows the client area holds between the bars in the current cell. The
// status bar's height counts one border that overlaps the last row.
int rowsThatFit(HWND hwnd, const TerminalContext* ctx) {
    RECT r = GetClientRect(hwnd);
    int room = r.bottom - ctx->toolbarHeight - ctx->buttonBarHeight - ctx->statusHeight + 1;
    return std::clamp(room / ctx->charHeight, 1, kMaxRows);
}

} // namespace

void FollowUserResize(HWND hwnd, TerminalContext* ctx) {
    if (ctx->charHeight <= 0 || ctx->charWidth <= 0) return;
    RECT r = GetClientRect(hwnd);
    int rows = rowsThatFit(hwnd, ctx);
    int cols = ctx->cols;
    if (!ctx->session->hScroll132) cols = std::clamp(int(r.right) / ctx->charWidth, 1, kMaxCols);
    if (rows == ctx->rows && cols == ctx->cols) {
        SizeTTY(hwnd, ctx, r.bottom, 0);
        SyncScrollBars(hwnd, ctx);
        return;
    }
    int cellHeight = ctx->charHeight;
    applySize(hwnd, ctx, rows, cols, false);
    // Reaching or leaving 132 columns changes the font and its cell: the
    // rows follow the new cell once; the columns stay, or the font would
    // switch back.
    if (ctx->charHeight != cellHeight && ctx->charHeight > 0) {
        rows = rowsThatFit(hwnd, ctx);
        if (rows != ctx->rows) applySize(hwnd, ctx, rows, ctx->cols, false);
    }
}

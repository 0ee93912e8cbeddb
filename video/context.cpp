/*
 * Sets up, clears, sizes and tears down a terminal's screen: cell buffers, fonts, emulator
 * defaults and window frame. CreateTTYInfo clears the buffers and then runs ResetTTYScreen, which
 * creates the fonts, derives the text size from their metrics, lets AdjustFrame add the window's
 * borders and bars, and has DoSize apply the result. Each step reads what the one before stored in
 * the context, so their order matters. Clearing takes its colours from the emulator record, which
 * must therefore be attached first.
 */
#include "video/context.h"

#include "platform/window.h"
#include "video/screen.h"
#include "video/session_view.h"
#include "video/window_services.h"
#include "video/zelvideo.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>

// The records are shared with the main program field by field; pin the
// facts other code relies on.
static_assert(offsetof(TerminalContext, holdChars) == 0);
static_assert(sizeof(ScrollbackLine::chars) == kRowStride);
static_assert(sizeof(EmulatorState::params) == kMaxParams * sizeof(int));

namespace {

constexpr std::uint8_t kFixedPitch = 1;
constexpr std::uint8_t kDefaultQuality = 0;
constexpr COLORREF kFrameGrey = 0xC0C0C0;

// Clears the caller's handle through the reference, so a later reset or teardown skips a font that
// is already gone.
void DeleteFontIfAny(HFONT& font) {
    if (font) WsDeleteFont(font);
    font = nullptr;
}

// Clearing paints with the current colours for the ANSI family.
CellAttr ClearAttr(const TerminalContext* ctx) {
    return UsesCurrentAttr(ctx->emulator) ? ctx->emulator->attr : ctx->blankAttr;
}

} // namespace

int CreateTTYInfo(HWND hwnd, TerminalContext* ctx) {
    ctx->savedDcFont = nullptr;
    ctx->frameBrush = WsCreateBrush(kFrameGrey);
    ctx->connected = 0;
    ctx->caretCol = ctx->caretRow = 0;
    // The handles are overwritten, not deleted, so the context must not own fonts yet;
    // ResetTTYScreen below then finds none to delete.
    ctx->currentFont = ctx->normalFont = ctx->underlineFont = nullptr;
    ctx->window = hwnd;
    if (ctx->hasVScroll) WsSetScrollPos(hwnd, SB_VERT, 0, false);
    if (ctx->hasHScroll) WsSetScrollPos(hwnd, SB_HORZ, 0, false);
    ResetScreenBuffer(ctx);
    ResetTTYScreen(hwnd, ctx);
    return 1;
}

int DestroyTTYInfo(HWND, TerminalContext* ctx) {
    DeleteFontIfAny(ctx->normalFont);
    DeleteFontIfAny(ctx->underlineFont);
    DeleteFontIfAny(ctx->lineDrawFont);
    DeleteFontIfAny(ctx->lineDrawUnderlineFont);
    DeleteFontIfAny(ctx->altLineDrawFont);
    // This handle is borrowed from normalFont in ResetTTYScreen, so it is cleared without a delete
    // of its own.
    ctx->currentFont = nullptr;
    if (ctx->frameBrush) WsDeleteBrush(ctx->frameBrush);
    ctx->frameBrush = nullptr;
    return 1;
}

int ResetTTYScreen(HWND hwnd, TerminalContext* ctx) {
    DeleteFontIfAny(ctx->normalFont);
    DeleteFontIfAny(ctx->underlineFont);
    // The quality changes only together with the pitch: a logFont that is already fixed pitch
    // keeps the quality it came with.
    if (ctx->logFont.lfPitchAndFamily != kFixedPitch) {
        ctx->logFont.lfPitchAndFamily = kFixedPitch;
        ctx->logFont.lfQuality = kDefaultQuality;
    }
    ctx->normalFont = WsCreateFont(ctx->logFont, false);
    ctx->underlineFont = WsCreateFont(ctx->logFont, true);
    ctx->currentFont = ctx->normalFont;
    WsFontMetrics m = WsMeasureFont(hwnd, ctx->normalFont);
    ctx->emulator->trueTypeFont = m.trueType;
    ctx->charWidth = m.averageWidth;
    ctx->charHeight = m.height;
    ctx->textHeight = ctx->rows * ctx->charHeight;
    // When SessionHScroll132 returns 1 the window stays 80 columns wide whatever cols holds: at
    // charWidth 8 that is 640 pixels, where 132 columns would need 1056.
    ctx->textWidth = (SessionHScroll132(ctx) == 1 ? 80 : ctx->cols) * ctx->charWidth;
    AdjustFrame(ctx);
    DoSize(hwnd, ctx);
    ctx->scrollBottom = ctx->toolbarHeight + ctx->buttonBarHeight + ctx->textHeight;
    return 1;
}

int ResetScreenBuffer(TerminalContext* ctx) {
    ctx->chars = ctx->charsBase;
    ctx->attrs = ctx->attrsBase;
    return Clearscreenhold(ctx);
}

int Clearscreenhold(TerminalContext* ctx) {
    // Character 0 marks a cell never written. All 51 rows of 132 cells are cleared, not just the
    // rows and columns in use, so a larger geometry later uncovers no old text.
    std::memset(ctx->chars, 0, kLiveCells);
    std::fill(ctx->attrs, ctx->attrs + kLiveCells, ClearAttr(ctx));
    return 1;
}

int ClearTheScreen(TerminalContext* ctx) {
    BlankScreen(ctx);
    return Clearscreenhold(ctx);
}

int BlankScreen(TerminalContext* ctx) {
    ToggleCursor(ctx, 0);
    // Bits 4 to 7 of the attribute are the background's palette index: 239 (0xEF) gives 14, and 7
    // gives 0.
    int index = int((ClearAttr(ctx) >> 4) & 0x0F);
    RECT r = GetClientRect(ctx->window);
    r.top += ctx->toolbarHeight + ctx->buttonBarHeight;
    r.bottom = ctx->scrollBottom;
    if (ctx->window && r.bottom > r.top) WsFillRect(ctx->window, r, ctx->palette[index]);
    ToggleCursor(ctx, 1);
    return 1;
}

int InitializeNP(HWND hwnd, TerminalContext* ctx) {
    ctx->chars = ctx->charsBase;
    ctx->attrs = ctx->attrsBase;
    // Cleared before CreateTheCurser runs, which then creates the caret without showing it.
    ctx->caretVisible = 0;
    ctx->connected = 0;
    ctx->caretRow = ctx->caretCol = -1;
    ClearTheScreen(ctx);
    CreateTheCurser(hwnd, ctx);
    return 1;
}

int SetEmulatorColors(TerminalContext* ctx, int colors) {
    // Only the two colour nibbles are kept, so rendition bits are dropped: 0x4EF becomes 0xEF,
    // without bold.
    CellAttr c = CellAttr(colors) & 0xFF;
    EmulatorState* es = ctx->emulator;
    es->attr = es->normalAttr = es->eraseAttr = c;
    ctx->blankAttr = c;
    return int(c);
}

EmulatorState* SetEmulatorMode(EmulatorState* es, int emulation) {
    es->emulation = es->emulationBase = emulation;
    return es;
}

int CloseEmulatorScreen(EmulatorState* es) {
    // Either a zero count or an empty list ends the loop, so DeleteTopLine has to bring one of
    // them about.
    while (es->scrollbackCount > 0 && es->scrollbackOldest)
        DeleteTopLine(es);
    es->scrollbackCount = 0;
    // A held block that was never resumed: its copy is ours.
    std::free(es->heldData);
    // Cleared because SetEmulatorDefaults also comes through here: a second free then gets a null
    // pointer and does nothing.
    es->heldData = nullptr;
    es->heldLength = 0;
    return 1;
}

int SetEmulatorDefaults(TerminalContext* ctx, int colors, int rows, int cols, int scrollLines) {
    EmulatorState* es = ctx->emulator;
    // Runs before the list pointers are set to null below, or the old lines would be lost unfreed.
    // The record must therefore arrive with valid or null pointers.
    CloseEmulatorScreen(es);
    // The buffers hold 50 screen rows of 132 cells; geometry beyond that
    // would address outside them.
    rows = std::clamp(rows, 1, kSavedRows);
    cols = std::clamp(cols, 1, kRowStride);
    es->maxCols = es->configCols = cols;
    es->maxRows = es->configRows = rows;
    es->printMode = 0;
    // The capacity includes the screen's own rows: 24 rows and 200 scroll lines give 224, and a
    // negative scrollLines counts as 0.
    es->scrollbackCapacity = SatAdd(rows, std::max(scrollLines, 0));
    SetEmulatorColors(ctx, colors);
    TerminalReset(ctx);
    es->activeCols = cols;
    es->scrollbackCount = 0;
    es->scrollbackOldest = es->scrollbackNewest = nullptr;
    return 1;
}

// Stores the pixel position just below the bottom margin: bars of 30 pixels in total, marginBottom
// 24 and charHeight 16 give 414.
int SetScrollLimits(EmulatorState* es, TerminalContext* ctx) {
    ctx->scrollBottom =
        ctx->toolbarHeight + ctx->buttonBarHeight + es->marginBottom * ctx->charHeight;
    return ctx->scrollBottom;
}

// Works from the stored text size and bar heights, so it must run again after any of them changes
// and before DoSize, which only applies the stored frame size.
int AdjustFrame(TerminalContext* ctx) {
    int frameX = WsGetSystemMetrics(SM_CXFRAME);
    int frameY = WsGetSystemMetrics(SM_CYFRAME);
    ctx->frameWidth =
        2 * frameX + ctx->textWidth + (ctx->hasVScroll ? WsGetSystemMetrics(SM_CXVSCROLL) : 0);
    ctx->frameHeight = ctx->textHeight + WsGetSystemMetrics(SM_CYCAPTION) + 2 * frameY +
                       ctx->menuHeight + ctx->toolbarHeight + ctx->buttonBarHeight +
                       ctx->statusHeight +
                       (ctx->hasHScroll ? WsGetSystemMetrics(SM_CYHSCROLL) : 0) - 1;
    return ctx->frameHeight;
}

int DoSize(HWND hwnd, TerminalContext* ctx) {
    if (!hwnd) return 1;
    // The window keeps its place: a frame stays where the user or the
    // window system put it.
    WsResizeWindow(hwnd, ctx->frameWidth, ctx->frameHeight);
    return 1;
}

// The size arguments have no effect: the window goes back to the stored frame size, and the scroll
// bars present return to position 0.
int SizeTTY(HWND hwnd, TerminalContext* ctx, int clientHeight, int) {
    (void)(clientHeight & 0xFFFF);
    if (ctx->hasVScroll) {
        WsSetScrollPos(hwnd, SB_VERT, 0, false);
        WsSetScrollRange(hwnd, SB_VERT, 0, 22, false);
    }
    if (ctx->hasHScroll) {
        WsSetScrollPos(hwnd, SB_HORZ, 0, false);
        WsSetScrollRange(hwnd, SB_HORZ, 0, 79, false);
    }
    return DoSize(hwnd, ctx);
}

#include "video/ansi.h"
#include "video/engine.h"
#include "video/notify.h"
#include "video/screen.h"
#include "video/variants.h"
#include "video/zelvideo.h"

#include <algorithm>

namespace {

void IndicatorRequest(EmulatorState* es, int indicator, int value) {
    SendNotify(es, NOTIFY_KEY_INDICATOR, LPARAM(MAKELPARAM(unsigned(value), unsigned(indicator))));
}

EmulatorState* Es(TerminalContext* ctx) {
    return ctx->emulator;
}

// The ANSI modes (CSI h, CSI l); the sequence page is made from this table.
constexpr ModeCommand kAnsiModes[] = {
    {2, "KAM", "keyboard locked", "ECMA-48 7.2.10",
     [](TerminalContext* ctx, int value) {
         Es(ctx)->keyboardLocked = value;
         IndicatorRequest(Es(ctx), INDICATOR_KEYBOARD_LOCK, value);
     }},
    {4, "IRM", "insert mode", "ECMA-48 7.2.10",
     [](TerminalContext* ctx, int value) { Es(ctx)->insertMode = value; }},
    {20, "LNM", "new line mode: LF also returns the carriage", "ANSI X3.64",
     [](TerminalContext* ctx, int value) { Es(ctx)->newLineMode = value; }},
};

const ModeCommand* FindMode(std::span<const ModeCommand> table, int mode) {
    for (const ModeCommand& m : table)
        if (m.mode == mode) return &m;
    return nullptr;
}

void SetAnsiMode(TerminalContext* ctx, int mode, int value) {
    if (const ModeCommand* m = FindMode(kAnsiModes, mode)) m->set(ctx, value);
}

// The window rebuilds its frame for a new column count; a host switching
// back and forth within one block gets one rebuild, for the last switch,
// when the block is done.
void SetColumnMode(TerminalContext* ctx, int value) {
    EmulatorState* es = ctx->emulator;
    es->activeCols = value ? 132 : 80;
    OweColumns(es, es->activeCols);
    EraseRect(ctx, 0, 0, es->marginBottom - 1, kRowStride - 1, es->eraseAttr);
    MoveCursor(ctx, 0, 0);
    RepaintAll(ctx);
}

// Reverse screen swaps the screen background with the reverse-video one;
// setting it twice saves the already reversed colour, as the original did.
void SetReverseScreen(TerminalContext* ctx, int value) {
    EmulatorState* es = ctx->emulator;
    if (value) {
        // The reverse slots even with the swap option: the screen's own
        // colours are about to be exchanged.
        es->attr = ReverseVideoSlots(ctx, es->attr);
        es->savedBackground = ctx->palette[PALETTE_BACKGROUND];
        ctx->palette[PALETTE_BACKGROUND] = ctx->palette[PALETTE_REVERSE_BG];
    } else {
        ctx->palette[PALETTE_BACKGROUND] = es->savedBackground;
        es->attr = ApplySgrValue(ctx, es->attr, 0);
    }
    RepaintAll(ctx);
}

// The alternate screen, with the option on: the two screens trade places,
// so each keeps its cells while the other shows. Off, the modes do nothing.
void SwapScreens(TerminalContext* ctx) {
    EmulatorState* es = ctx->emulator;
    std::swap_ranges(ctx->chars, ctx->chars + kLiveCells, es->altChars);
    std::swap_ranges(ctx->attrs, ctx->attrs + kLiveCells, es->altAttrs);
    es->altScreenActive = !es->altScreenActive;
}

void SaveAltCursor(EmulatorState* es) {
    es->altSavedCol = es->curCol;
    es->altSavedRow = es->curRow;
    es->altSavedAttr = es->attr;
}

void RestoreAltCursor(TerminalContext* ctx) {
    EmulatorState* es = ctx->emulator;
    es->curCol = std::clamp(es->altSavedCol, 0, kRowStride - 1);
    es->curRow = std::clamp(es->altSavedRow, 0, std::max(es->maxRows - 1, 0));
    es->attr = es->altSavedAttr;
    CaretFollows(ctx);
}

void ClearAltScreen(TerminalContext* ctx) {
    EmulatorState* es = ctx->emulator;
    EraseRect(ctx, 0, 0, kLiveRows - 1, kRowStride - 1, es->eraseAttr);
}

// Entering needs the option; leaving never does, so turning the option off
// while a program runs cannot strand the session on the alternate screen.
bool SwitchWanted(const EmulatorState* es, int value) {
    if ((value != 0) == (es->altScreenActive != 0)) return false;
    return !value || es->altScreenAllowed;
}

// Mode 47 and 1047: 1047 clears the alternate screen when it is left.
void UseAlternateScreen(TerminalContext* ctx, int value, bool clearOnLeave) {
    EmulatorState* es = ctx->emulator;
    if (!SwitchWanted(es, value)) return;
    if (!value && clearOnLeave) ClearAltScreen(ctx);
    SwapScreens(ctx);
    RepaintAll(ctx);
}

void AltCursorMode(TerminalContext* ctx, int value) {
    if (!ctx->emulator->altScreenAllowed) return;
    if (value)
        SaveAltCursor(ctx->emulator);
    else
        RestoreAltCursor(ctx);
}

// Mode 1049: save the cursor and enter a cleared alternate screen; leaving
// brings the main screen and its cursor back.
void AltScreenWithCursor(TerminalContext* ctx, int value) {
    EmulatorState* es = ctx->emulator;
    if (!SwitchWanted(es, value)) return;
    if (value) {
        SaveAltCursor(es);
        SwapScreens(ctx);
        ClearAltScreen(ctx);
    } else {
        SwapScreens(ctx);
        RestoreAltCursor(ctx);
    }
    RepaintAll(ctx);
}

// The DEC private modes (CSI ? h, CSI ? l); the sequence page is made
// from this table.
constexpr ModeCommand kPrivateModes[] = {
    {1, "DECCKM", "cursor keys send application sequences", "DEC VT100",
     [](TerminalContext* ctx, int value) { Es(ctx)->cursorKeysApp = value; }},
    {2, "DECANM", "reset: VT52 mode", "DEC VT100",
     [](TerminalContext* ctx, int value) { Es(ctx)->vt52Mode = value ? 0 : 1; }},
    {3, "DECCOLM", "132 columns (reset: 80); clears and homes", "DEC VT100", SetColumnMode},
    {4, "DECSCLM", "smooth scroll", "DEC VT100",
     [](TerminalContext* ctx, int value) { Es(ctx)->smoothScroll = value; }},
    {5, "DECSCNM", "reverse screen", "DEC VT100", SetReverseScreen},
    {6, "DECOM", "origin mode: rows count from the top margin", "DEC VT100",
     [](TerminalContext* ctx, int value) {
         Es(ctx)->originMode = value;
         if (value) Es(ctx)->curRow = Es(ctx)->marginTop;
     }},
    {7, "DECAWM", "autowrap", "DEC VT100",
     [](TerminalContext* ctx, int value) {
         Es(ctx)->wrapMode = value;
         ctx->autoWrap = value;
     }},
    {8, "DECARM", "auto repeat", "DEC VT100",
     [](TerminalContext* ctx, int value) { Es(ctx)->autoRepeat = value; }},
    {12, "", "caps lock indicator (929)", "",
     [](TerminalContext* ctx, int value) {
         IndicatorRequest(Es(ctx), INDICATOR_CAPS_LOCK, value);
     }},
    {20, "LNM", "new line mode, as the ANSI mode", "",
     [](TerminalContext* ctx, int value) { Es(ctx)->newLineMode = value; }},
    {26, "", "SCO-ANSI: 43 rows", "SCO",
     [](TerminalContext* ctx, int) { VariantScreenHeightMode(ctx, 26); }},
    {27, "", "SCO-ANSI: 25 rows", "SCO",
     [](TerminalContext* ctx, int) { VariantScreenHeightMode(ctx, 27); }},
    {60, "", "caps lock indicator (929)", "",
     [](TerminalContext* ctx, int value) {
         IndicatorRequest(Es(ctx), INDICATOR_CAPS_LOCK, value);
     }},
    {61, "", "num lock indicator (929)", "",
     [](TerminalContext* ctx, int value) { IndicatorRequest(Es(ctx), INDICATOR_NUM_LOCK, value); }},
    {62, "", "cursor shown (block when the third parameter is 2 or more)", "",
     [](TerminalContext* ctx, int value) {
         // The new shape shows when the caret is next created.
         if (!value)
             ctx->caretVisible = 0;
         else
             ctx->blockCursor = Es(ctx)->params[2] >= 2 ? 1 : 0;
     }},
    {63, "", "local echo", "", [](TerminalContext* ctx, int value) { ctx->localEcho = value; }},
    {65, "", "carriage return added to each line feed", "",
     [](TerminalContext* ctx, int value) { Es(ctx)->forceCr = value; }},
    {67, "", "bell", "", [](TerminalContext* ctx, int value) { ctx->bellOn = value; }},
    {47, "", "alternate screen (with the alternate screen option)", "xterm",
     [](TerminalContext* ctx, int value) { UseAlternateScreen(ctx, value, false); }},
    {1047, "", "alternate screen, cleared when left (with the option)", "xterm",
     [](TerminalContext* ctx, int value) { UseAlternateScreen(ctx, value, true); }},
    {1048, "", "save (set) or restore (reset) the cursor (with the option)", "xterm",
     AltCursorMode},
    {1049, "", "save the cursor and use a cleared alternate screen (with the option)", "xterm",
     AltScreenWithCursor},
    {2004, "", "bracketed paste: pastes come between ESC [200~ and ESC [201~ (with the option)",
     "xterm",
     [](TerminalContext* ctx, int value) {
         Es(ctx)->bracketedPasteMode = value && Es(ctx)->bracketedPasteAllowed ? 1 : 0;
     }},
};

void SetPrivateMode(TerminalContext* ctx, int mode, int value) {
    if (const ModeCommand* m = FindMode(kPrivateModes, mode)) m->set(ctx, value);
}

} // namespace

std::span<const ModeCommand> AnsiModes() {
    return kAnsiModes;
}
std::span<const ModeCommand> PrivateModes() {
    return kPrivateModes;
}

void SetModes(TerminalContext* ctx, int value) {
    EmulatorState* es = ctx->emulator;
    int last = std::clamp(es->paramIndex, 0, kParamLast);
    if (es->params[0] == -2) {
        for (int i = 1; i <= last; ++i)
            SetPrivateMode(ctx, es->params[i], value);
    } else {
        for (int i = 0; i <= last; ++i)
            SetAnsiMode(ctx, es->params[i], value);
    }
}

void SetScrollRegion(TerminalContext* ctx) {
    EmulatorState* es = ctx->emulator;
    int p1 = es->params[0], p2 = es->params[1];
    int top = p1 < 0 ? 0 : p1 - 1;
    int bottom = p2 < 0 ? es->maxRows : p2;
    top = std::clamp(top, 0, std::max(es->maxRows - 1, 0));
    if (bottom < 1 || bottom > es->maxRows) bottom = es->maxRows;
    if (bottom <= top) {
        if (bottom < 1)
            bottom = top + 1;
        else
            top = bottom - 1;
    }
    es->marginTop = top;
    es->marginBottom = bottom;
    es->curCol = 0;
    es->curRow = es->originMode ? es->marginTop : 0;
    SetScrollLimits(es, ctx);
}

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

void SetAnsiMode(TerminalContext* ctx, int mode, int value) {
    EmulatorState* es = ctx->emulator;
    switch (mode) {
    case 2: // KAM - keyboard action (lock), ECMA-48 7.2.10
        es->keyboardLocked = value;
        IndicatorRequest(es, INDICATOR_KEYBOARD_LOCK, value);
        break;
    case 4: // IRM - insert/replace, ECMA-48 7.2.10
        es->insertMode = value;
        break;
    case 20: // LNM - line feed/new line, ANSI X3.64
        es->newLineMode = value;
        break;
    default:
        break;
    }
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
        es->attr = ApplySgrValue(ctx, es->attr, 7);
        es->savedBackground = ctx->palette[PALETTE_BACKGROUND];
        ctx->palette[PALETTE_BACKGROUND] = ctx->palette[PALETTE_REVERSE_BG];
    } else {
        ctx->palette[PALETTE_BACKGROUND] = es->savedBackground;
        es->attr = ApplySgrValue(ctx, es->attr, 0);
    }
    RepaintAll(ctx);
}

void SetPrivateMode(TerminalContext* ctx, int mode, int value) {
    EmulatorState* es = ctx->emulator;
    switch (mode) {
    case 1: // DECCKM - cursor keys, DEC VT100
        es->cursorKeysApp = value;
        break;
    case 2: // DECANM - ANSI/VT52, DEC VT100
        es->vt52Mode = value ? 0 : 1;
        break;
    case 3: // DECCOLM - 132/80 columns, DEC VT100
        SetColumnMode(ctx, value);
        break;
    case 4: // DECSCLM - smooth scroll, DEC VT100
        es->smoothScroll = value;
        break;
    case 5: // DECSCNM - reverse screen, DEC VT100
        SetReverseScreen(ctx, value);
        break;
    case 6: // DECOM - origin, DEC VT100
        es->originMode = value;
        if (value) es->curRow = es->marginTop;
        break;
    case 7: // DECAWM - autowrap, DEC VT100
        es->wrapMode = value;
        ctx->autoWrap = value;
        break;
    case 8: // DECARM - auto repeat, DEC VT100
        es->autoRepeat = value;
        break;
    case 12: // caps lock indicator
    case 60:
        IndicatorRequest(es, INDICATOR_CAPS_LOCK, value);
        break;
    case 20: // LNM as a private mode
        es->newLineMode = value;
        break;
    case 26: // 43 rows (SCO-ANSI)
    case 27: // 25 rows (SCO-ANSI)
        VariantScreenHeightMode(ctx, mode);
        break;
    case 61: // num lock indicator
        IndicatorRequest(es, INDICATOR_NUM_LOCK, value);
        break;
    case 62: // cursor shape
        // The new shape shows when the caret is next created.
        if (!value)
            ctx->caretVisible = 0;
        else
            ctx->blockCursor = es->params[2] >= 2 ? 1 : 0;
        break;
    case 63: // local echo
        ctx->localEcho = value;
        break;
    case 65: // forced carriage return
        es->forceCr = value;
        break;
    case 67: // bell
        ctx->bellOn = value;
        break;
    default:
        break;
    }
}

} // namespace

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

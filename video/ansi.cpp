#include "video/ansi.h"

#include "video/engine.h"
#include "video/notify.h"
#include "video/render.h"
#include "video/screen.h"
#include "video/variants.h"
#include "video/vt220.h"
#include "video/zelvideo.h"

#include <algorithm>

namespace {

EmulatorState* Es(TerminalContext* ctx) {
    return ctx->emulator;
}
bool Busy(TerminalContext* ctx) {
    return ctx->emulator->captureBusy != 0;
}
int P(TerminalContext* ctx, int i) {
    return ctx->emulator->params[i];
}
int Count(TerminalContext* ctx) {
    return CountParam(P(ctx, 0));
}
int LastCol(TerminalContext* ctx) {
    return std::max(Es(ctx)->activeCols - 1, 0);
}

// ---- escape finals -------------------------------------------------------

void SetKeypad(TerminalContext* ctx, int application) {
    Es(ctx)->keypadApp = application;
    SendNotify(Es(ctx), NOTIFY_KEYPAD, application ? 0 : 1);
}

void SetAutowrap(TerminalContext* ctx, int on) {
    Es(ctx)->wrapMode = on;
    ctx->autoWrap = on;
}

void SetTabStopHere(TerminalContext* ctx) {
    int c = Es(ctx)->curCol;
    if (c >= 0 && c < kRowStride) Es(ctx)->tabStops[c] = 'x';
}

void NextLine(TerminalContext* ctx) {
    Es(ctx)->curCol = 0;
    IndexLine(ctx);
}

void StartDcs(EmulatorState* es) {
    es->dcsState = 1;
    ClearParams(es);
    es->parserState = PS_CSI;
}

void StringTerminator(EmulatorState* es) {
    es->dcsState = 0;
    SendNotify(es, NOTIFY_DCS_END, 0);
}

// ---- control-sequence finals ---------------------------------------------

void CursorUp(TerminalContext* ctx) {
    if (Busy(ctx)) return;
    EmulatorState* es = Es(ctx);
    int row = SatAdd(es->curRow, -Count(ctx));
    if (row < es->marginTop) row = es->marginTop;
    MoveCursor(ctx, row, es->curCol);
}

void CursorDown(TerminalContext* ctx) {
    if (Busy(ctx)) return;
    EmulatorState* es = Es(ctx);
    int row = SatAdd(es->curRow, Count(ctx));
    if (!es->originMode)
        row = std::min(row, es->marginBottom - 1);
    else if (row > es->marginBottom - 1)
        row = es->marginTop;
    MoveCursor(ctx, row, es->curCol);
}

void CursorForward(TerminalContext* ctx) {
    if (Busy(ctx)) return;
    MoveCursor(ctx, Es(ctx)->curRow, SatAdd(Es(ctx)->curCol, Count(ctx)));
}

void CursorBackward(TerminalContext* ctx) {
    if (Busy(ctx)) return;
    EmulatorState* es = Es(ctx);
    if (es->curCol == es->activeCols) es->curCol = es->activeCols - 1;
    MoveCursor(ctx, es->curRow, SatAdd(es->curCol, -Count(ctx)));
}

// Indexing more than the screen plus the scrollback can hold changes
// nothing further, so a huge count stops there.
int IndexLimit(TerminalContext* ctx) {
    return SatAdd(Es(ctx)->maxRows, std::max(Es(ctx)->scrollbackCapacity, 0));
}

void CursorNextLine(TerminalContext* ctx) {
    Es(ctx)->curCol = 0;
    int n = std::min(Count(ctx), IndexLimit(ctx));
    for (int i = 0; i < n; ++i)
        IndexLine(ctx);
}

void CursorPrecedingLine(TerminalContext* ctx) {
    EmulatorState* es = Es(ctx);
    es->curCol = 0;
    // After one pass over the whole buffer the region is blank.
    int n = std::min(Count(ctx), 2 * kLiveRows);
    for (int i = 0; i < n; ++i) {
        es->curRow--;
        if (es->curRow < es->marginTop) {
            es->curRow = es->marginTop;
            InsertLines(ctx, es->marginTop, 1);
        }
    }
    CaretFollows(ctx);
}

void CursorPosition(TerminalContext* ctx) {
    if (Busy(ctx)) return;
    EmulatorState* es = Es(ctx);
    int row = P(ctx, 0) < 1 ? 0 : P(ctx, 0) - 1;
    if (es->originMode) row = SatAdd(row, es->marginTop);
    int col = P(ctx, 1) < 1 ? 0 : P(ctx, 1) - 1;
    MoveCursor(ctx, row, col);
}

void CursorReport(TerminalContext* ctx) {
    MoveCursor(ctx, SatAdd(P(ctx, 0), -1), SatAdd(P(ctx, 1), -1));
}

void EraseBelow(TerminalContext* ctx, bool selective) {
    EmulatorState* es = Es(ctx);
    auto erase = selective ? SelectiveEraseRect : EraseRect;
    int row = ScreenRowOf(ctx, es->curRow);
    erase(ctx, row, es->curCol, row, LastCol(ctx), es->eraseAttr);
    if (es->curRow != es->marginBottom - 1 && es->curRow + 1 <= es->marginBottom - 1)
        erase(ctx, es->curRow + 1, 0, es->marginBottom - 1, LastCol(ctx), es->eraseAttr);
}

void EraseAbove(TerminalContext* ctx, bool selective) {
    EmulatorState* es = Es(ctx);
    auto erase = selective ? SelectiveEraseRect : EraseRect;
    int row = ScreenRowOf(ctx, es->curRow);
    erase(ctx, row, 0, row, std::min(es->curCol, LastCol(ctx)), es->eraseAttr);
    if (es->curRow > 0) erase(ctx, 0, 0, es->curRow - 1, LastCol(ctx), es->eraseAttr);
}

void EraseDisplay(TerminalContext* ctx) {
    if (Busy(ctx)) return;
    EmulatorState* es = Es(ctx);
    bool selective = P(ctx, 0) == -2;
    int which = selective ? P(ctx, 1) : P(ctx, 0);
    if (which == -1 || which == 0) {
        EraseBelow(ctx, selective);
    } else if (which == 1) {
        EraseAbove(ctx, selective);
    } else if (which == 2) {
        auto erase = selective ? SelectiveEraseRect : EraseRect;
        erase(ctx, 0, 0, es->marginBottom - 1, LastCol(ctx), es->eraseAttr);
        MoveCursor(ctx, 0, 0);
        RepaintAll(ctx);
    }
}

void EraseLine(TerminalContext* ctx) {
    if (Busy(ctx)) return;
    EmulatorState* es = Es(ctx);
    bool selective = P(ctx, 0) == -2;
    int which = selective ? P(ctx, 1) : P(ctx, 0);
    auto erase = selective ? SelectiveEraseRect : EraseRect;
    int row = ScreenRowOf(ctx, es->curRow);
    if (which == -1 || which == 0)
        erase(ctx, row, es->curCol, row, LastCol(ctx), es->eraseAttr);
    else if (which == 1)
        erase(ctx, row, 0, row, std::min(es->curCol, LastCol(ctx)), es->eraseAttr);
    else if (which == 2)
        erase(ctx, row, 0, row, LastCol(ctx), es->eraseAttr);
}

void InsertLinesCommand(TerminalContext* ctx) {
    InsertLines(ctx, Es(ctx)->curRow, Count(ctx));
    Es(ctx)->curCol = 0;
    CaretFollows(ctx);
}

void DeleteLinesCommand(TerminalContext* ctx) {
    DeleteLines(ctx, Es(ctx)->curRow, Count(ctx));
    Es(ctx)->curCol = 0;
    CaretFollows(ctx);
}

void DeleteChars(TerminalContext* ctx) {
    EmulatorState* es = Es(ctx);
    int end = std::min(es->activeCols, kRowStride);
    int col = es->curCol;
    if (col < 0 || col >= end) return;
    int n = std::min(Count(ctx), end - col);
    int row = ScreenRowOf(ctx, es->curRow);
    unsigned char* chars = ctx->chars + CellIndex(row, 0);
    CellAttr* attrs = ctx->attrs + CellIndex(row, 0);
    std::copy(chars + col + n, chars + end, chars + col);
    std::copy(attrs + col + n, attrs + end, attrs + col);
    std::fill(chars + end - n, chars + end, ' ');
    std::fill(attrs + end - n, attrs + end, ctx->blankAttr);
    RepaintRows(ctx, row, row + 1, col, end);
}

void InsertChars(TerminalContext* ctx) {
    EmulatorState* es = Es(ctx);
    // Each step pushes the row right by at least one cell; after a row's
    // width of them the rest of the row is blank.
    int n = std::min(Count(ctx), kRowStride);
    for (int i = 0; i < n && es->curCol < es->activeCols - 1; ++i) {
        int col = es->curCol;
        InsertCharAtCursor(ctx);
        // Blank the opened cell, so that the extra insert of insert mode
        // moves a blank rather than a copy of the character.
        int cell = CellIndex(ScreenRowOf(ctx, es->curRow), col);
        ctx->chars[cell] = ' ';
        ctx->attrs[cell] = es->attr;
        WriteChar(ctx, ' ');
        es->curCol = col;
    }
}

void EraseChars(TerminalContext* ctx) {
    EmulatorState* es = Es(ctx);
    int n = P(ctx, 0);
    if (n <= 0) return;
    int row = ScreenRowOf(ctx, es->curRow);
    int last = std::min(SatAdd(es->curCol, n - 1), LastCol(ctx));
    EraseRect(ctx, row, es->curCol, row, last, es->eraseAttr);
}

void ClearTabs(TerminalContext* ctx) {
    EmulatorState* es = Es(ctx);
    int p = P(ctx, 0);
    if (p == 3) {
        std::fill(es->tabStops, es->tabStops + kRowStride, ' ');
    } else if (p == -1 || p == 0) {
        if (es->curCol >= 0 && es->curCol < kRowStride) es->tabStops[es->curCol] = ' ';
    }
}

void SelectGraphicRendition(TerminalContext* ctx) {
    if (Busy(ctx)) return;
    EmulatorState* es = Es(ctx);
    int last = std::clamp(es->paramIndex, 0, kParamLast);
    for (int i = 0; i <= last; ++i)
        es->attr = ApplySgrValue(ctx, es->attr, es->params[i]);
}

// ESC # 8: every cell of the region becomes 'E'; each row is left by a
// line feed, so the rows pass into the scrollback as they do on screen.
void ScreenAlignment(TerminalContext* ctx) {
    EmulatorState* es = Es(ctx);
    ClearTheScreen(ctx);
    MoveCursor(ctx, 0, 0);
    int cols = std::min(es->activeCols, kRowStride);
    for (int r = 0; r < es->marginBottom; ++r) {
        int row = ScreenRowOf(ctx, es->curRow);
        for (int c = 0; c < cols; ++c) {
            int i = CellIndex(row, c);
            ctx->chars[i] = 'E';
            ctx->attrs[i] = es->attr;
            RepaintRows(ctx, row, row + 1, c, c + 1);
        }
        es->curCol = cols;
        CarriageReturn(ctx);
        IndexLine(ctx);
    }
}

} // namespace

void ResetTerminalFromHost(TerminalContext* ctx) {
    TerminalReset(ctx);
}

void AnsiEscapeFinal(TerminalContext* ctx, unsigned char b) {
    EmulatorState* es = Es(ctx);
    es->parserState = PS_GROUND;
    switch (b) {
    case 8:
        Backspace(ctx);
        es->parserState = PS_ESCAPE;
        break;
    case ' ':
        es->parserState = PS_SPACE_FINAL;
        break;
    case '!':
        es->parserState = PS_SKIP_ONE;
        break;
    case '#':
        es->parserState = PS_ESC_HASH;
        break;
    case '(':
        es->parserState = PS_DESIGNATE_G0;
        break;
    case ')':
        es->parserState = PS_DESIGNATE_G1;
        break;
    case '*':
    case '+':
        es->parserState = PS_ESCAPE;
        break;
    case '7':
        SaveCursor(ctx);
        break;
    case '8':
        RestoreCursor(ctx);
        break;
    case '=':
        SetKeypad(ctx, 1);
        break;
    case '>':
        SetKeypad(ctx, 0);
        break;
    case 'A':
        if (!Busy(ctx)) MoveCursor(ctx, es->curRow - 1, es->curCol);
        break;
    case 'B':
        if (!Busy(ctx)) MoveCursor(ctx, SatAdd(es->curRow, 1), es->curCol);
        break;
    case 'C':
        if (!Busy(ctx)) MoveCursor(ctx, es->curRow, SatAdd(es->curCol, 1));
        break;
    case 'D':
        if (es->vt52Mode)
            VariantEscapeFinal(ctx, b);
        else if (!Busy(ctx))
            IndexLine(ctx);
        break;
    case 'E':
        NextLine(ctx);
        break;
    case 'H':
        if (es->vt52Mode)
            VariantEscapeFinal(ctx, b);
        else if (!Busy(ctx))
            SetTabStopHere(ctx);
        break;
    case '<':
    case 'F':
    case 'G':
    case 'I':
    case 'J':
    case 'K':
    case 'L':
        VariantEscapeFinal(ctx, b);
        break;
    case 'M':
        ReverseIndex(ctx);
        break;
    case 'N':
    case 'O':
        Vt220SingleShift(ctx, b);
        break;
    case 'P':
        StartDcs(es);
        break;
    case 'V':
    case 'W':
        Vt220Protection(ctx, b);
        break;
    case 'Y':
        es->parserState = PS_CURSOR_ROW;
        break;
    case 'Z':
        Vt220Identify(ctx);
        break;
    case '[':
        ClearParams(es);
        es->parserState = PS_CSI;
        break;
    case '\\':
        StringTerminator(es);
        break;
    case 'c':
        ResetTerminalFromHost(ctx);
        break;
    case 'n':
    case 'o':
        Vt220LockingShift(ctx, b);
        break;
    case 'v':
        SetAutowrap(ctx, 1);
        break;
    case 'w':
        SetAutowrap(ctx, 0);
        break;
    case '|':
    case '}':
        Vt220UpperHalf(ctx);
        break;
    case '~':
        Vt220LockG1UpperHalf(ctx);
        break;
    default:
        break;
    }
}

void AnsiCsiFinal(TerminalContext* ctx, unsigned char b) {
    bool sco = Es(ctx)->emulation == EMU_SCO_ANSI;
    switch (b) {
    case '@':
        InsertChars(ctx);
        break;
    case 'A':
        CursorUp(ctx);
        break;
    case 'B':
    case 'e':
        CursorDown(ctx);
        break;
    case 'C':
        CursorForward(ctx);
        break;
    case 'D':
        CursorBackward(ctx);
        break;
    case 'E':
        CursorNextLine(ctx);
        break;
    case 'F':
        CursorPrecedingLine(ctx);
        break;
    case 'H':
        CursorPosition(ctx);
        break;
    case 'f':
        if (sco)
            VariantCsiFinal(ctx, b);
        else
            CursorPosition(ctx);
        break;
    case 'R':
        CursorReport(ctx);
        break;
    case 'J':
        EraseDisplay(ctx);
        break;
    case 'K':
        EraseLine(ctx);
        break;
    case 'L':
        InsertLinesCommand(ctx);
        break;
    case 'M':
        DeleteLinesCommand(ctx);
        break;
    case 'P':
        DeleteChars(ctx);
        break;
    case 'X':
        EraseChars(ctx);
        break;
    case 'g':
        ClearTabs(ctx);
        break;
    case 'h':
        SetModes(ctx, 1);
        break;
    case 'l':
        SetModes(ctx, 0);
        break;
    case 'm':
        SelectGraphicRendition(ctx);
        break;
    case 'r':
        SetScrollRegion(ctx);
        break;
    case 's':
        SaveCursor(ctx);
        break;
    case 'u':
        RestoreCursor(ctx);
        break;
    case 'c':
        Vt220DeviceAttributes(ctx);
        break;
    case 'n':
        Vt220DeviceStatus(ctx);
        break;
    case 'x':
        Vt220TerminalParameters(ctx);
        break;
    case 'i':
        Vt220MediaCopy(ctx);
        break;
    case 'q':
        Vt220LoadLeds(ctx);
        break;
    case 'S':
    case 'T':
    case 'a':
    case 'z':
        VariantCsiFinal(ctx, b);
        break;
    default:
        break; // y, ~ and the rest
    }
}

void AnsiEscHash(TerminalContext* ctx, unsigned char b) {
    EmulatorState* es = Es(ctx);
    if (b == 8) {
        Backspace(ctx);
        return;
    }
    es->parserState = PS_GROUND;
    switch (b) {
    case '3':
        es->lineDoubleHeight = 3;
        es->lineSingleWidth = 0;
        break;
    case '4':
        es->lineDoubleHeight = 4;
        es->lineSingleWidth = 0;
        break;
    case '5':
        es->lineSingleWidth = 1;
        es->lineDoubleWidth = 0;
        es->lineDoubleHeight = 0;
        break;
    case '6':
        es->lineDoubleWidth = 1;
        es->lineSingleWidth = 0;
        break;
    case '8':
        ScreenAlignment(ctx);
        break;
    default:
        break;
    }
}

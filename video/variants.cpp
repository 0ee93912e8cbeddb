/*
 * Carries out the escape and control-sequence finals that change meaning with the emulation or
 * VT52 mode, and the byte-by-byte states of IBM-3101, direct cursor addressing, SCO colours and
 * captures. The handlers share EmulatorState: they read params and the cursor, write attr and pass
 * the screen work to common helpers. A handler that serves a parser state leaves it by setting
 * parserState itself; until then the following bytes come to the same handler. Starting a capture
 * raises captureBusy, which several cursor and erase finals test before acting, and ending the
 * capture drops it.
 */
#include "video/variants.h"

#include "video/ansi.h"
#include "video/engine.h"
#include "video/notify.h"
#include "video/screen.h"
#include "video/session_view.h"
#include "video/zelvideo.h"

#include "platform/window.h"

#include <algorithm>

namespace {

// True from StartCapture until EndCapture; the finals that ask here do nothing in between.
bool Busy(const TerminalContext* ctx) {
    return ctx->emulator->captureBusy != 0;
}
// EraseRect takes inclusive ends, so 80 active columns give 79. The max keeps the result from
// going to -1 when there are no active columns.
int LastCol(const TerminalContext* ctx) {
    return std::max(ctx->emulator->activeCols - 1, 0);
}

// The erased cells take eraseAttr, not the attribute new text is written with. The cursor stays
// where it is.
void EraseToEndOfRow(TerminalContext* ctx) {
    EmulatorState* es = ctx->emulator;
    int row = ScreenRowOf(ctx, es->curRow);
    EraseRect(ctx, row, es->curCol, row, LastCol(ctx), es->eraseAttr);
}

// As CSI J: the rest of the row, and the region's rows below unless the
// cursor is on its last row.
void EraseToEndOfRegion(TerminalContext* ctx) {
    EmulatorState* es = ctx->emulator;
    EraseToEndOfRow(ctx);
    // marginBottom is one past the region's last row: at 24 that row is 23. The second test also
    // covers a cursor below the region, where the first row to erase would lie past the last.
    if (es->curRow != es->marginBottom - 1 && es->curRow + 1 <= es->marginBottom - 1)
        EraseRect(ctx, es->curRow + 1, 0, es->marginBottom - 1, LastCol(ctx), es->eraseAttr);
}

void Vt52Final(TerminalContext* ctx, unsigned char b) {
    EmulatorState* es = ctx->emulator;
    switch (b) {
    case 'D': // cursor left, VT52
        if (!Busy(ctx)) MoveCursor(ctx, es->curRow, es->curCol - 1);
        break;
    case 'H': // cursor home, VT52
        if (!Busy(ctx)) MoveCursor(ctx, 0, 0);
        break;
    case 'I': // reverse line feed, VT52
    case 'L':
        ReverseIndex(ctx);
        break;
    default:
        break;
    }
}

void VorizuFinal(TerminalContext* ctx, unsigned char b) {
    if (b == 'I') {
        EraseToEndOfRow(ctx);
        CaretFollows(ctx);
    } else if (b == 'L') {
        ClearTheScreen(ctx);
        MoveCursor(ctx, 0, 0);
    }
}

// Counts of S and T run in full only while they still change something.
int IndexLimit(const EmulatorState* es) {
    // With 25 rows and 200 lines of scrollback the limit is 225, so a host count of a million
    // costs 225 passes. By then everything that was on the screen or in the history has been
    // pushed out.
    return SatAdd(es->maxRows, std::max(es->scrollbackCapacity, 0));
}

void ScoScrollUp(TerminalContext* ctx) {
    int n = std::min(CountParam(ctx->emulator->params[0]), IndexLimit(ctx->emulator));
    for (int i = 0; i < n; ++i)
        IndexLine(ctx);
}

void ScoScrollDown(TerminalContext* ctx) {
    // Each pass puts one blank line in at row 0, so after kLiveRows of them no old row is left to
    // push down.
    int n = std::min(CountParam(ctx->emulator->params[0]), kLiveRows);
    for (int i = 0; i < n; ++i)
        InsertLines(ctx, 0, 1);
}

} // namespace

void VariantEscapeFinal(TerminalContext* ctx, unsigned char b) {
    EmulatorState* es = ctx->emulator;
    switch (b) {
    case '<': // enter ANSI mode, VT52
        es->vt52Mode = 0;
        break;
    case 'F': // graphics on, VT52
        es->attr = GraphicsOn(ctx);
        break;
    case 'G': // graphics off, VT52
        es->attr = GraphicsOff(ctx);
        break;
    case 'J': // erase to end of screen, VT52
        if (!Busy(ctx)) EraseToEndOfRegion(ctx);
        break;
    case 'K': // erase to end of line, VT52
        if (!Busy(ctx)) EraseToEndOfRow(ctx);
        break;
    case 'I':
    case 'L':
        if (es->vt52Mode)
            Vt52Final(ctx, b);
        else if (es->emulationBase == EMU_VORIZU)
            VorizuFinal(ctx, b);
        break;
    default:
        if (es->vt52Mode) Vt52Final(ctx, b);
        break;
    }
}

void VariantCsiFinal(TerminalContext* ctx, unsigned char b) {
    EmulatorState* es = ctx->emulator;
    if (es->emulation != EMU_SCO_ANSI) return;
    int p1 = es->params[0], p2 = es->params[1];
    switch (b) {
    case 'S': // SU - scroll up, ECMA-48 8.3.147
        if (!Busy(ctx)) ScoScrollUp(ctx);
        break;
    case 'T': // SD - scroll down, ECMA-48 8.3.113
        if (!Busy(ctx)) ScoScrollDown(ctx);
        break;
    case 'a': // HPR - character position forward, ECMA-48 8.3.59
        // The count comes from the host and may be near the top of int, where a plain + could
        // overflow.
        if (!Busy(ctx)) MoveCursor(ctx, es->curRow, SatAdd(es->curCol, CountParam(p1)));
        break;
    // CSI 5;10 f goes to row index 5 and column index 10, the sixth row and eleventh column. With
    // 0 or nothing given, both become 1.
    case 'f': // HVP - SCO's own form
        // SCO's f takes the numbers as 0-based, but never below 1.
        MoveCursor(ctx, std::max(p1, 1), std::max(p2, 1));
        break;
    case 'z': // switch to screen p1, SCO
        if (p1 > 0) SendNotify(es, NOTIFY_SCO_SWITCH_WINDOW, p1);
        break;
    default:
        break;
    }
}

// The number is used as a 0-based column: 10 lands on index 10, and an omitted one, held as a
// negative value, on column 0.
void VariantScoColumn(TerminalContext* ctx) {
    EmulatorState* es = ctx->emulator;
    MoveCursor(ctx, es->curRow, std::max(es->params[0], 0));
}

void VariantScreenHeightMode(TerminalContext* ctx, int mode) {
    EmulatorState* es = ctx->emulator;
    if (es->emulation != EMU_SCO_ANSI) return;
    int rows = mode == 26 ? 43 : 25;
    // The erase goes by marginBottom, which this function leaves alone; the repaint at the end
    // goes by the new row count.
    EraseRect(ctx, 0, 0, es->marginBottom - 1, LastCol(ctx), es->eraseAttr);
    ctx->rows = rows;
    // Columns travel in the high 16 bits and rows in the low ones: 80 by 43 is 0x0050002B. The new
    // height is stored first, so a receiver that reads ctx->rows finds it.
    SendNotify(es, NOTIFY_ROWS, LPARAM((unsigned(ctx->cols) << 16) | unsigned(rows)));
    MoveCursor(ctx, 0, 0);
    RepaintRows(ctx, 0, ctx->rows, 0, ctx->cols);
}

// The result holds bits 4-7 of a, the background, and a new foreground below them: 0x17 with 34
// becomes 0x1A, with 37 it becomes 0x1F.
CellAttr VariantSgrColor(TerminalContext* ctx, CellAttr a, int v) {
    if (ctx->emulator->emulationBase != EMU_VORIZU) return a;
    if (v == 34) return (a & 0xF0u) | 0x0Au;
    if (v == 37) return (a & 0xF0u) | 0x0Fu;
    return a;
}

namespace {

void Ibm3101DeleteChar(TerminalContext* ctx) {
    EmulatorState* es = ctx->emulator;
    // Clipped to the row stride, so that the shift never pulls in cells of the next row.
    int end = std::min(es->activeCols, kRowStride);
    int col = es->curCol;
    // With a wrap pending the cursor stands one past the last column, and there is no character to
    // delete.
    if (col < 0 || col >= end) return;
    int row = ScreenRowOf(ctx, es->curRow);
    unsigned char* chars = ctx->chars + CellIndex(row, 0);
    CellAttr* attrs = ctx->attrs + CellIndex(row, 0);
    // Copying forward is right for this overlap, as the target starts before the source. In a
    // four-column row "ABCD" with the cursor on B gives "ACD" and a blank; on the last column the
    // range is empty and only the blank is written.
    std::copy(chars + col + 1, chars + end, chars + col);
    std::copy(attrs + col + 1, attrs + end, attrs + col);
    chars[end - 1] = ' ';
    attrs[end - 1] = ctx->blankAttr;
    RepaintRows(ctx, row, row + 1, col, end);
}

// The mark 'x' sets a stop and a space clears it. The range test keeps the write inside tabStops.
void SetTabStop(EmulatorState* es, unsigned char mark) {
    if (es->curCol >= 0 && es->curCol < kRowStride) es->tabStops[es->curCol] = mark;
}

void Ibm3101Command(TerminalContext* ctx, unsigned char b) {
    EmulatorState* es = ctx->emulator;
    int row = ScreenRowOf(ctx, es->curRow);
    switch (b) {
    case '0':
        SetTabStop(es, 'x');
        break;
    case '2':
        SetTabStop(es, ' ');
        break;
    case 'A':
        MoveCursor(ctx, es->curRow - 1, es->curCol);
        break;
    case 'B':
        MoveCursor(ctx, SatAdd(es->curRow, 1), es->curCol);
        break;
    case 'C':
        MoveCursor(ctx, es->curRow, SatAdd(es->curCol, 1));
        break;
    case 'D':
        MoveCursor(ctx, es->curRow, es->curCol - 1);
        break;
    case 'H':
        MoveCursor(ctx, 0, 0);
        break;
    case 'I':
        EraseToEndOfRow(ctx);
        break;
    case 'J':
        EraseToEndOfRegion(ctx);
        break;
    case 'K':
        ClearTheScreen(ctx);
        MoveCursor(ctx, 0, 0);
        break;
    case 'L':
        EraseRect(ctx, row, 0, row, LastCol(ctx), es->eraseAttr);
        break;
    case 'M':
        IndexLine(ctx);
        CarriageReturn(ctx);
        break;
    case 'N':
    case 'O':
        if (b == 'N')
            InsertLines(ctx, es->curRow, 1);
        else
            DeleteLines(ctx, es->curRow, 1);
        // The column is set directly, not through MoveCursor, so the caret has to be told.
        es->curCol = 0;
        CaretFollows(ctx);
        break;
    case 'P':
        InsertCharAtCursor(ctx);
        break;
    case 'Q':
        Ibm3101DeleteChar(ctx);
        break;
    default:
        break;
    }
}

} // namespace

void Ibm3101Escape(TerminalContext* ctx, unsigned char b) {
    EmulatorState* es = ctx->emulator;
    // Ground is the default for the one-byte commands; the branches that need more bytes override
    // it below.
    es->parserState = PS_GROUND;
    if (b == kEtx) {
        es->parserState = PS_IBM_ATTRIBUTE;
    } else if (b == '[') {
        // Numbers left from an earlier sequence would otherwise count as this one's parameters.
        ClearParams(es);
        es->parserState = PS_CSI;
    } else if (b == 'Y') {
        es->parserState = PS_CURSOR_ROW;
    } else {
        Ibm3101Command(ctx, b);
    }
}

void Ibm3101Attribute(TerminalContext* ctx, unsigned char b) {
    EmulatorState* es = ctx->emulator;
    es->parserState = PS_GROUND;
    // Each run of four letters gives one look. The low byte is background over foreground, so 0xDD
    // paints text in its own background colour. A byte outside the runs leaves attr untouched.
    CellAttr a = es->attr & 0xFFFFu;
    if (b >= '@' && b <= 'C')
        es->attr = (a & ~0xFFu) | 0xEFu;
    else if (b >= 'D' && b <= 'G')
        es->attr = (a & ~ATTR_FG_MASK) | 10u;
    else if (b >= 'H' && b <= 'K')
        es->attr = (a & ~ATTR_FG_MASK) | 12u;
    else if (b >= 'L' && b <= 'O')
        es->attr = (a & ~0xFFu) | 0xDDu; // concealed
}

namespace {

// F and G set the SCO normal colours, which SGR 0 and blank cells use.
void SetScoNormal(TerminalContext* ctx, unsigned colors) {
    EmulatorState* es = ctx->emulator;
    es->scoNormalColors = int(colors);
    // scoNormalColors must be stored before this call, which resets attr to it; eraseAttr is then
    // taken from the reset attr.
    es->attr = ApplySgrValue(ctx, es->attr, 0);
    es->normalAttr = colors;
    ctx->blankAttr = colors;
    es->eraseAttr = es->attr;
    // Bit 0 records that the host chose normal colours; ScoColorFinal sets bit 1 for the reverse
    // ones.
    es->scoColorFlags |= 1;
}

void ScoColorFinal(TerminalContext* ctx, unsigned char b) {
    EmulatorState* es = ctx->emulator;
    int p1 = es->params[0];
    // Also drops an omitted number, held as a negative value. Values up to 15 fit four bits, so
    // the shifts below can't spill into a neighbouring colour.
    if (p1 < 0 || p1 > 15) return;
    unsigned v = unsigned(p1);
    unsigned normal = unsigned(es->scoNormalColors);
    unsigned reverse = unsigned(es->scoReverseColors);
    // Each pair sits at its own place: normal in bits 0-7, reverse in 16-23, graphics in 24-31.
    // Unsigned arithmetic is needed for the top one, as 15 << 28 doesn't fit a signed int.
    unsigned graphics = unsigned(es->scoGraphicsColors);
    switch (b) {
    case 'F': // normal foreground, SCO
        // From normal 0x17, F with 4 gives 0x14 and G with 4 gives 0x47.
        SetScoNormal(ctx, (normal & 0xF0u) | v);
        break;
    case 'G': // normal background, SCO
        SetScoNormal(ctx, (normal & 0x0Fu) | (v << 4));
        break;
    case 'H': // reverse foreground, SCO
        es->scoReverseColors = int((reverse & 0xF00000u) | (v << 16));
        es->scoColorFlags |= 2;
        break;
    case 'I': // reverse background, SCO
        es->scoReverseColors = int((reverse & 0x0F0000u) | (v << 20));
        es->scoColorFlags |= 2;
        break;
    case 'J': // graphics foreground, SCO
        es->scoGraphicsColors = int((graphics & 0xF0000000u) | (v << 24));
        break;
    case 'K': // graphics background, SCO
        es->scoGraphicsColors = int((graphics & 0x0F000000u) | (v << 28));
        break;
    default:
        break;
    }
}

} // namespace

void ScoColorByte(TerminalContext* ctx, unsigned char b) {
    EmulatorState* es = ctx->emulator;
    // Control bytes are offered first; one that is handled here leaves the sequence and its
    // numbers as they were.
    if (RunInSequenceControl(ctx, b)) return;
    if (b >= '0' && b <= '9') {
        AddParamDigit(es, b);
    } else if (b == ';') {
        NextParam(es);
    } else {
        es->parserState = PS_GROUND; // ESC abandons the sequence
        // Only params[0] is used there, so numbers after a semicolon are collected but have no
        // effect.
        if (b != kEsc) ScoColorFinal(ctx, b);
    }
}

// A coordinate outside its range leaves that coordinate as it was.
void DirectCursorRow(TerminalContext* ctx, unsigned char b) {
    EmulatorState* es = ctx->emulator;
    // The host adds 32 to each coordinate: '%' (37) is row 5, and '*' (42) in the next byte is
    // column 10.
    int row = int(b) - 32;
    if (row >= 0 && row <= es->configRows) es->curRow = row;
    // Taken even after a bad row, or the column byte would be handled as ordinary input.
    es->parserState = PS_CURSOR_COL;
}

void DirectCursorCol(TerminalContext* ctx, unsigned char b) {
    EmulatorState* es = ctx->emulator;
    int col = int(b) - 32;
    if (col >= 0 && col <= es->activeCols) es->curCol = col;
    es->parserState = PS_GROUND;
    // The row handler doesn't move the caret, so this one call shows both coordinates.
    CaretFollows(ctx);
}

namespace {

constexpr UINT kStatusSetText = WM_USER + 1;
constexpr WPARAM kTitleField = 6;

void StartCapture(EmulatorState* es, int kind) {
    es->captureKind = kind;
    // Emptied so that a capture ended at once doesn't deliver the previous text.
    es->titleText[0] = 0;
    es->titleLength = 0;
    es->captureBusy = 1;
    es->resumeState = PS_TITLE_CAPTURE;
    es->parserState = PS_TITLE_CAPTURE;
}

void EndCapture(TerminalContext* ctx) {
    EmulatorState* es = ctx->emulator;
    if (es->captureKind == 0) {
        HWND bar = SessionStatusBar(ctx);
        // SendMessage returns only after the window has handled the text, so passing the live
        // buffer is enough. Without a status bar the text is dropped, but the capture still ends
        // below.
        if (bar) SendMessage(bar, kStatusSetText, kTitleField, LPARAM(es->titleText));
    } else {
        SendNotify(es, NOTIFY_KEY_DEFINITION, 6);
    }
    es->parserState = es->resumeState = es->captureBusy = 0;
}

} // namespace

void EqualsFinal(TerminalContext* ctx, unsigned char b) {
    EmulatorState* es = ctx->emulator;
    switch (b) {
    case 'K': // a host key definition follows (k: the Alt set)
    case 'k':
        // 1 for k and 0 for K. No capture is started, so captureBusy stays as it was.
        es->captureKind = b == 'k';
        es->parserState = PS_KEY_NUMBER;
        break;
    case 'M': // start the title capture (m: a key-definition capture)
    case 'm':
        StartCapture(es, b == 'm');
        break;
    case 'S': // end the capture
        EndCapture(ctx);
        break;
    default:
        break; // consumed; the state stays
    }
}

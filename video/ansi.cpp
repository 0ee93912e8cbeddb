/*
 * Carries out the final bytes of escape and control sequences for the ANSI-style emulations. Two
 * constant tables pair each final byte with a handler, and index arrays built at compile time turn
 * a byte into its row. Handlers take their numbers from the parameter array in EmulatorState, then
 * move the cursor or change the parallel character and attribute arrays of the TerminalContext. An
 * escape final puts the parser in the ground state before its handler runs, so a handler that
 * needs more bytes sets the next state itself. Control sequences carrying a '>' or '<' marker are
 * filtered out before the table is consulted.
 */
#include "video/ansi.h"

#include "video/engine.h"
#include "video/notify.h"
#include "video/render.h"
#include "video/screen.h"
#include "video/variants.h"
#include "video/vt220.h"
#include "video/xterm.h"
#include "video/zelvideo.h"

#include <algorithm>
#include <array>
#include <iterator>

namespace {

EmulatorState* Es(TerminalContext* ctx) {
    return ctx->emulator;
}
// The table dispatch does not test this; each command that must hold still while captureBusy is
// set has to ask for itself.
bool Busy(TerminalContext* ctx) {
    return ctx->emulator->captureBusy != 0;
}
int P(TerminalContext* ctx, int i) {
    return ctx->emulator->params[i];
}
int Count(TerminalContext* ctx) {
    return CountParam(P(ctx, 0));
}
// The last usable column, inclusive. It stays at 0 even if activeCols is 0, so that it can serve
// as a rectangle edge.
int LastCol(TerminalContext* ctx) {
    return std::max(Es(ctx)->activeCols - 1, 0);
}

// ---- escape finals -------------------------------------------------------

void SetKeypad(TerminalContext* ctx, int application) {
    // The notification carries the opposite sense of the stored flag: application mode is stored
    // as 1 and sent as 0.
    Es(ctx)->keypadApp = application;
    SendNotify(Es(ctx), NOTIFY_KEYPAD, application ? 0 : 1);
}

void SetAutowrap(TerminalContext* ctx, int on) {
    // The setting is held twice, in the emulator state and in the context, and both copies must
    // change together.
    Es(ctx)->wrapMode = on;
    ctx->autoWrap = on;
}

void SetTabStopHere(TerminalContext* ctx) {
    int c = Es(ctx)->curCol;
    // Column c has a stop when tabStops[c] is 'x' and none when it is a blank, which is what
    // ClearTabs writes. The range check matters because the cursor can stand just past the last
    // column.
    if (c >= 0 && c < kRowStride) Es(ctx)->tabStops[c] = 'x';
}

void NextLine(TerminalContext* ctx) {
    Es(ctx)->curCol = 0;
    IndexLine(ctx);
}

void StartDcs(EmulatorState* es) {
    // The parameters of a device control string are gathered by the same parser state as those of
    // a control sequence; dcsState is what tells the two apart until StringTerminator clears it.
    es->dcsState = 1;
    ClearParams(es);
    es->parserState = PS_CSI;
}

void StringTerminator(EmulatorState* es) {
    es->dcsState = 0;
    SendNotify(es, NOTIFY_DCS_END, 0);
}

// OSC, SOS, PM and APC are consumed whole; VT52 mode has no control strings.
void IgnoreString(TerminalContext* ctx, unsigned char) {
    if (!Es(ctx)->vt52Mode) IgnoreControlString(Es(ctx));
}

// ---- control-sequence finals ---------------------------------------------

void CursorUp(TerminalContext* ctx) {
    if (Busy(ctx)) return;
    EmulatorState* es = Es(ctx);
    // SatAdd saturates, so a huge count cannot overflow before the clamp. With marginTop 2, moving
    // up 10 from row 5 gives -5, which becomes 2.
    int row = SatAdd(es->curRow, -Count(ctx));
    if (row < es->marginTop) row = es->marginTop;
    MoveCursor(ctx, row, es->curCol);
}

void CursorDown(TerminalContext* ctx) {
    if (Busy(ctx)) return;
    EmulatorState* es = Es(ctx);
    // marginBottom is exclusive: the last row of the region is marginBottom - 1. With marginBottom
    // 24 and origin mode off, 10 down from row 20 gives 30, which is cut to 23.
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
    // After a character in the last column the cursor may rest at activeCols, one past the row. It
    // is first brought back onto the row: with 80 columns, 80 becomes 79, and a count of 1 then
    // ends at 78.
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
        // Going above the top margin pins the cursor there and opens a blank line instead, pushing
        // the region down. From one row below the margin, a count of 3 moves up once and then
        // inserts two lines.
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
    // Host coordinates count from 1 and ours from 0; a missing value and 0 both mean the first
    // row. Parameters 5 and 10 give row 4, column 9.
    int row = P(ctx, 0) < 1 ? 0 : P(ctx, 0) - 1;
    // In origin mode rows count from the top margin, so row 4 with marginTop 3 becomes 7. Columns
    // are not shifted.
    if (es->originMode) row = SatAdd(row, es->marginTop);
    int col = P(ctx, 1) < 1 ? 0 : P(ctx, 1) - 1;
    MoveCursor(ctx, row, col);
}

void CursorReport(TerminalContext* ctx) {
    // Unlike CursorPosition, this adds no origin offset to the row.
    MoveCursor(ctx, SatAdd(P(ctx, 0), -1), SatAdd(P(ctx, 1), -1));
}

// Erased cells: the erase rendition, in the current background colour
// with the xterm option.
CellAttr EraseFill(const EmulatorState* es) {
    return BackColorErase(es, es->eraseAttr);
}

// The erase-in-display commands reach the last row of the screen whatever
// the scroll region.
int LastScreenRow(TerminalContext* ctx) {
    return std::max(Es(ctx)->maxRows - 1, 0);
}

// Works in two rectangles: the cursor's row from the cursor to its end, then the full rows
// beneath. On the last row the second is skipped, since its top would lie below its bottom.
void EraseBelow(TerminalContext* ctx, bool selective) {
    EmulatorState* es = Es(ctx);
    auto erase = selective ? SelectiveEraseRect : EraseRect;
    int row = ScreenRowOf(ctx, es->curRow);
    erase(ctx, row, es->curCol, row, LastCol(ctx), EraseFill(es));
    if (es->curRow + 1 <= LastScreenRow(ctx))
        erase(ctx, es->curRow + 1, 0, LastScreenRow(ctx), LastCol(ctx), EraseFill(es));
}

void EraseAbove(TerminalContext* ctx, bool selective) {
    EmulatorState* es = Es(ctx);
    auto erase = selective ? SelectiveEraseRect : EraseRect;
    int row = ScreenRowOf(ctx, es->curRow);
    // The erased part includes the cursor's own cell. The column is capped because the cursor may
    // stand one past the last column.
    erase(ctx, row, 0, row, std::min(es->curCol, LastCol(ctx)), EraseFill(es));
    if (es->curRow > 0) erase(ctx, 0, 0, es->curRow - 1, LastCol(ctx), EraseFill(es));
}

void EraseDisplay(TerminalContext* ctx) {
    if (Busy(ctx)) return;
    EmulatorState* es = Es(ctx);
    // A first parameter of -2 asks for the selective erase, and the number that chooses the area
    // is then in the second slot. Otherwise the first slot holds it, with -1 when it was left out.
    bool selective = P(ctx, 0) == -2;
    int which = selective ? P(ctx, 1) : P(ctx, 0);
    if (which == -1 || which == 0) {
        EraseBelow(ctx, selective);
    } else if (which == 1) {
        EraseAbove(ctx, selective);
    } else if (which == 2) {
        auto erase = selective ? SelectiveEraseRect : EraseRect;
        // Erasing the whole display also sends the cursor to the top left corner, which the two
        // partial forms do not do. A value other than 0, 1 or 2 does nothing.
        erase(ctx, 0, 0, LastScreenRow(ctx), LastCol(ctx), EraseFill(es));
        MoveCursor(ctx, 0, 0);
        RepaintAll(ctx);
    }
}

void EraseLine(TerminalContext* ctx) {
    if (Busy(ctx)) return;
    EmulatorState* es = Es(ctx);
    bool selective = P(ctx, 0) == -2;
    int which = selective ? P(ctx, 1) : P(ctx, 0);
    // Both functions take the same arguments, so the choice is made once and the three forms below
    // differ only in their column range. The cursor stays where it is in all of them.
    auto erase = selective ? SelectiveEraseRect : EraseRect;
    int row = ScreenRowOf(ctx, es->curRow);
    if (which == -1 || which == 0)
        erase(ctx, row, es->curCol, row, LastCol(ctx), EraseFill(es));
    else if (which == 1)
        erase(ctx, row, 0, row, std::min(es->curCol, LastCol(ctx)), EraseFill(es));
    else if (which == 2)
        erase(ctx, row, 0, row, LastCol(ctx), EraseFill(es));
}

void InsertLinesCommand(TerminalContext* ctx) {
    InsertLines(ctx, Es(ctx)->curRow, Count(ctx));
    // The column is written directly and not through MoveCursor, so CaretFollows has to be called
    // afterwards. The row does not change.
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
    // end is exclusive, and limited to the stride so that the copies below cannot run into the
    // next row's cells.
    int end = std::min(es->activeCols, kRowStride);
    int col = es->curCol;
    if (col < 0 || col >= end) return;
    // Cutting the count to the cells that remain keeps the source range valid. With end 80 and the
    // cursor at 75, a count of 10 becomes 5: nothing is moved and five cells are blanked.
    int n = std::min(Count(ctx), end - col);
    int row = ScreenRowOf(ctx, es->curRow);
    unsigned char* chars = ctx->chars + CellIndex(row, 0);
    CellAttr* attrs = ctx->attrs + CellIndex(row, 0);
    // The ranges may overlap, which std::copy allows here because the destination starts before
    // the source. With col 10, n 3 and end 80, cells 13 to 79 move to 10 to 76 and cells 77 to 79
    // are filled. Characters and attributes must be shifted alike, as they share one index.
    std::copy(chars + col + n, chars + end, chars + col);
    std::copy(attrs + col + n, attrs + end, attrs + col);
    std::fill(chars + end - n, chars + end, ' ');
    std::fill(attrs + end - n, attrs + end, BackColorErase(es, ctx->blankAttr));
    RepaintRows(ctx, row, row + 1, col, end);
}

void InsertChars(TerminalContext* ctx) {
    EmulatorState* es = Es(ctx);
    // Each step pushes the row right by at least one cell; after a row's
    // width of them the rest of the row is blank.
    int n = std::min(Count(ctx), kRowStride);
    // The cursor is put back each time round, so the column test gives the same answer on every
    // pass: in the last column or beyond it, nothing is inserted at all.
    for (int i = 0; i < n && es->curCol < es->activeCols - 1; ++i) {
        int col = es->curCol;
        InsertCharAtCursor(ctx);
        // Blank the opened cell, so that the extra insert of insert mode
        // moves a blank rather than a copy of the character.
        int cell = CellIndex(ScreenRowOf(ctx, es->curRow), col);
        ctx->chars[cell] = ' ';
        ctx->attrs[cell] = es->attr;
        WriteChar(ctx, ' ');
        // Writing the blank moves the cursor on; restoring the column makes the next insert open
        // its cell at the same place.
        es->curCol = col;
    }
}

void EraseChars(TerminalContext* ctx) {
    EmulatorState* es = Es(ctx);
    int n = P(ctx, 0);
    if (n <= 0) return;
    int row = ScreenRowOf(ctx, es->curRow);
    // The right edge is inclusive, hence n - 1: from column 10 a count of 5 erases 10 to 14. The
    // erase stops at the end of the row and never continues on the next one, and nothing is
    // shifted.
    int last = std::min(SatAdd(es->curCol, n - 1), LastCol(ctx));
    EraseRect(ctx, row, es->curCol, row, last, EraseFill(es));
}

void ClearTabs(TerminalContext* ctx) {
    EmulatorState* es = Es(ctx);
    int p = P(ctx, 0);
    // 3 clears every stop, while 0 or no parameter clears only the one at the cursor. Other values
    // leave the stops alone.
    if (p == 3) {
        std::fill(es->tabStops, es->tabStops + kRowStride, ' ');
    } else if (p == -1 || p == 0) {
        if (es->curCol >= 0 && es->curCol < kRowStride) es->tabStops[es->curCol] = ' ';
    }
}

void SelectGraphicRendition(TerminalContext* ctx) {
    if (Busy(ctx)) return;
    EmulatorState* es = Es(ctx);
    // paramIndex is the index of the last parameter, not a count, so the loop includes it and a
    // sequence without numbers still handles slot 0. The clamp keeps the loop inside the array
    // whatever the index has become.
    int last = std::clamp(es->paramIndex, 0, kParamLast);
    for (int i = 0; i <= last; ++i) {
        int v = es->params[i];
        // The eight colours, by far the most common: never an xterm value.
        if ((v >= 30 && v <= 37) || (v >= 40 && v <= 47)) {
            // Each value works on the attribute left by the one before it, so the order within a
            // sequence matters.
            es->attr = ApplySgrValue(ctx, es->attr, v);
            continue;
        }
        if (int used = ApplyXtermSgr(ctx, i, last)) {
            // used is the number of parameters taken, and the loop adds one itself. If three are
            // taken starting at i = 0, i becomes 2 here and the next pass starts at 3.
            i += used - 1;
            continue;
        }
        es->attr = ApplySgrValue(ctx, es->attr, es->params[i]);
    }
}

// ESC # 8: every cell of the region becomes 'E'; each row is left by a
// line feed, so the rows pass into the scrollback as they do on screen.
void ScreenAlignment(TerminalContext* ctx) {
    EmulatorState* es = Es(ctx);
    ClearTheScreen(ctx);
    MoveCursor(ctx, 0, 0);
    int cols = std::min(es->activeCols, kRowStride);
    for (int r = 0; r < es->marginBottom; ++r) {
        // The row is taken from the cursor and not from r, because the line feed at the end of
        // each pass may scroll the screen instead of moving the cursor down.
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

namespace {

// Escape finals that only hand over to another parser state.
template <int State> void EnterState(TerminalContext* ctx, unsigned char) {
    // The dispatcher has already chosen the ground state, so this assignment is what makes the
    // parser treat the next byte as part of the sequence.
    Es(ctx)->parserState = State;
}

// Every escape final the parser acts on, with what it runs; the parser is
// back in the ground state unless the command moves it on. The sequence
// page is made from this table as well.
constexpr EscCommand kEscCommands[] = {
    {kBs, "BS", "runs inside the escape, which goes on", "ECMA-48 8.3.5",
     [](TerminalContext* ctx, unsigned char) {
         Backspace(ctx);
         // Without this the parser would stay in the ground state set by the dispatcher, and the
         // rest of the sequence would be shown as text. ESC, BS, [ still introduces a control
         // sequence.
         Es(ctx)->parserState = PS_ESCAPE;
     }},
    {' ', "S7C1T/S8C1T", "F or G follows: 7-bit or 8-bit controls", "DEC VT220",
     EnterState<PS_SPACE_FINAL>},
    {'!', "", "the next byte is dropped", "", EnterState<PS_SKIP_ONE>},
    {'#', "", "DECDHL, DECSWL, DECDWL or DECALN follows", "DEC VT100", EnterState<PS_ESC_HASH>},
    {'(', "SCS", "designate G0: the set follows", "DEC VT100", EnterState<PS_DESIGNATE_G0>},
    {')', "SCS", "designate G1: the set follows", "DEC VT100", EnterState<PS_DESIGNATE_G1>},
    {'*', "SCS", "designate G2: skipped, the escape goes on", "ECMA-35", EnterState<PS_ESCAPE>},
    {'+', "SCS", "designate G3: skipped, the escape goes on", "ECMA-35", EnterState<PS_ESCAPE>},
    {'7', "DECSC", "save cursor and attribute", "DEC VT100",
     [](TerminalContext* ctx, unsigned char) { SaveCursor(ctx); }},
    {'8', "DECRC", "restore cursor and attribute", "DEC VT100",
     [](TerminalContext* ctx, unsigned char) { RestoreCursor(ctx); }},
    {'<', "", "VT52 mode: enter ANSI mode", "DEC VT52", VariantEscapeFinal},
    {'=', "DECKPAM", "keypad application mode", "DEC VT100",
     [](TerminalContext* ctx, unsigned char) { SetKeypad(ctx, 1); }},
    {'>', "DECKPNM", "keypad numeric mode", "DEC VT100",
     [](TerminalContext* ctx, unsigned char) { SetKeypad(ctx, 0); }},
    {'A', "", "cursor up", "DEC VT52",
     [](TerminalContext* ctx, unsigned char) {
         if (!Busy(ctx)) MoveCursor(ctx, Es(ctx)->curRow - 1, Es(ctx)->curCol);
     }},
    {'B', "", "cursor down", "DEC VT52",
     [](TerminalContext* ctx, unsigned char) {
         if (!Busy(ctx)) MoveCursor(ctx, SatAdd(Es(ctx)->curRow, 1), Es(ctx)->curCol);
     }},
    {'C', "", "cursor right", "DEC VT52",
     [](TerminalContext* ctx, unsigned char) {
         if (!Busy(ctx)) MoveCursor(ctx, Es(ctx)->curRow, SatAdd(Es(ctx)->curCol, 1));
     }},
    {'D', "IND", "index (VT52 mode: cursor left)", "DEC VT100",
     [](TerminalContext* ctx, unsigned char b) {
         // The same byte means different things in the two modes, so the mode is tested before
         // anything else; in VT52 mode the variant code gets the byte. H below works the same way.
         if (Es(ctx)->vt52Mode)
             VariantEscapeFinal(ctx, b);
         else if (!Busy(ctx))
             IndexLine(ctx);
     }},
    {'E', "NEL", "next line", "ECMA-48 8.3.86",
     [](TerminalContext* ctx, unsigned char) { NextLine(ctx); }},
    {'F', "", "graphics on", "DEC VT52", VariantEscapeFinal},
    {'G', "", "graphics off", "DEC VT52", VariantEscapeFinal},
    {'H', "HTS", "tab stop here (VT52 mode: cursor home)", "ECMA-48 8.3.62",
     [](TerminalContext* ctx, unsigned char b) {
         if (Es(ctx)->vt52Mode)
             VariantEscapeFinal(ctx, b);
         else if (!Busy(ctx))
             SetTabStopHere(ctx);
     }},
    {'I', "", "VT52 mode: reverse line feed; VORIZU: erase to end of line", "DEC VT52",
     VariantEscapeFinal},
    {'J', "", "erase to the end of the region", "DEC VT52", VariantEscapeFinal},
    {'K', "", "erase to the end of the line", "DEC VT52", VariantEscapeFinal},
    {'L', "", "VT52 mode: reverse line feed; VORIZU: clear the screen", "DEC VT52",
     VariantEscapeFinal},
    {'M', "RI", "reverse line feed", "ECMA-48 8.3.104",
     [](TerminalContext* ctx, unsigned char) { ReverseIndex(ctx); }},
    {'N', "SS2", "single shift two", "ECMA-48 8.3.141", Vt220SingleShift},
    {'O', "SS3", "single shift three", "ECMA-48 8.3.142", Vt220SingleShift},
    {'P', "DCS", "device control string: parameters, kind and data follow", "ECMA-48 8.3.27",
     [](TerminalContext* ctx, unsigned char) { StartDcs(Es(ctx)); }},
    {'V', "SPA", "start of guarded area: protection on", "ECMA-48 8.3.129", Vt220Protection},
    {'W', "EPA", "end of guarded area: protection off", "ECMA-48 8.3.46", Vt220Protection},
    {'X', "SOS", "start of string: consumed to ST, ignored", "ECMA-48 8.3.128", IgnoreString},
    {'Y', "", "direct cursor address: row and column follow", "DEC VT52",
     EnterState<PS_CURSOR_ROW>},
    {'Z', "DECID", "identify: the answerback (VT52 mode: ESC / Z)", "DEC VT100",
     [](TerminalContext* ctx, unsigned char) { Vt220Identify(ctx); }},
    {'[', "CSI", "control sequence introducer", "ECMA-48 8.3.16",
     [](TerminalContext* ctx, unsigned char) {
         // The old parameters must go before the new ones are gathered, or a sequence with fewer
         // numbers would pick up values left by the last one.
         ClearParams(Es(ctx));
         Es(ctx)->parserState = PS_CSI;
     }},
    {'\\', "ST", "string terminator: ends a device-control string (934)", "ECMA-48 8.3.143",
     [](TerminalContext* ctx, unsigned char) { StringTerminator(Es(ctx)); }},
    {']', "OSC", "operating system command: consumed to ST or BEL, ignored", "ECMA-48 8.3.89",
     IgnoreString},
    {'^', "PM", "privacy message: consumed to ST, ignored", "ECMA-48 8.3.94", IgnoreString},
    {'_', "APC", "application program command: consumed to ST, ignored", "ECMA-48 8.3.2",
     IgnoreString},
    {'c', "RIS", "reset to initial state (the scrollback stays)", "ECMA-48 8.3.105",
     [](TerminalContext* ctx, unsigned char) { ResetTerminalFromHost(ctx); }},
    {'n', "LS2", "locking shift two", "ECMA-48 8.3.78", Vt220LockingShift},
    {'o', "LS3", "locking shift three", "ECMA-48 8.3.80", Vt220LockingShift},
    {'v', "", "autowrap on", "DEC VT52",
     [](TerminalContext* ctx, unsigned char) { SetAutowrap(ctx, 1); }},
    {'w', "", "autowrap off", "DEC VT52",
     [](TerminalContext* ctx, unsigned char) { SetAutowrap(ctx, 0); }},
    {'|', "LS3R", "locking shift three right: the upper half", "ECMA-48 8.3.81",
     [](TerminalContext* ctx, unsigned char) { Vt220UpperHalf(ctx); }},
    {'}', "LS2R", "locking shift two right: the upper half", "ECMA-48 8.3.79",
     [](TerminalContext* ctx, unsigned char) { Vt220UpperHalf(ctx); }},
    {'~', "LS1R", "locking shift one right: G1 in the upper half", "ECMA-48 8.3.77",
     [](TerminalContext* ctx, unsigned char) { Vt220LockG1UpperHalf(ctx); }},
};

// Comparing with >= rejects equal neighbours as well as misplaced ones. A final listed twice would
// otherwise go unnoticed, and the later row would silently win in kEscIndex.
constexpr bool EscFinalsInByteOrder() {
    for (size_t i = 1; i < std::size(kEscCommands); ++i)
        if (kEscCommands[i - 1].final >= kEscCommands[i].final) return false;
    return true;
}
static_assert(EscFinalsInByteOrder(), "each escape final once, in byte order");

// Maps each possible byte to its row, with -1 for bytes that have none, so a lookup needs no
// search or range check. A signed char can number rows only up to 127.
constexpr auto kEscIndex = [] {
    std::array<signed char, 256> index{};
    index.fill(-1);
    for (size_t i = 0; i < std::size(kEscCommands); ++i)
        index[kEscCommands[i].final] = static_cast<signed char>(i);
    return index;
}();

} // namespace

// The span refers to a constant with static lifetime, so callers may keep it for as long as the
// program runs.
std::span<const EscCommand> EscCommands() {
    return kEscCommands;
}

void AnsiEscapeFinal(TerminalContext* ctx, unsigned char b) {
    // This must come before the handler runs; set afterwards, it would undo the state chosen by
    // handlers such as those of '[' and '#'. A byte without a row simply ends the escape.
    Es(ctx)->parserState = PS_GROUND;
    int i = kEscIndex[b];
    if (i >= 0) kEscCommands[i].run(ctx, b);
}

namespace {

void HorizontalAndVerticalPosition(TerminalContext* ctx) {
    // SCO-ANSI has its own handling of this final; everywhere else it is the same as CUP, origin
    // mode included.
    if (Es(ctx)->emulation == EMU_SCO_ANSI)
        VariantCsiFinal(ctx, 'f');
    else
        CursorPosition(ctx);
}

// The finals only SCO-ANSI acts on; the other emulations consume them.
template <unsigned char Final> void ScoOnly(TerminalContext* ctx) {
    VariantCsiFinal(ctx, Final);
}

// Gives a final that has no effect a row of its own, so that it still appears in CsiCommands and
// is found by FindCsiCommand.
void Ignore(TerminalContext*) {}

// Every control-sequence final the parser accepts, with what it runs. The
// sequence page is made from this table as well.
constexpr CsiCommand kCsiCommands[] = {
    {'@', "ICH", "insert blank characters", "ECMA-48 8.3.64", InsertChars},
    {'A', "CUU", "cursor up, stopping at the top margin", "ECMA-48 8.3.22", CursorUp},
    {'B', "CUD", "cursor down, stopping at the bottom margin", "ECMA-48 8.3.19", CursorDown},
    {'C', "CUF", "cursor forward", "ECMA-48 8.3.20", CursorForward},
    {'D', "CUB", "cursor backward", "ECMA-48 8.3.18", CursorBackward},
    {'E', "CNL", "cursor to the start of a later line, scrolling", "ECMA-48 8.3.12",
     CursorNextLine},
    {'F', "CPL", "cursor to the start of an earlier line, scrolling", "ECMA-48 8.3.13",
     CursorPrecedingLine},
    {'G', "CHA", "cursor to column Ps (xterm option only)", "ECMA-48 8.3.9", XtermCursorColumn},
    {'H', "CUP", "cursor position", "ECMA-48 8.3.21", CursorPosition},
    {'J', "ED", "erase in display", "ECMA-48 8.3.39", EraseDisplay},
    {'K', "EL", "erase in line", "ECMA-48 8.3.41", EraseLine},
    {'L', "IL", "insert lines", "ECMA-48 8.3.67", InsertLinesCommand},
    {'M', "DL", "delete lines", "ECMA-48 8.3.32", DeleteLinesCommand},
    {'P', "DCH", "delete characters", "ECMA-48 8.3.26", DeleteChars},
    {'R', "CPR", "cursor position report, taken as a cursor move", "ECMA-48 8.3.14", CursorReport},
    {'S', "SU", "scroll up (SCO-ANSI only)", "ECMA-48 8.3.147", ScoOnly<'S'>},
    {'T', "SD", "scroll down (SCO-ANSI only)", "ECMA-48 8.3.113", ScoOnly<'T'>},
    {'X', "ECH", "erase characters", "ECMA-48 8.3.38", EraseChars},
    {'`', "HPA", "cursor to column Ps (xterm option only)", "ECMA-48 8.3.57", XtermCursorColumn},
    {'a', "HPR", "cursor forward (SCO-ANSI only)", "ECMA-48 8.3.59", ScoOnly<'a'>},
    {'b', "REP",
     "the character left of the cursor Ps more times, at most a screenful (xterm option only)",
     "ECMA-48 8.3.103", XtermRepeat},
    {'c', "DA", "device attributes: the identity report", "ECMA-48 8.3.24", Vt220DeviceAttributes},
    {'d', "VPA", "cursor to row Ps (xterm option only)", "ECMA-48 8.3.158", XtermCursorRow},
    {'e', "VPR", "cursor down, as CUD", "ECMA-48 8.3.160", CursorDown},
    {'f', "HVP", "cursor position (SCO-ANSI: its own origin)", "ECMA-48 8.3.63",
     HorizontalAndVerticalPosition},
    {'g', "TBC", "clear tab stops", "ECMA-48 8.3.154", ClearTabs},
    {'h', "SM", "set modes (DEC private modes after ?)", "ECMA-48 8.3.125",
     [](TerminalContext* ctx) { SetModes(ctx, 1); }},
    {'i', "MC", "media copy: printing", "ECMA-48 8.3.82", Vt220MediaCopy},
    {'l', "RM", "reset modes (DEC private modes after ?)", "ECMA-48 8.3.106",
     [](TerminalContext* ctx) { SetModes(ctx, 0); }},
    {'m', "SGR", "select graphic rendition", "ECMA-48 8.3.117", SelectGraphicRendition},
    {'n', "DSR", "device status report", "ECMA-48 8.3.35", Vt220DeviceStatus},
    {'q', "DECLL", "load LEDs", "DEC VT100", Vt220LoadLeds},
    {'r', "DECSTBM", "set top and bottom margins", "DEC VT100", SetScrollRegion},
    {'s', "SCOSC", "save cursor", "SCO", SaveCursor},
    {'u', "SCORC", "restore cursor", "SCO", RestoreCursor},
    {'x', "DECREQTPARM", "request terminal parameters", "DEC VT100", Vt220TerminalParameters},
    {'y', "DECTST", "confidence test: consumed", "DEC VT100", Ignore},
    {'z', "SCO", "switch screen (SCO-ANSI only)", "SCO", ScoOnly<'z'>},
    {'~', "", "consumed", "", Ignore},
};

constexpr bool CsiFinalsInByteOrder() {
    for (size_t i = 1; i < std::size(kCsiCommands); ++i)
        if (kCsiCommands[i - 1].final >= kCsiCommands[i].final) return false;
    // 0x40 to 0x7E is the range ECMA-48 gives to the final byte of a control sequence. A row
    // outside it could not belong to such a sequence, so it stops the build.
    for (const CsiCommand& c : kCsiCommands)
        if (c.final < 0x40 || c.final > 0x7E) return false;
    return true;
}
static_assert(CsiFinalsInByteOrder(), "each final once, in byte order, 0x40-0x7E");

// Built like kEscIndex: one entry for each byte value, and -1 where no command exists.
constexpr auto kCsiIndex = [] {
    std::array<signed char, 256> index{};
    index.fill(-1);
    for (size_t i = 0; i < std::size(kCsiCommands); ++i)
        index[kCsiCommands[i].final] = static_cast<signed char>(i);
    return index;
}();

} // namespace

std::span<const CsiCommand> CsiCommands() {
    return kCsiCommands;
}

// Returns null for a final without a row, which callers must test. The pointer refers to the
// constant table and is not to be freed.
const CsiCommand* FindCsiCommand(unsigned char final) {
    int i = kCsiIndex[final];
    return i < 0 ? nullptr : &kCsiCommands[i];
}

namespace {

// Markers are stored among the parameters as special values, so all the used slots are searched
// and the first marker found is returned. 0 stands for none.
int PrivateMarker(const EmulatorState* es) {
    int last = std::clamp(es->paramIndex, 0, kParamLast);
    for (int i = 0; i <= last; ++i)
        if (es->params[i] == kMarkerGreater || es->params[i] == kMarkerLess) return es->params[i];
    return 0;
}

} // namespace

// A sequence with '>' or '<' is none of the commands above: it is consumed,
// and only the secondary device attributes request is answered.
void AnsiCsiFinal(TerminalContext* ctx, unsigned char b) {
    // The marker is tested before the lookup because the same final means something else with it.
    // ESC [ > 4 ; 2 m, for example, sets a keyboard option in xterm and must not change the text
    // attribute here.
    if (int marker = PrivateMarker(Es(ctx))) {
        if (marker == kMarkerGreater && b == 'c') Vt220SecondaryDeviceAttributes(ctx);
        return;
    }
    if (const CsiCommand* command = FindCsiCommand(b)) command->run(ctx);
}

// Reaches the rendition code without the table lookup, so it has to repeat the marker test that
// AnsiCsiFinal makes.
void AnsiSgrFinal(TerminalContext* ctx) {
    if (PrivateMarker(Es(ctx))) return;
    SelectGraphicRendition(ctx);
}

void AnsiCursorPosition(TerminalContext* ctx) {
    CursorPosition(ctx);
}

void AnsiEscHash(TerminalContext* ctx, unsigned char b) {
    EmulatorState* es = Es(ctx);
    // A backspace inside the sequence is carried out at once and the state is left alone, so the
    // parser still waits for the digit. Any other byte ends the sequence, known or not.
    if (b == kBs) {
        Backspace(ctx);
        return;
    }
    es->parserState = PS_GROUND;
    switch (b) {
    case '3': // DECDHL - double height, top half, DEC VT100
        // The digit itself is stored, so 3 marks the upper half of a double-height line and 4 the
        // lower half, with 0 for normal height.
        es->lineDoubleHeight = 3;
        es->lineSingleWidth = 0;
        break;
    case '4': // DECDHL - double height, bottom half, DEC VT100
        es->lineDoubleHeight = 4;
        es->lineSingleWidth = 0;
        break;
    case '5': // DECSWL - single width line, DEC VT100
        // Single width is the way back to a normal line, so it clears both the double-width and
        // the double-height flag.
        es->lineSingleWidth = 1;
        es->lineDoubleWidth = 0;
        es->lineDoubleHeight = 0;
        break;
    case '6': // DECDWL - double width line, DEC VT100
        es->lineDoubleWidth = 1;
        es->lineSingleWidth = 0;
        break;
    case '8': // DECALN - screen alignment pattern, DEC VT100
        ScreenAlignment(ctx);
        break;
    default:
        break;
    }
}

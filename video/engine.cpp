#include "video/engine.h"

#include "video/ansi.h"
#include "video/caret.h"
#include "video/notify.h"
#include "video/printer.h"
#include "video/screen.h"
#include "video/session_view.h"
#include "video/utf8_text.h"
#include "video/variants.h"
#include "video/vt220.h"
#include "video/zelvideo.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <utility>

void ClearParams(EmulatorState* es) {
    for (int i = 0; i < 6; ++i)
        es->params[i] = -1;
    es->paramIndex = 0;
}

namespace {

bool IsDigit(unsigned char b) {
    return b >= '0' && b <= '9';
}

// value * 10 + digit, held at INT_MAX.
int AppendDigit(int value, unsigned char digit) {
    constexpr int kTenth = INT_MAX / 10; // 214748364; INT_MAX ends in 7
    int d = digit - '0';
    if (value < kTenth) return value * 10 + d;
    return (value > kTenth || d > INT_MAX % 10) ? INT_MAX : value * 10 + d;
}

int& CurrentParam(EmulatorState* es) {
    return es->params[std::clamp(es->paramIndex, 0, kParamLast)];
}

} // namespace

void AddParamDigit(EmulatorState* es, unsigned char digit) {
    int& p = CurrentParam(es);
    p = AppendDigit(p < 0 ? 0 : p, digit);
}

void NextParam(EmulatorState* es) {
    if (es->paramIndex >= kParamLast) return;
    es->paramIndex++;
    // Slots past the sixth are not cleared with the others; an omitted one
    // must still read as absent.
    if (es->paramIndex >= 6) es->params[es->paramIndex] = -1;
}

void IgnoreControlString(EmulatorState* es) {
    es->dcsState = 0;
    es->parserState = PS_IGNORED_STRING;
}

void OweColumns(EmulatorState* es, int columns) {
    es->printDetect[kColumnsOwedSlot] = columns;
}

void ZmodemDetect(EmulatorState* es, unsigned char b) {
    if (b == kCan) {
        es->zmodemState = es->zmodemState == 0 ? 1 : 0;
        return;
    }
    switch (es->zmodemState) {
    case 1:
        es->zmodemState = b == 'B' ? 2 : 0;
        break;
    case 2:
        es->zmodemState = b == '0' ? 3 : 0;
        break;
    case 3:
        if (b == '0') PostNotify(es, NOTIFY_ZMODEM_RECEIVE, 1);
        if (b == '1') PostNotify(es, NOTIFY_ZMODEM_SEND, 1);
        es->zmodemState = 0;
        break;
    default:
        break;
    }
}

namespace {

void ShiftTo(TerminalContext* ctx, int shiftedOut, int designation) {
    EmulatorState* es = ctx->emulator;
    es->shiftedOut = shiftedOut;
    es->attr = designation ? GraphicsOn(ctx) : GraphicsOff(ctx);
}

} // namespace

namespace {

// The C0 controls the ground state acts on; the sequence page is made
// from this table as well.
constexpr ControlCommand kControlCommands[] = {
    {kEnq, "ENQ", "enquiry: sends the answerback (or the identification)", "ECMA-48 8.3.44",
     [](TerminalContext* ctx, unsigned char) { Vt220Answerback(ctx); }},
    {kBel, "BEL", "bell (922)", "ECMA-48 8.3.3",
     [](TerminalContext* ctx, unsigned char) { SendNotify(ctx->emulator, NOTIFY_BELL, 1); }},
    {kBs, "BS", "backspace; from column 1 to the end of the row above", "ECMA-48 8.3.5",
     [](TerminalContext* ctx, unsigned char) { Backspace(ctx); }},
    {kHt, "HT", "to the next tab stop", "ECMA-48 8.3.60",
     [](TerminalContext* ctx, unsigned char) { Tab(ctx); }},
    {kLf, "LF", "line feed (new line mode: also carriage return)", "ECMA-48 8.3.74",
     [](TerminalContext* ctx, unsigned char) { LineFeed(ctx); }},
    {kVt, "VT", "as LF", "ECMA-48 8.3.161",
     [](TerminalContext* ctx, unsigned char) { LineFeed(ctx); }},
    {kFf, "FF", "as LF", "ECMA-48 8.3.51",
     [](TerminalContext* ctx, unsigned char) { LineFeed(ctx); }},
    {kCr, "CR", "carriage return", "ECMA-48 8.3.15",
     [](TerminalContext* ctx, unsigned char) { CarriageReturn(ctx); }},
    {kSo, "SO/LS1", "shift out: G1 into use", "ECMA-48 8.3.126",
     [](TerminalContext* ctx, unsigned char) { ShiftTo(ctx, 1, ctx->emulator->g1Set); }},
    {kSi, "SI/LS0", "shift in: G0 into use", "ECMA-48 8.3.119",
     [](TerminalContext* ctx, unsigned char) { ShiftTo(ctx, 0, ctx->emulator->g0Set); }},
    {kCan, "CAN", "cancel a sequence; CAN B 0 0/1 starts a ZMODEM transfer (917/907)",
     "ECMA-48 8.3.6",
     [](TerminalContext* ctx, unsigned char b) { ZmodemDetect(ctx->emulator, b); }},
    {kEsc, "ESC", "escape: a sequence follows", "ECMA-48 8.3.48",
     [](TerminalContext* ctx, unsigned char) { ctx->emulator->parserState = PS_ESCAPE; }},
};

constexpr auto kControlIndex = [] {
    std::array<signed char, 32> index{};
    index.fill(-1);
    for (size_t i = 0; i < std::size(kControlCommands); ++i)
        index[kControlCommands[i].control] = static_cast<signed char>(i);
    return index;
}();

} // namespace

std::span<const ControlCommand> ControlCommands() {
    return kControlCommands;
}

void ControlChar(TerminalContext* ctx, unsigned char b) {
    if (b >= kControlIndex.size()) return;
    int i = kControlIndex[b];
    if (i >= 0) kControlCommands[i].run(ctx, b);
}

bool RunInSequenceControl(TerminalContext* ctx, unsigned char b) {
    if (b == kBs)
        Backspace(ctx);
    else if (b == kCr)
        CarriageReturn(ctx);
    else if (b == kLf)
        LineFeed(ctx);
    else
        return false;
    return true;
}

namespace {

// One pass over a block. p and end bound what is left; the handlers below
// advance p and may cut end short (discard, output hold).
struct Block {
    unsigned char* p;
    unsigned char* end;
    bool printed = false;             // already through the printer filter
    unsigned char* holdEnd = nullptr; // what a hold keeps, when past end
    bool cut = false;                 // the rest of the block was dropped
    bool left() const { return p < end; }
};

// Bytes at the start of heldData that the printer already has. The filter
// uses only the first four candidate flags; a spare one keeps this count.
int& HeldPrinted(EmulatorState* es) {
    return es->printDetect[kHeldPrintedSlot];
}

// Keeps the unprocessed rest of a held block in storage of our own: the
// caller's buffer need not outlive the call.
void KeepHeldData(EmulatorState* es, const unsigned char* from, int length) {
    auto* copy = static_cast<unsigned char*>(std::malloc(size_t(std::max(length, 1))));
    if (!copy) {
        es->heldLength = 0;
        return;
    }
    std::memcpy(copy, from, size_t(length));
    std::free(es->heldData);
    es->heldData = copy;
    es->heldLength = length;
}

void EndRunHere(Block& blk) {
    blk.end = blk.p;
    blk.cut = true;
}

// Printable bytes while no shift, insert, SCO wrap or detector state needs
// byte-by-byte care: whole spans are copied into the row.
bool PlainTextPossible(const TerminalContext* ctx) {
    const EmulatorState* es = ctx->emulator;
    return !es->c1Controls && !es->zmodemState && es->g0Set != 2 && !es->upperHalf &&
           !es->singleShiftPending && !es->insertMode && es->emulation != EMU_SCO_ANSI;
}

// The bytes from blk.p to q into the row at the cursor, in the current
// attribute.
inline void WriteCells(TerminalContext* ctx, Block& blk, unsigned char* q) {
    EmulatorState* es = ctx->emulator;
    int n = int(q - blk.p);
    int i = CellIndex(ScreenRowOf(ctx, es->curRow), std::max(es->curCol, 0));
    if (n == 1) { // one cell per colour change: not worth a call
        ctx->chars[i] = *blk.p;
        ctx->attrs[i] = es->attr;
    } else {
        std::memcpy(ctx->chars + i, blk.p, size_t(n));
        std::fill(ctx->attrs + i, ctx->attrs + i + n, es->attr);
    }
    es->curCol = std::max(es->curCol, 0) + n;
    ctx->caretCol = es->curCol - 1;
    blk.p = q;
}

// True when every byte went into the cursor's row, none through WriteChar
// (which may wrap and scroll).
bool WritePlainSpan(TerminalContext* ctx, Block& blk) {
    EmulatorState* es = ctx->emulator;
    unsigned char top = es->utf8Mode ? 0x7F : 0xFF; // UTF-8 bytes go to its decoder
    bool inRow = true;
    while (blk.left() && *blk.p >= 0x20 && *blk.p <= top) {
        if (es->curCol >= es->activeCols) {
            WriteChar(ctx, *blk.p++); // resolves the pending wrap
            inRow = false;
            continue;
        }
        int room = std::min(es->activeCols, kRowStride) - std::max(es->curCol, 0);
        unsigned char* q = blk.p;
        unsigned char* stop = blk.p + std::min<long>(room, blk.end - blk.p);
        while (q < stop && *q >= 0x20 && *q <= top)
            ++q;
        if (q == blk.p) {
            WriteChar(ctx, *blk.p++);
            inRow = false;
            continue;
        }
        WriteCells(ctx, blk, q);
    }
    return inRow;
}

// Text up to the next control, when it fits the rest of the cursor's row:
// written as WritePlainSpan writes it. False, and nothing written, when it
// does not fit. Only for 8-bit text (no UTF-8 decoding).
bool TextWithinRow(TerminalContext* ctx, Block& blk) {
    EmulatorState* es = ctx->emulator;
    int room = std::min(es->activeCols, kRowStride) - es->curCol;
    if (es->curCol < 0 || room <= 0) return false;
    unsigned char* q = blk.p;
    unsigned char* stop = blk.p + std::min<long>(room, blk.end - blk.p);
    while (q < stop && *q >= 0x20)
        ++q;
    if (q == stop && q < blk.end && *q >= 0x20) return false; // more than the row holds
    WriteCells(ctx, blk, q);
    return true;
}

// A printable byte is first tried as an 8-bit control. True when it was one.
bool C1Control(TerminalContext* ctx, unsigned char b) {
    EmulatorState* es = ctx->emulator;
    if (!es->c1Controls) return false;
    if (b == kDcs8) { // DCS - device control string, ECMA-48 8.3.27
        es->dcsState = 1;
        ClearParams(es);
        es->parserState = PS_CSI;
    } else if (b == kSt8) { // ST - string terminator, ECMA-48 8.3.143
        es->dcsState = 0;
        es->parserState = PS_GROUND;
        SendNotify(es, NOTIFY_DCS_END, 0);
    } else if (b == kCsi8) { // CSI - control sequence introducer, ECMA-48 8.3.16
        ClearParams(es);
        es->parserState = PS_CSI;
    } else if (b == kOsc8 || b == kSos8 || b == kPm8 || b == kApc8) {
        IgnoreControlString(es); // OSC, SOS, PM, APC: consumed, ignored
    } else {
        return false;
    }
    return true;
}

void PrintableByte(TerminalContext* ctx, unsigned char* at) {
    EmulatorState* es = ctx->emulator;
    unsigned char b = *at;
    ZmodemDetect(es, b);
    if (es->g0Set == 2) b = static_cast<unsigned char>(b + 128);
    if (es->upperHalf) {
        b = static_cast<unsigned char>(b + 128);
        if (es->singleShiftPending) es->upperHalf = es->singleShiftPending = 0;
    }
    *at = b; // callers that log the block after us see the shifted byte
    if (es->singleShift && es->singleShiftPending) {
        es->singleShift = es->singleShiftPending = 0;
        es->attr = ApplySgrValue(ctx, es->attr, 10);
    }
    WriteChar(ctx, b);
}

// SGR values that only change the attribute: no timer (5, 25),
// notification (80, 132) or xterm colour (38, 48, 90-97, 100-107).
bool QuietSgrValue(int v) {
    constexpr std::uint64_t kLoudBelow64 = 1ull << 5 | 1ull << 25 | 1ull << 38 | 1ull << 48;
    if (v < 64) return v < 0 || !(kLoudBelow64 >> v & 1);
    return v != 80 && v != 132 && !(v >= 90 && v <= 97) && !(v >= 100 && v <= 107);
}

// ESC [ digits and ';' then m or H, wholly in the block, with at most six
// values below a billion (none held at INT_MAX): the values as
// ParameterRun would store them, -1 for an omitted one.
struct CsiAhead {
    int values[6] = {-1, -1, -1, -1, -1, -1};
    int last = 0; // index of the last value, as paramIndex
    unsigned char* final = nullptr;
    bool quietValues = true; // every value a QuietSgrValue
};

bool ParseCsiAhead(const Block& blk, CsiAhead& csi) {
    if (blk.end - blk.p < 3 || blk.p[0] != kEsc || blk.p[1] != '[') return false;
    constexpr int kMostBeforeDigit = 99999999; // so that a value stays below a billion
    int value = -1;                            // kept in a register until its separator
    for (unsigned char* q = blk.p + 2; q < blk.end; ++q) {
        unsigned char b = *q;
        if (IsDigit(b)) {
            if (value > kMostBeforeDigit) return false;
            value = std::max(value, 0) * 10 + (b - '0');
            continue;
        }
        if (b != ';' && b != 'm' && b != 'H') return false;
        csi.values[csi.last] = value;
        csi.quietValues = csi.quietValues && QuietSgrValue(value);
        if (b != ';') {
            csi.final = q;
            return true;
        }
        if (++csi.last >= 6) return false;
        value = -1;
    }
    return false;
}

// The parser would take the sequence straight from the ground state the
// same way.
inline bool InlineCsiPossible(const TerminalContext* ctx) {
    const EmulatorState* es = ctx->emulator;
    return es->hold != 1 && ctx->discardInput != 1 && !es->utf8Mode && es->printMode == 0 &&
           es->resumeState == 0 && es->dcsState != 1 && es->emulationBase != EMU_IBM3101 &&
           es->emulation != EMU_IBM3101;
}

bool QuietSgr(const TerminalContext* ctx, const CsiAhead& csi) {
    return *csi.final == 'm' && csi.quietValues && !ctx->emulator->captureBusy;
}

// The parameters stored and the sequence consumed, as the escape and
// parameter states would leave them.
void TakeCsi(TerminalContext* ctx, Block& blk, const CsiAhead& csi) {
    EmulatorState* es = ctx->emulator;
    ClearParams(es);
    // One value at a time: the parse has just stored them one at a time,
    // and a wider read of them would wait for those stores.
    for (int i = 0; i <= csi.last; ++i)
        es->params[i] = csi.values[i];
    es->paramIndex = csi.last;
    blk.p = csi.final + 1;
    es->parserState = PS_GROUND;
}

void RowShown(TerminalContext* ctx) {
    int row = ScreenRowOf(ctx, ctx->emulator->curRow);
    RepaintRows(ctx, row, row + 1, 0, ctx->emulator->activeCols);
}

void RunShown(TerminalContext* ctx) {
    RowShown(ctx);
    CaretFollows(ctx);
}

// A colour change or cursor position between printable bytes, run as the
// parser would run it. A run owed to the window is shown first unless the
// sequence only changes the attribute: the row and caret it shows are then
// the same afterwards. Before a cursor move only the row is: the caret
// follows the move. False when the bytes are left to the parser. settled
// (see PrintableRun) stands for InlineCsiPossible; it stays through a
// quiet SGR and a cursor position, which only move the cursor and mark
// rows inside a block.
bool InlineCsi(TerminalContext* ctx, Block& blk, bool& owed, bool& settled) {
    CsiAhead csi;
    if (!(settled || InlineCsiPossible(ctx)) || !ParseCsiAhead(blk, csi)) return false;
    bool quiet = QuietSgr(ctx, csi);
    settled = settled && (quiet || *csi.final == 'H');
    bool moves = *csi.final == 'H' && !ctx->emulator->captureBusy;
    if (!quiet && std::exchange(owed, false)) (moves ? RowShown : RunShown)(ctx);
    TakeCsi(ctx, blk, csi);
    if (*csi.final == 'H')
        AnsiCursorPosition(ctx);
    else if (!quiet)
        AnsiSgrFinal(ctx);
    else // what SGR does with these values, without its look-ups
        ApplySgrValues(ctx, csi.values, csi.last + 1);
    return true;
}

// What a stretch of printable bytes leaves to the run: stop, go on, or go
// on with every check below still holding (the text stayed in its row).
enum class TextEnd { Stop, Go, Settled };

TextEnd PrintableText(TerminalContext* ctx, Block& blk) {
    EmulatorState* es = ctx->emulator;
    bool utf8 = es->utf8Mode && Utf8TakesByte(es, *blk.p);
    if (!utf8 && C1Control(ctx, *blk.p)) {
        ++blk.p;
        return TextEnd::Stop;
    }
    // Output hold and discard drop what follows this byte. Nothing in a
    // run can change either flag, so one test per run start is enough.
    bool lastOfBlock = SessionOutputHold(ctx) == 1 || ctx->discardInput == 1;
    if (ctx->discardInput == 1) ctx->discardInput = 0;
    if (utf8) { // a UTF-8 character: the same, character by character
        blk.p = Utf8WriteText(ctx, blk.p, blk.end);
        if (lastOfBlock) EndRunHere(blk);
        return TextEnd::Go;
    }
    if (lastOfBlock) {
        PrintableByte(ctx, blk.p++);
        EndRunHere(blk);
        return TextEnd::Stop;
    }
    if (PlainTextPossible(ctx)) {
        bool inRow = WritePlainSpan(ctx, blk);
        return inRow && InlineCsiPossible(ctx) ? TextEnd::Settled : TextEnd::Go;
    }
    PrintableByte(ctx, blk.p++);
    return TextEnd::Go;
}

// Printable bytes, and the colour changes and cursor moves between them
// (full-screen programs), without a pass through the parser for each.
// While settled, nothing since the last text's checks reached outside the
// screen buffers or changed a flag they read (only quiet SGRs, cursor
// positions and text inside the row): full-screen redraws then go without
// them.
void PrintableRun(TerminalContext* ctx, Block& blk) {
    EmulatorState* es = ctx->emulator;
    bool owed = false; // a run not yet shown, as a pass of its own would show it
    bool settled = false;
    while (blk.left()) {
        if (*blk.p < 0x20) {
            if (!InlineCsi(ctx, blk, owed, settled)) break;
            if (es->printMode != 0 || es->parserState != PS_GROUND) break;
            continue;
        }
        owed = true;
        if (settled && TextWithinRow(ctx, blk)) continue;
        TextEnd end = PrintableText(ctx, blk);
        if (end == TextEnd::Stop) break;
        settled = end == TextEnd::Settled;
    }
    if (owed) RunShown(ctx);
}

// Returns false when the block is held and processing must stop.
bool GroundControls(TerminalContext* ctx, Block& blk) {
    EmulatorState* es = ctx->emulator;
    while (blk.left() && es->parserState == PS_GROUND && *blk.p < 0x20) {
        if (es->hold == 1) {
            unsigned char* keepEnd = blk.holdEnd ? blk.holdEnd : blk.end;
            KeepHeldData(es, blk.p, int(keepEnd - blk.p));
            HeldPrinted(es) = blk.printed ? int(blk.end - blk.p) : 0;
            return false;
        }
        unsigned char b = *blk.p++;
        if (ctx->discardInput == 1) {
            ctx->discardInput = 0;
            EndRunHere(blk);
        }
        if (b == kEsc)
            es->parserState = PS_ESCAPE;
        else
            ControlChar(ctx, b);
    }
    return true;
}

// The bytes a device-control string header may hold before its data: the
// kinds we know ('!' '$' '{' '|'), the private marker and ESC.
bool KnownDcsHeaderByte(unsigned char b) {
    return b == '!' || b == '$' || b == '{' || b == '|' || b == '?' || b == kEsc;
}

void MarkParameter(EmulatorState* es, int marker) {
    es->params[std::clamp(es->paramIndex, 0, kParamLast)] = marker;
    NextParam(es);
}

void SequenceByte(TerminalContext* ctx, unsigned char b) {
    EmulatorState* es = ctx->emulator;
    if (RunInSequenceControl(ctx, b)) return;
    if (IsDigit(b)) {
        AddParamDigit(es, b);
        return;
    }
    // A device-control string of a kind we do not know is consumed whole.
    if (es->dcsState == 1 && !KnownDcsHeaderByte(b)) {
        IgnoreControlString(es);
        return;
    }
    switch (b) {
    case kEsc:
        es->dcsState = 0;
        es->parserState = PS_GROUND;
        break;
    case ';':
        NextParam(es);
        break;
    case '?':
        MarkParameter(es, kMarkerDecPrivate);
        break;
    case '>':
        MarkParameter(es, kMarkerGreater);
        break;
    case '<':
        MarkParameter(es, kMarkerLess);
        break;
    case ' ':
        es->parserState = PS_SPACE_FINAL;
        break;
    case '!':
    case '$':
    case '{':
    case '|':
        if (es->dcsState == 1) {
            es->dcsState = 2;
            es->dcsLength = 0;
            es->dcsKind = b == '!' ? 4 : b == '$' ? 1 : b == '{' ? 3 : 2;
            std::copy(es->params, es->params + 3, es->dcsParams);
        }
        es->parserState = PS_DCS_DATA;
        break;
    case '"':
        es->parserState = PS_QUOTE_FINAL;
        break;
    case '\'':
        if (es->emulation == EMU_SCO_ANSI) {
            es->parserState = PS_GROUND;
            VariantScoColumn(ctx);
        } else {
            es->parserState = PS_LOCATOR_FINAL;
        }
        break;
    case '*':
        SendNotify(es, NOTIFY_HOST_STRING, es->params[0]);
        es->hostStringLength = 0;
        es->parserState = PS_GROUND;
        break;
    case '=':
        if (es->emulation == EMU_SCO_ANSI) {
            ClearParams(es);
            es->parserState = PS_SCO_COLOR;
        } else {
            es->parserState = PS_EQUALS_FINAL;
        }
        break;
    case ']':
        es->hostStringLength = 0;
        es->parserState = PS_HOST_STRING;
        break;
    default:
        // Sub-parameters (':') and the intermediates no command uses make a
        // sequence none of ours: it is consumed to its final.
        if (b == ':' || (b >= 0x20 && b <= 0x2F)) {
            es->parserState = PS_IGNORED_SEQUENCE;
            break;
        }
        es->parserState = PS_GROUND;
        AnsiCsiFinal(ctx, b);
        break;
    }
}

// Digits and separators, collected in registers and stored as they
// complete: the same result as AddParamDigit and NextParam byte by byte.
void ParameterRun(EmulatorState* es, Block& blk) {
    int index = std::clamp(es->paramIndex, 0, kParamLast);
    int value = es->params[index];
    while (blk.left()) {
        unsigned char b = *blk.p;
        if (IsDigit(b)) {
            value = AppendDigit(value < 0 ? 0 : value, b);
        } else if (b == ';') {
            es->params[index] = value;
            if (index < kParamLast) {
                ++index;
                if (index >= 6) es->params[index] = -1;
                value = es->params[index];
            }
        } else {
            break;
        }
        ++blk.p;
    }
    es->params[index] = value;
    es->paramIndex = index;
}

void ControlSequence(TerminalContext* ctx, Block& blk) {
    EmulatorState* es = ctx->emulator;
    while (blk.left() && es->parserState == PS_CSI) {
        int modeBefore = es->printMode;
        if (IsDigit(*blk.p) || *blk.p == ';') {
            ParameterRun(es, blk);
            // SGR straight after its parameters, as SequenceByte would
            // take 'm' outside a device-control header.
            if (blk.left() && *blk.p == 'm' && es->dcsState != 1) {
                ++blk.p;
                es->parserState = PS_GROUND;
                AnsiSgrFinal(ctx);
                if (modeBefore == 0 && es->printMode != 0 && !blk.printed) return;
            }
            continue;
        }
        SequenceByte(ctx, *blk.p++);
        // Printing starts with the next byte: the pass ends so that the
        // rest goes through the printer filter first.
        if (modeBefore == 0 && es->printMode != 0 && !blk.printed) return;
    }
}

void AppendBounded(unsigned char* buf, int& length, int max, unsigned char b) {
    if (length < 0) length = 0;
    if (length >= max) return;
    buf[length++] = b;
    buf[length] = 0;
}

void HostString(TerminalContext* ctx, Block& blk, int state) {
    EmulatorState* es = ctx->emulator;
    while (blk.left() && es->parserState == state) {
        unsigned char b = *blk.p++;
        if (b == kEsc)
            es->parserState = PS_ESCAPE;
        else if (b != kCr && b != kLf)
            AppendBounded(es->hostString, es->hostStringLength, kHostStringMax, b);
    }
}

void DcsData(TerminalContext* ctx, Block& blk, int state) {
    EmulatorState* es = ctx->emulator;
    while (blk.left() && es->parserState == state) {
        unsigned char b = *blk.p;
        if (b == kSt8) { // left for the ground state to take
            es->parserState = PS_GROUND;
            break;
        }
        ++blk.p;
        if (b == kEsc)
            es->parserState = PS_ESCAPE;
        else
            AppendBounded(es->dcsData, es->dcsLength, kDcsDataMax, b);
    }
}

void TitleCapture(TerminalContext* ctx, Block& blk, int state) {
    EmulatorState* es = ctx->emulator;
    while (blk.left() && es->parserState == state) {
        unsigned char b = *blk.p++;
        if (b == kEsc)
            es->parserState = PS_ESCAPE;
        else if (b != kCr && b != kLf)
            AppendBounded(es->titleText, es->titleLength, kTitleMax, b);
    }
}

// Inside an ignored string: BEL ends an OSC, CAN and SUB cancel the
// string, ST (ESC \\, or 0x9C with 8-bit controls) ends it; nothing shows.
void IgnoredString(TerminalContext* ctx, Block& blk, int state) {
    EmulatorState* es = ctx->emulator;
    while (blk.left() && es->parserState == state) {
        unsigned char b = *blk.p++;
        if (b == kEsc)
            es->parserState = PS_IGNORED_STRING_ESCAPE;
        else if (b == kBel || b == kCan || b == kSub || (b == kSt8 && es->c1Controls))
            es->parserState = PS_GROUND;
    }
}

// ESC \\ ends the string; any other ESC ends it too and starts an escape
// sequence with that byte.
void IgnoredStringEscape(TerminalContext* ctx, Block& blk, int state) {
    EmulatorState* es = ctx->emulator;
    if (!blk.left() || es->parserState != state) return;
    if (*blk.p == '\\') {
        ++blk.p;
        es->parserState = PS_GROUND;
    } else {
        es->parserState = PS_ESCAPE;
    }
}

// Parameter and intermediate bytes go; the final ends the sequence. BS, CR
// and LF run as inside any sequence; ESC and other controls abandon it.
void IgnoredSequence(TerminalContext* ctx, Block& blk, int state) {
    EmulatorState* es = ctx->emulator;
    while (blk.left() && es->parserState == state) {
        unsigned char b = *blk.p++;
        if (b >= 0x20 && b <= 0x3F) continue;
        if (b < 0x20 && RunInSequenceControl(ctx, b)) continue;
        es->parserState = PS_GROUND;
    }
}

void FinishKeyDefinition(EmulatorState* es) {
    es->parserState = PS_GROUND;
    SendNotify(es, NOTIFY_KEY_DEFINITION, 4);
}

void KeyNumber(EmulatorState* es, unsigned char b) {
    if (b == '0') {
        es->parserState = PS_GROUND;
        SendNotify(es, NOTIFY_KEY_DEFINITION, 5);
        return;
    }
    es->keyDefNumber = b & 15;
    es->keyDefRemaining = (b & 15) * 10;
    es->keyDefLength = 0;
    es->keyDefText[0] = 0;
    es->parserState = PS_KEY_TEXT;
    if (es->keyDefRemaining <= 0) FinishKeyDefinition(es);
}

void KeyText(TerminalContext* ctx, Block& blk, int state) {
    EmulatorState* es = ctx->emulator;
    while (blk.left() && es->parserState == state) {
        AppendBounded(es->keyDefText, es->keyDefLength, int(sizeof(es->keyDefText)) - 1, *blk.p++);
        if (--es->keyDefRemaining <= 0) FinishKeyDefinition(es);
    }
}

using ByteHandler = void (*)(TerminalContext*, unsigned char);

// One byte for a one-byte state, when it is the current one.
template <ByteHandler Handler> void OneByte(TerminalContext* ctx, Block& blk, int state) {
    if (blk.left() && ctx->emulator->parserState == state) Handler(ctx, *blk.p++);
}

// A state that lasts while its handler keeps it (BS in ESC #, ESC ( ...).
template <ByteHandler Handler> void WhileIn(TerminalContext* ctx, Block& blk, int state) {
    while (blk.left() && ctx->emulator->parserState == state)
        Handler(ctx, *blk.p++);
}

void SkipOne(TerminalContext* ctx, unsigned char) {
    ctx->emulator->parserState = PS_GROUND;
}
void KeyNumberByte(TerminalContext* ctx, unsigned char b) {
    KeyNumber(ctx->emulator, b);
}

// The states after ESC and CSI, in the order they are served: a state
// entered here is served in the same pass when it comes later in the
// table. A state is live only when it is listed here (or is one of the
// first three): anything else is stale and the parser returns to ground.
struct LaterState {
    int state;
    void (*serve)(TerminalContext*, Block&, int state);
};

constexpr LaterState kLaterStates[] = {
    {PS_ESC_HASH, WhileIn<AnsiEscHash>},
    {PS_DESIGNATE_G0, WhileIn<Vt220DesignateG0>},
    {PS_DESIGNATE_G1, WhileIn<Vt220DesignateG1>},
    {PS_CURSOR_ROW, OneByte<DirectCursorRow>},
    {PS_CURSOR_COL, OneByte<DirectCursorCol>},
    {PS_IBM_ATTRIBUTE, OneByte<Ibm3101Attribute>},
    {PS_LOCATOR_FINAL, OneByte<Vt220LocatorFinal>},
    {PS_QUOTE_FINAL, OneByte<Vt220QuoteFinal>},
    {PS_SKIP_ONE, OneByte<SkipOne>},
    {PS_SPACE_FINAL, OneByte<Vt220SpaceFinal>},
    {PS_EQUALS_FINAL, OneByte<EqualsFinal>},
    {PS_KEY_NUMBER, OneByte<KeyNumberByte>},
    {PS_KEY_TEXT, KeyText},
    {PS_TITLE_CAPTURE, TitleCapture},
    {PS_HOST_STRING, HostString},
    {PS_DCS_DATA, DcsData},
    {PS_SCO_COLOR, WhileIn<ScoColorByte>},
    {PS_IGNORED_STRING, IgnoredString},
    {PS_IGNORED_STRING_ESCAPE, IgnoredStringEscape},
    {PS_IGNORED_SEQUENCE, IgnoredSequence},
};

constexpr int kStateLimit = 64;

constexpr auto kLiveStates = [] {
    std::array<bool, kStateLimit> live{};
    live[PS_GROUND] = live[PS_ESCAPE] = live[PS_CSI] = true;
    for (const LaterState& s : kLaterStates)
        live[size_t(s.state)] = true;
    return live;
}();

constexpr bool LaterStatesWellFormed() {
    std::array<bool, kStateLimit> seen{};
    for (const LaterState& s : kLaterStates) {
        // OnePass hands over to this table only past PS_CSI.
        if (s.state <= PS_CSI || s.state >= kStateLimit || seen[size_t(s.state)]) return false;
        seen[size_t(s.state)] = true;
    }
    return true;
}
static_assert(LaterStatesWellFormed(), "each later state once, past PS_CSI");

void LaterStates(TerminalContext* ctx, Block& blk) {
    for (const LaterState& s : kLaterStates)
        s.serve(ctx, blk, s.state);
}

bool IsKnownState(int s) {
    return s >= 0 && s < kStateLimit && kLiveStates[size_t(s)];
}

void EscapeFinals(TerminalContext* ctx, Block& blk) {
    EmulatorState* es = ctx->emulator;
    if (es->emulationBase == EMU_IBM3101 || es->emulation == EMU_IBM3101) {
        OneByte<Ibm3101Escape>(ctx, blk, PS_ESCAPE);
        return;
    }
    // ESC [ is by far the most common escape: straight to the parameters.
    if (blk.left() && es->parserState == PS_ESCAPE && *blk.p == '[') {
        ++blk.p;
        ClearParams(es);
        es->parserState = PS_CSI;
        return;
    }
    WhileIn<AnsiEscapeFinal>(ctx, blk, PS_ESCAPE);
}

// Returns false when the block was held.
bool OnePass(TerminalContext* ctx, Block& blk) {
    EmulatorState* es = ctx->emulator;
    const unsigned char* start = blk.p;
    int stateBefore = es->parserState;
    if (!IsKnownState(es->parserState)) es->parserState = PS_GROUND;
    if (es->utf8Mode && es->parserState == PS_GROUND && blk.left() && *blk.p < 0x20)
        Utf8BeforeControl(ctx);
    if (!GroundControls(ctx, blk)) return false;
    if (es->resumeState != 0 && es->parserState == PS_GROUND) es->parserState = es->resumeState;
    if (es->parserState == PS_GROUND && blk.left()) PrintableRun(ctx, blk);
    if (es->parserState == PS_ESCAPE) EscapeFinals(ctx, blk);
    if (es->parserState == PS_CSI) ControlSequence(ctx, blk);
    // The ground, escape and parameter states are served above.
    if (es->parserState > PS_CSI) LaterStates(ctx, blk);
    if (es->parserState > PS_CSI && blk.left()) {
        es->parserState = PS_GROUND;
        ++blk.p;
    } else if (blk.p == start && es->parserState == stateBefore && blk.left()) {
        // A state no handler took: drop the byte rather than spin.
        es->parserState = PS_GROUND;
        ++blk.p;
    }
    return true;
}

// Shows the first taken bytes of blk, which the printer has had already.
// Returns false when a hold kept the rest of blk.
bool ShowPrinted(TerminalContext* ctx, Block& blk, int taken) {
    Block span{blk.p, blk.p + taken, true, blk.end};
    while (span.left()) {
        if (!OnePass(ctx, span)) return false;
    }
    blk.p = span.p;
    if (span.cut) EndRunHere(blk);
    return true;
}

// While printing, the filter takes the bytes up to the end of printing. In
// controller mode the screen never sees them; otherwise they are shown as
// a span of their own, already printed, so that neither a hold nor a
// printing switch inside it sends them to the printer a second time, and
// the result does not depend on where the host's blocks were split.
// Returns false when a hold kept the rest of blk.
bool PrintedSpan(TerminalContext* ctx, Block& blk) {
    EmulatorState* es = ctx->emulator;
    int mode = es->printMode;
    int left = int(blk.end - blk.p);
    int taken = std::clamp(Vt220PrinterFilter(ctx, blk.p, left), 1, left);
    if (mode == 1) {
        blk.p += taken;
        return true;
    }
    return ShowPrinted(ctx, blk, taken);
}

void SendOwedColumns(EmulatorState* es) {
    int columns = std::exchange(es->printDetect[kColumnsOwedSlot], 0);
    if (columns) SendNotify(es, NOTIFY_COLUMNS, columns);
}

// The block's marked rows and caret go to the window once, at its end.
void EndDataBlock(TerminalContext* ctx) {
    EmulatorState* es = ctx->emulator;
    if (--es->dataDepth <= 0) {
        es->dataDepth = 0;
        ShowRowDamage(ctx);
    }
}

// The screen as it stands when a hold stops the block.
void ShowHeldScreen(TerminalContext* ctx) {
    SendOwedColumns(ctx->emulator);
    ctx->emulator->refreshPending = 0;
    EndDataBlock(ctx);
    RepaintAll(ctx);
    CaretShow(ctx, true);
}

} // namespace

void SetEmulatorData(TerminalContext* ctx, unsigned char* data, int length) {
    if (!ctx || !ctx->emulator || !data || length <= 0) return;
    EmulatorState* es = ctx->emulator;
    CaretShow(ctx, false);
    ++es->dataDepth;
    Block blk{data, data + length};
    es->refreshPending = 0;
    // Resuming a hold: what the printer had before the hold is only shown.
    if (data == es->heldData) {
        int printed = std::clamp(HeldPrinted(es), 0, length);
        HeldPrinted(es) = 0;
        if (printed > 0 && !ShowPrinted(ctx, blk, printed)) {
            ShowHeldScreen(ctx);
            return;
        }
    }
    while (blk.left()) {
        bool going = es->printMode != 0 ? PrintedSpan(ctx, blk) : OnePass(ctx, blk);
        if (!going) {
            ShowHeldScreen(ctx);
            return;
        }
    }
    SendOwedColumns(es);
    // After a fast scroll the whole screen is owed: rows marked before are
    // inside it.
    bool whole = std::exchange(es->refreshPending, 0) != 0;
    if (whole) es->dirtyRows = 0;
    EndDataBlock(ctx);
    if (whole) RepaintAll(ctx);
    es->heldLength = 0;
    // The kept copy is ours and has been replayed (or never made).
    std::free(es->heldData);
    es->heldData = nullptr;
    CaretShow(ctx, true);
}

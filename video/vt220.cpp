/*
 * Answers the host's queries and applies the VT220-family controls for character sets, protection,
 * 8-bit controls, LEDs and the locator. Text replies go through SendFormatted into lineChars and
 * out by SendHostReport, while changes the window must act on go out by SendNotify. Settings are
 * kept in EmulatorState for later use: the locator finals store the mode, units and events that
 * BuildLocatorReport reads when a pointer event is to be reported. Handlers entered from an
 * intermediate parser state return it to ground themselves, except on a backspace inside a
 * designation.
 */
#include "video/vt220.h"

#include "video/ansi.h"
#include "video/engine.h"
#include "video/notify.h"
#include "video/screen.h"
#include "video/zelvideo.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

constexpr const char* kDefaultIdentity = "\x1b[?6c";
constexpr const char* kVt52Identity = "\x1b/Z";
constexpr CellAttr kUnprotectMask = 0xBFFF; // also drops bits 16-31

// Reports are formatted into lineChars, as the window may read it back.
void SendFormatted(EmulatorState* es, const char* text) {
    char* out = reinterpret_cast<char*>(es->lineChars);
    // The "%s" matters: an answerback may contain percent signs, which must not act as format
    // directives. Text longer than lineChars is cut and still terminated.
    std::snprintf(out, sizeof es->lineChars, "%s", text);
    SendHostReport(es, out);
}

void SendAnswerback(EmulatorState* es) {
    char text[sizeof es->answerback + 1];
    std::memcpy(text, es->answerback, sizeof es->answerback);
    text[sizeof es->answerback] = 0; // the main program may fill all 31 bytes
    // An answerback that is empty, or starts with a zero byte, gives the default identity, so the
    // host always gets a reply.
    SendFormatted(es, text[0] ? text : kDefaultIdentity);
}

// Emulations not listed share the last answer. When editing these strings, note that a hex digit
// straight after \x9b or \x1b would be read as part of the escape.
const char* IdentityOf(int emulation) {
    switch (emulation) {
    case EMU_VT220:
        return "\x9b?62;1;2;6;8;9c"; // the 8-bit CSI whatever c1Controls says
    case EMU_VT320:
        return "\x9b?63;1;2;4;6;8;9;15c";
    case EMU_VT102:
        return "\x1b[?6c";
    case EMU_VT100:
        return "\x1b[?1c";
    case EMU_VT52:
        return kVt52Identity;
    default:
        return "\x1b[?1;15c";
    }
}

void CursorPositionReport(EmulatorState* es) {
    int row = es->curRow, col = es->curCol;
    // With 80 columns, a cursor at row 4, column 80 is reported as row 6, column 1.
    if (col > es->activeCols - 1) { // wrap pending: where the next character goes
        col = 0;
        row = SatAdd(row, 1);
    }
    // On the region's last row the wrap would scroll, so the row stays: with marginBottom 24, row
    // 23 at column 80 is reported as 24;1.
    row = std::min(row, es->marginBottom - 1);
    char text[64];
    std::snprintf(text, sizeof text, "\x1b[%d;%dR", SatAdd(row, 1), SatAdd(col, 1));
    SendFormatted(es, text);
}

// Read by BuildLocatorReport to choose its CSI, and by Utf8TakesByte, which leaves lone bytes
// 0x80-0x9F to the parser while this is on.
void SetC1Controls(EmulatorState* es, int on) {
    es->c1Controls = on;
}

} // namespace

void Vt220Answerback(TerminalContext* ctx) {
    SendAnswerback(ctx->emulator);
}

// Outside VT52 mode this sends the answerback, whereas Vt220DeviceAttributes answers by emulation.
void Vt220Identify(TerminalContext* ctx) {
    EmulatorState* es = ctx->emulator;
    if (es->vt52Mode)
        SendFormatted(es, kVt52Identity);
    else
        SendAnswerback(es);
}

void Vt220SingleShift(TerminalContext* ctx, unsigned char) {
    EmulatorState* es = ctx->emulator;
    es->attr = GraphicsOn(ctx) | ATTR_PCGRAPH;
    // These two flags are all that sets this apart from the locking shift, which changes attr in
    // the same way.
    es->singleShift = es->singleShiftPending = 1;
}

void Vt220LockingShift(TerminalContext* ctx, unsigned char) {
    ctx->emulator->attr = GraphicsOn(ctx) | ATTR_PCGRAPH;
}

void Vt220Protection(TerminalContext* ctx, unsigned char b) {
    EmulatorState* es = ctx->emulator;
    // V protects and any other byte ends protection, so the caller must pass only bytes meant for
    // this.
    if (b == 'V')
        es->attr |= ATTR_PROTECTED;
    else
        es->attr &= kUnprotectMask;
}

void Vt220UpperHalf(TerminalContext* ctx) {
    ctx->emulator->upperHalf = 1;
}

// g0Set and g1Set use the same codes: 0 for ASCII or United Kingdom, 1 for DEC graphics, 2 for the
// upper half.
void Vt220LockG1UpperHalf(TerminalContext* ctx) {
    ctx->emulator->g1Set = 2;
}

void Vt220DesignateG0(TerminalContext* ctx, unsigned char b) {
    EmulatorState* es = ctx->emulator;
    // The backspace is carried out and the state kept, so the byte naming the set is still
    // awaited.
    if (b == 8) {
        Backspace(ctx);
        return;
    }
    es->parserState = PS_GROUND;
    // attr changes at once only while G0 is the set in use; after a shift out the choice is just
    // recorded.
    bool active = !es->shiftedOut;
    switch (b) {
    case '0': // DEC special graphics
    case '2':
        es->g0Set = 1;
        if (active) es->attr = GraphicsOn(ctx);
        break;
    case 'B': // ASCII
    case '1':
    case 'A': // United Kingdom
        // The United Kingdom set is ASCII with this flag, so choosing ASCII must clear it.
        es->g0Uk = b == 'A';
        es->g0Set = 0;
        if (active) es->attr = GraphicsOff(ctx);
        break;
    case '<': // DEC supplemental: the upper half
        es->g0Set = 2;
        break;
    default:
        break;
    }
}

void Vt220DesignateG1(TerminalContext* ctx, unsigned char b) {
    EmulatorState* es = ctx->emulator;
    if (b == 8) {
        Backspace(ctx);
        return;
    }
    es->parserState = PS_GROUND;
    switch (b) {
    case '0': // DEC special graphics
    case '2':
        es->g1Set = 1; // shown from the next SO
        break;
    case 'B': // ASCII
    case '1':
    case 'A': // United Kingdom
        es->g1Uk = b == 'A';
        es->g1Set = 0;
        // Leaving graphics takes effect at once when G1 is in use, unlike the graphics choice
        // above.
        if (es->shiftedOut) es->attr = GraphicsOff(ctx);
        break;
    default:
        break;
    }
}

void Vt220SpaceFinal(TerminalContext* ctx, unsigned char b) {
    EmulatorState* es = ctx->emulator;
    es->parserState = PS_GROUND;
    if (b == 'G') SetC1Controls(es, 1); // S8C1T - 8-bit controls, DEC VT220
    if (b == 'F') SetC1Controls(es, 0); // S7C1T - 7-bit controls, DEC VT220
}

void Vt220QuoteFinal(TerminalContext* ctx, unsigned char b) {
    EmulatorState* es = ctx->emulator;
    es->parserState = PS_GROUND;
    int p1 = es->params[0];
    if (b == 'p') { // DECSCL - conformance level, DEC VT220
        if (p1 == 61) SetC1Controls(es, 0);
        if (p1 == 62) SetC1Controls(es, es->params[1] == 2 ? 1 : 0);
    } else if (b == 'q') { // DECSCA - character protection, DEC VT220
        if (p1 == 1) es->attr |= ATTR_PROTECTED;
        if (p1 == 0 || p1 == 2) es->attr &= kUnprotectMask;
    }
}

void Vt220LocatorFinal(TerminalContext* ctx, unsigned char b) {
    EmulatorState* es = ctx->emulator;
    es->parserState = PS_GROUND;
    // paramIndex is the last parameter's index; the clamp keeps the loop below inside params.
    int last = std::clamp(es->paramIndex, 0, kParamLast);
    switch (b) {
    case 'z': // DECELR - enable locator reports, DEC VT330
        // An omitted number is held as a negative value and becomes 0, which turns the reports
        // off.
        es->locatorMode = std::max(es->params[0], 0);
        es->locatorUnits = std::max(es->params[1], 0);
        // Enabling or disabling reports also cancels a filter rectangle set earlier.
        es->filterSet = 0;
        break;
    case '{': // DECSLE - select locator events, DEC VT330
        for (int i = 0; i <= last; ++i) {
            int p = es->params[i];
            // Selection p sets bit p - 1: 2 gives the value 2 and 4 gives 8, the two bits
            // BuildLocatorReport tests.
            if (p >= 1 && p <= 4) es->locatorEvents |= 1 << (p - 1);
        }
        break;
    case '|': // DECRQLP - request locator position, DEC VT330
        SendNotify(es, NOTIFY_LOCATOR, 0);
        break;
    case 'w': // DECEFR - enable filter rectangle, DEC VT330
        es->filterSet = 1;
        es->filterTop = es->params[0];
        es->filterLeft = es->params[1];
        es->filterBottom = es->params[2];
        es->filterRight = es->params[3];
        break;
    default:
        break;
    }
}

void Vt220DeviceAttributes(TerminalContext* ctx) {
    EmulatorState* es = ctx->emulator;
    if (es->params[0] == -2) return; // CSI ? c asks nothing of us
    SendFormatted(es, IdentityOf(es->emulation));
}

void Vt220DeviceStatus(TerminalContext* ctx) {
    EmulatorState* es = ctx->emulator;
    // The question mark takes up params[0] as -2, so CSI ? 15 n has its number in params[1].
    // Reports 5 and 6 are answered in both forms, 15 and 55 only in the private one.
    bool isPrivate = es->params[0] == -2;
    int which = isPrivate ? es->params[1] : es->params[0];
    if (which == 5)
        SendFormatted(es, "\x1b[0n");
    else if (which == 6)
        CursorPositionReport(es);
    else if (which == 15 && isPrivate)
        SendFormatted(es, "\x1b[?10n"); // no printer attached
    else if (which == 55 && isPrivate)
        SendFormatted(es, "\x1b[?50n"); // locator ready
}

void Vt220TerminalParameters(TerminalContext* ctx) {
    EmulatorState* es = ctx->emulator;
    int p1 = es->params[0];
    // The first number of the answer is the request plus 2. Requests other than these get no
    // reply.
    if (p1 == -1 || p1 == 0)
        SendFormatted(es, "\x1b[2;1;1;120;120;1;0x");
    else if (p1 == 1)
        SendFormatted(es, "\x1b[3;1;1;120;120;1;0x");
}

void Vt220LoadLeds(TerminalContext* ctx) {
    EmulatorState* es = ctx->emulator;
    int last = std::clamp(es->paramIndex, 0, kParamLast);
    // Parameters work from left to right: 0;2 clears all and then lights the second LED, leaving
    // leds at 2, while 2;0 leaves none lit. An omitted number counts as 0.
    for (int i = 0; i <= last; ++i) {
        int p = es->params[i];
        if (p == 0 || p == -1)
            es->leds = 0;
        else if (p >= 1 && p <= 4)
            es->leds |= 1 << (p - 1);
    }
    SendNotify(es, NOTIFY_LEDS, 0);
}

// Returns the length written, or 0 when there is nothing to send. Past the argument check, out is
// an empty string in that case.
int BuildLocatorReport(TerminalContext* ctx, int x, int y, int event, char* out, int size) {
    if (!ctx || !ctx->emulator || !out || size <= 0) return 0;
    out[0] = 0;
    EmulatorState* es = ctx->emulator;
    if (es->locatorMode == 0) {
        // With reports off only event 1 is still answered, and it goes out with event number 0.
        if (event != 1) return 0;
        event = 0;
    }
    if (es->scrollbackCount == 0) return 0;
    // Selection 2 silences events 2 and 6, and selection 4 silences 3 and 7.
    if ((event == 2 || event == 6) && (es->locatorEvents & 2)) return 0;
    if ((event == 3 || event == 7) && (es->locatorEvents & 8)) return 0;
    int row = y - ctx->toolbarHeight - ctx->buttonBarHeight;
    int col = x;
    // Units of 1 keep pixels; otherwise the position is turned into cells. With 8-pixel characters
    // x = 100 is column 12, sent as 13.
    if (es->locatorUnits != 1) {
        if (ctx->charWidth <= 0 || ctx->charHeight <= 0) return 0;
        col = x / ctx->charWidth;
        row /= ctx->charHeight;
    }
    // A pointer over the bars above the text is on the first row, not on
    // a row the host cannot address.
    row = std::max(row, 0);
    col = std::max(col, 0);
    // The page is always the first: the terminal has no other.
    const int page = 1;
    const char* csi = es->c1Controls ? "\x9b" : "\x1b[";
    int n = std::snprintf(out, size_t(size), "%s%d;0;%d;%d;%d&w", csi, event, SatAdd(row, 1),
                          SatAdd(col, 1), page);
    // A result of size or more means the text was cut; half a report would confuse the host, so
    // none is returned.
    if (n < 0 || n >= size) {
        out[0] = 0;
        return 0;
    }
    // Mode 2 is good for one report. It is used up only here, so an event that gave none leaves it
    // on.
    if (es->locatorMode == 2) es->locatorMode = 0;
    return n;
}

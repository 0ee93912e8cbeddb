#include "video/xterm.h"

#include "video/ansi.h"
#include "video/screen.h"
#include "video/zelvideo.h"

#include <algorithm>

namespace {

// xterm's colour numbers are in ANSI order; the palette is in PC order.
constexpr int kAnsiToPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};
// The sixteen colours xterm starts with, in ANSI order.
constexpr COLORREF kXtermBase[16] = {
    RGB(0, 0, 0),       RGB(205, 0, 0),   RGB(0, 205, 0),   RGB(205, 205, 0),
    RGB(0, 0, 238),     RGB(205, 0, 205), RGB(0, 205, 205), RGB(229, 229, 229),
    RGB(127, 127, 127), RGB(255, 0, 0),   RGB(0, 255, 0),   RGB(255, 255, 0),
    RGB(92, 92, 255),   RGB(255, 0, 255), RGB(0, 255, 255), RGB(255, 255, 255),
};
constexpr int kCubeLevels[6] = {0, 95, 135, 175, 215, 255};
constexpr int kSgrSetForeground = 38;
constexpr int kSgrSetBackground = 48;
constexpr int kSubIndexed = 5;
constexpr int kSubRgb = 2;

EmulatorState* Es(TerminalContext* ctx) {
    return ctx->emulator;
}
int P(TerminalContext* ctx, int i) {
    return ctx->emulator->params[i];
}

COLORREF XtermRgb(int n) {
    if (n < 16) return kXtermBase[n];
    if (n < 232) {
        int c = n - 16;
        return RGB(kCubeLevels[c / 36], kCubeLevels[(c / 6) % 6], kCubeLevels[c % 6]);
    }
    int grey = 8 + 10 * (n - 232);
    return RGB(grey, grey, grey);
}

long Distance(COLORREF a, int r, int g, int b) {
    long dr = GetRValue(a) - r, dg = GetGValue(a) - g, db = GetBValue(a) - b;
    return dr * dr + dg * dg + db * db;
}

// A colour as the SGR values that show it: 30-37 (40-47) and, for a bright
// foreground, bold on top.
CellAttr ShowColor(TerminalContext* ctx, CellAttr a, int ansi, bool background) {
    a = ApplySgrValue(ctx, a, (background ? 40 : 30) + (ansi & 7));
    return (!background && ansi >= 8) ? a | ATTR_BOLD : a;
}

// 38 or 48 and what follows: returns the parameters used.
int ExtendedColor(TerminalContext* ctx, int i, int last) {
    EmulatorState* es = Es(ctx);
    bool background = P(ctx, i) == kSgrSetBackground;
    if (i + 1 > last) return 1;
    int kind = P(ctx, i + 1);
    if (kind == kSubIndexed) {
        if (i + 2 > last) return 2;
        int n = P(ctx, i + 2);
        if (n >= 0 && n <= 255)
            es->attr = ShowColor(ctx, es->attr, NearestXtermColor(ctx, n, !background), background);
        return 3;
    }
    if (kind == kSubRgb) {
        if (i + 4 > last) return last - i + 1;
        int r = P(ctx, i + 2), g = P(ctx, i + 3), b = P(ctx, i + 4);
        auto inRange = [](int v) { return v >= 0 && v <= 255; };
        if (inRange(r) && inRange(g) && inRange(b))
            es->attr =
                ShowColor(ctx, es->attr, NearestRgbColor(ctx, r, g, b, !background), background);
        return 5;
    }
    return 2;
}

} // namespace

void XtermCursorColumn(TerminalContext* ctx) {
    EmulatorState* es = Es(ctx);
    if (!XtermSequences(es) || es->captureBusy) return;
    MoveCursor(ctx, es->curRow, CountParam(P(ctx, 0)) - 1);
}

void XtermCursorRow(TerminalContext* ctx) {
    EmulatorState* es = Es(ctx);
    if (!XtermSequences(es) || es->captureBusy) return;
    int row = CountParam(P(ctx, 0)) - 1;
    if (es->originMode) row = std::min(SatAdd(row, es->marginTop), es->marginBottom - 1);
    MoveCursor(ctx, row, es->curCol);
}

void XtermRepeat(TerminalContext* ctx) {
    EmulatorState* es = Es(ctx);
    if (!XtermSequences(es) || es->captureBusy) return;
    // The cell just written is left of the cursor, or under it while a
    // wrap is pending; it holds the byte after the character sets.
    int col = std::min({es->curCol, es->activeCols, kRowStride}) - 1;
    if (col < 0) return;
    unsigned char ch = ctx->chars[CellIndex(ScreenRowOf(ctx, es->curRow), col)];
    if (ch == 0) return;
    // More than a screenful rewrites cells already written.
    int n = std::min(CountParam(P(ctx, 0)), std::max(es->activeCols, 1) * std::max(es->maxRows, 1));
    for (int k = 0; k < n; ++k)
        WriteChar(ctx, ch);
}

CellAttr BackColorErase(const EmulatorState* es, CellAttr fill) {
    if (!XtermSequences(es)) return fill;
    CellAttr bg = es->attr & ATTR_BG_MASK;
    // Only a colour the host chose: the reverse and concealed slots are
    // renditions, which xterm does not erase with.
    if ((bg >> 4) > 7) return fill;
    return (fill & ~ATTR_BG_MASK) | bg;
}

int ApplyXtermSgr(TerminalContext* ctx, int i, int last) {
    EmulatorState* es = Es(ctx);
    if (!XtermSequences(es)) return 0;
    int v = P(ctx, i);
    if (v >= 90 && v <= 97) { // bright foreground, aixterm: the colour drawn bright
        es->attr = ShowColor(ctx, es->attr, v - 90 + 8, false);
        return 1;
    }
    if (v >= 100 && v <= 107) { // bright background, aixterm: cells hold none
        es->attr = ShowColor(ctx, es->attr, v - 100, true);
        return 1;
    }
    // 38 and 48, ITU-T T.416 8.1.4 in xterm's form: ';' between the parts, no colour space.
    if (v == kSgrSetForeground || v == kSgrSetBackground) return ExtendedColor(ctx, i, last);
    return 0;
}

int NearestXtermColor(const TerminalContext* ctx, int n, bool brightAllowed) {
    n = std::clamp(n, 0, 255);
    if (n < 8) return n;
    if (n < 16) return brightAllowed ? n : n - 8;
    COLORREF c = XtermRgb(n);
    return NearestRgbColor(ctx, GetRValue(c), GetGValue(c), GetBValue(c), brightAllowed);
}

int NearestRgbColor(const TerminalContext* ctx, int r, int g, int b, bool brightAllowed) {
    int best = 0;
    long bestDistance = -1;
    for (int ansi = 0; ansi < (brightAllowed ? 16 : 8); ++ansi) {
        int entry = ansi < 8 ? kAnsiToPc[ansi] : PALETTE_ANSI_BRIGHT_FIRST + kAnsiToPc[ansi - 8];
        long d = Distance(ctx->palette[entry], r, g, b);
        if (bestDistance < 0 || d < bestDistance) {
            best = ansi;
            bestDistance = d;
        }
    }
    return best;
}

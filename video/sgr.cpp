#include "video/ansi.h"
#include "video/engine.h"
#include "video/notify.h"
#include "video/variants.h"

#include "platform/window.h"

namespace {

constexpr UINT kBlinkTimer = 4;
constexpr UINT kBlinkMs = 800;
// SGR 30-37 and 40-47 in PC colour order.
constexpr int kAnsiToPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};
constexpr CellAttr kLowColors = 0xFF;
// The colour SGR 1 takes after a reset: white in PC order.
constexpr int kResetForeground = 7;

CellAttr ScoNormal(const EmulatorState* es) {
    return CellAttr(es->scoNormalColors);
}

CellAttr SgrNormal(const EmulatorState* es, CellAttr a) {
    // Bits 0-10, 12 and 13 go; selection, protection, graphics and the SCO
    // colours stay.
    return (a & ~CellAttr(0x37FF)) | ScoNormal(es);
}

// With the swap option the cell keeps its own colours and is drawn with
// them exchanged; SCO-ANSI has reverse colours of its own.
bool SwapsColors(const EmulatorState* es) {
    return es->reverseSwapsColors && es->emulation != EMU_SCO_ANSI;
}

CellAttr SlotReverse(const EmulatorState* es, CellAttr a) {
    if (!(a & ATTR_BOLD))
        a = (a & ~(kLowColors | 0x00FF0000u)) | 0x98u | ATTR_REVERSE;
    else
        a = (a & ~ATTR_BG_MASK) | 0x90u;
    return a | CellAttr(es->scoReverseColors);
}

CellAttr SgrReverse(const EmulatorState* es, CellAttr a) {
    return SwapsColors(es) ? a | ATTR_REVERSE : SlotReverse(es, a);
}

// SCO-ANSI keeps the reverse colours as the colours exchanged.
CellAttr ScoReverseFollows(const EmulatorState* es, CellAttr a) {
    if (es->emulation != EMU_SCO_ANSI || !(a & ATTR_REVERSE)) return a;
    CellAttr fg = a & 0x0F, bg = (a >> 4) & 0x0F;
    return (a & ~0x00FF0000u) | (bg << 16) | (fg << 20);
}

// What each value does, for the sequence page; kept beside the switch
// below, which it describes case by case.
constexpr SgrValue kSgrValues[] = {
    {"0, 22, none", "normal rendition; the colour a later bold takes returns to the default"},
    {"1", "bold, in the colour chosen last (30-37) or the bold colour with BOLDOVERRIDE"},
    {"4", "underline, in the underline colour unless bold (SCO-ANSI: keeps the colours)"},
    {"5", "blink"},
    {"7", "reverse video (with the swap option: the cell's colours exchanged)"},
    {"8", "concealed"},
    {"10", "graphics off (primary font)"},
    {"12", "PC graphics on"},
    {"24, 25, 27", "underline, blink, reverse off: the normal colours"},
    {"30-37", "foreground colour"},
    {"38;5;n, 38;2;r;g;b",
     "foreground: the nearest of the 16 colours shown, bright ones as bold (xterm option only)"},
    {"39", "default foreground: the normal text colour"},
    {"40-47", "background colour"},
    {"48;5;n, 48;2;r;g;b", "background: the nearest of the 8 colours (xterm option only)"},
    {"49", "default background: the screen background"},
    {"80, 132", "font for 80 or 132 columns (930)"},
    {"90-97", "bright foreground: the colour with bold on, drawn bright (xterm option only)"},
    {"100-107",
     "bright background: the colour itself, cells hold no bright background (xterm option "
     "only)"},
};

} // namespace

std::span<const SgrValue> SgrValues() {
    return kSgrValues;
}

CellAttr ReverseVideoSlots(TerminalContext* ctx, CellAttr a) {
    return SlotReverse(ctx->emulator, a);
}

CellAttr GraphicsOn(TerminalContext* ctx) {
    EmulatorState* es = ctx->emulator;
    CellAttr bits = ATTR_GRAPHICS;
    if (es->emulation == EMU_SCO_ANSI) bits |= CellAttr(es->scoGraphicsColors);
    es->normalAttr |= bits;
    return es->attr | bits;
}

CellAttr GraphicsOff(TerminalContext* ctx) {
    EmulatorState* es = ctx->emulator;
    es->normalAttr &= 0x00FF7FFFu;
    return es->attr & 0x00FF7FFFu;
}

namespace {

bool EightColorValue(int v) {
    return (v >= 30 && v <= 37) || (v >= 40 && v <= 47);
}

// 30-37 and 40-47, by far the most common values.
inline CellAttr EightColor(TerminalContext* ctx, CellAttr a, int v) {
    EmulatorState* es = ctx->emulator;
    if (v <= 37) {
        es->foreground = kAnsiToPc[v - 30];
        a = ScoReverseFollows(es, (a & ~ATTR_FG_MASK) | CellAttr(es->foreground));
        // Only VORIZU gives 34 and 37 colours of its own: that test first,
        // as it does not change from value to value.
        bool variant = es->emulationBase == EMU_VORIZU && (v == 34 || v == 37);
        return variant ? VariantSgrColor(ctx, a, v) : a;
    }
    return ScoReverseFollows(es, (a & ~ATTR_BG_MASK) | (CellAttr(kAnsiToPc[v - 40]) << 4));
}

} // namespace

void ApplySgrValues(TerminalContext* ctx, const int* values, int count) {
    EmulatorState* es = ctx->emulator;
    CellAttr a = es->attr; // the eight colours neither read nor set es->attr
    for (int i = 0; i < count; ++i) {
        if (EightColorValue(values[i])) {
            a = EightColor(ctx, a, values[i]);
            continue;
        }
        es->attr = a; // 10 and 12 go through it
        a = ApplySgrValue(ctx, a, values[i]);
    }
    es->attr = a;
}

CellAttr ApplySgrValue(TerminalContext* ctx, CellAttr a, int v) {
    EmulatorState* es = ctx->emulator;
    // The eight colours first: no case below lies in 30-37 or 40-47.
    if (EightColorValue(v)) return EightColor(ctx, a, v);
    bool sco = es->emulation == EMU_SCO_ANSI;
    // SGR 0 (and 22, the same here) also forgets the colour chosen last, so
    // that a later bold is bold in the default colour.
    if (v <= 0 || v == 22) {
        es->foreground = kResetForeground;
        return SgrNormal(es, a);
    }
    switch (v) {
    case 1: { // bold, ECMA-48 8.3.117
        int fg = (es->boldOverride && !sco) ? 10 : es->foreground;
        return (a & ~ATTR_FG_MASK) | CellAttr(fg & 0x0F) | ATTR_BOLD;
    }
    case 4: // underline
        if ((a & ATTR_BOLD) || sco) return a | ATTR_UNDERLINE;
        return (a & ~ATTR_FG_MASK) | 11u | ATTR_UNDERLINE;
    case 5: // blink
        SetTimer(ctx->window, kBlinkTimer, kBlinkMs);
        return a | ATTR_BLINK;
    case 7: // reverse video
        return SgrReverse(es, a);
    case 8: // concealed
        return (a & ~kLowColors) | 0xDDu;
    case 10: { // primary font: graphics off
        es->attr = a;
        return GraphicsOff(ctx) & ~ATTR_PCGRAPH;
    }
    case 12: { // second alternative font: PC graphics on
        es->attr = a;
        return GraphicsOn(ctx) | ATTR_PCGRAPH;
    }
    case 24: // not underlined
        return (a & ~(ATTR_UNDERLINE | kLowColors)) | ScoNormal(es);
    case 25: // steady
        KillTimer(ctx->window, kBlinkTimer);
        return (a & ~(ATTR_BLINK | kLowColors)) | ScoNormal(es);
    case 27: // positive image
        if (SwapsColors(es)) return a & ~ATTR_REVERSE;
        return (a & ~(ATTR_REVERSE | kLowColors)) | ScoNormal(es);
    case 39: // default foreground: the normal text colour (bold: as SGR 1 picks it)
        es->foreground = kResetForeground;
        if (a & ATTR_BOLD)
            a = (a & ~ATTR_FG_MASK) | CellAttr(((es->boldOverride && !sco) ? 10 : es->foreground));
        else
            a = (a & ~ATTR_FG_MASK) | (ScoNormal(es) & ATTR_FG_MASK);
        return ScoReverseFollows(es, a);
    case 49: // default background: the screen background
        a = (a & ~ATTR_BG_MASK) | (ScoNormal(es) & ATTR_BG_MASK);
        return ScoReverseFollows(es, a);
    case 80: // font columns, our own
    case 132:
        SendNotify(es, NOTIFY_FONT_COLUMNS, v);
        return a;
    default:
        break;
    }
    return a;
}

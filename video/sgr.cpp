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

CellAttr ScoNormal(const EmulatorState* es) {
    return CellAttr(es->scoNormalColors);
}

CellAttr SgrNormal(const EmulatorState* es, CellAttr a) {
    // Bits 0-10, 12 and 13 go; selection, protection, graphics and the SCO
    // colours stay.
    return (a & ~CellAttr(0x37FF)) | ScoNormal(es);
}

CellAttr SgrReverse(const EmulatorState* es, CellAttr a) {
    if (!(a & ATTR_BOLD))
        a = (a & ~(kLowColors | 0x00FF0000u)) | 0x98u | ATTR_REVERSE;
    else
        a = (a & ~ATTR_BG_MASK) | 0x90u;
    return a | CellAttr(es->scoReverseColors);
}

// SCO-ANSI keeps the reverse colours as the colours exchanged.
CellAttr ScoReverseFollows(const EmulatorState* es, CellAttr a) {
    if (es->emulation != EMU_SCO_ANSI || !(a & ATTR_REVERSE)) return a;
    CellAttr fg = a & 0x0F, bg = (a >> 4) & 0x0F;
    return (a & ~0x00FF0000u) | (bg << 16) | (fg << 20);
}

} // namespace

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

CellAttr ApplySgrValue(TerminalContext* ctx, CellAttr a, int v) {
    EmulatorState* es = ctx->emulator;
    bool sco = es->emulation == EMU_SCO_ANSI;
    if (v <= 0 || v == 22) return SgrNormal(es, a);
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
        return (a & ~(ATTR_REVERSE | kLowColors)) | ScoNormal(es);
    case 80: // font columns, our own
    case 132:
        SendNotify(es, NOTIFY_FONT_COLUMNS, v);
        return a;
    default:
        break;
    }
    if (v >= 30 && v <= 37) {
        es->foreground = kAnsiToPc[v - 30];
        a = (a & ~ATTR_FG_MASK) | CellAttr(es->foreground);
    } else if (v >= 40 && v <= 47) {
        a = (a & ~ATTR_BG_MASK) | (CellAttr(kAnsiToPc[v - 40]) << 4);
    } else {
        return a;
    }
    a = ScoReverseFollows(es, a);
    if (v == 34 || v == 37) a = VariantSgrColor(ctx, a, v);
    return a;
}

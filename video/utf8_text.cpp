#include "video/utf8_text.h"

#include "video/engine.h"
#include "video/screen.h"
#include "video/unicode_cells.h"
#include "video/utf8_decode.h"

namespace {

// A letter and a combining mark as one Latin-1 letter, for hosts that send
// names decomposed (NFD).
char32_t Composed(char32_t base, char32_t mark) {
    struct Mark {
        char32_t mark;
        const char* bases;
        const char* composed; // Latin-1, one byte per base
    };
    static constexpr Mark kMarks[] = {
        {0x0300, "AEIOUaeiou", "\xC0\xC8\xCC\xD2\xD9\xE0\xE8\xEC\xF2\xF9"},
        {0x0301, "AEIOUYaeiouy", "\xC1\xC9\xCD\xD3\xDA\xDD\xE1\xE9\xED\xF3\xFA\xFD"},
        {0x0302, "AEIOUaeiou", "\xC2\xCA\xCE\xD4\xDB\xE2\xEA\xEE\xF4\xFB"},
        {0x0303, "ANOano", "\xC3\xD1\xD5\xE3\xF1\xF5"},
        {0x0308, "AEIOUaeiouy", "\xC4\xCB\xCF\xD6\xDC\xE4\xEB\xEF\xF6\xFC\xFF"},
        {0x030A, "Aa", "\xC5\xE5"},
        {0x0327, "Cc", "\xC7\xE7"},
    };
    for (const Mark& m : kMarks) {
        if (m.mark != mark) continue;
        for (int i = 0; m.bases[i]; ++i)
            if (char32_t(m.bases[i]) == base) return static_cast<unsigned char>(m.composed[i]);
    }
    return 0;
}

// A zero-width character joins the cell before the cursor when the two
// make a letter the font has; otherwise it takes no cell, as on the host.
void JoinPrevious(TerminalContext* ctx, char32_t mark) {
    EmulatorState* es = ctx->emulator;
    if (es->curCol <= 0) return;
    int col = std::min(es->curCol - 1, kRowStride - 1);
    int i = CellIndex(ScreenRowOf(ctx, es->curRow), col);
    if (ctx->attrs[i] & ATTR_GRAPHICS) return;
    char32_t c = Composed(ctx->chars[i], mark);
    if (!c) return;
    CellGlyph g = GlyphForChar(ctx, c);
    if (!g.lineDrawing) ctx->chars[i] = g.ch;
}

void WriteGlyph(TerminalContext* ctx, CellGlyph g) {
    EmulatorState* es = ctx->emulator;
    CellAttr saved = es->attr;
    es->attr = g.lineDrawing ? (saved | ATTR_GRAPHICS) & ~CellAttr(ATTR_PCGRAPH)
                             : saved & ~CellAttr(ATTR_GRAPHICS | ATTR_PCGRAPH);
    WriteChar(ctx, g.ch);
    es->attr = saved;
}

void WriteDecoded(TerminalContext* ctx, char32_t c) {
    ZmodemDetect(ctx->emulator, 0xFF); // no ZMODEM header holds one
    int cells = CharCells(c);
    if (cells == 0) {
        JoinPrevious(ctx, c);
        return;
    }
    if (cells == 2) {
        // Two cells as on the host, so the columns after it stay where its
        // programs put them.
        WriteGlyph(ctx, StandInGlyph());
        WriteGlyph(ctx, CellGlyph{' ', false});
        return;
    }
    WriteGlyph(ctx, GlyphForChar(ctx, c));
}

} // namespace

bool Utf8TakesByte(const EmulatorState* es, unsigned char b) {
    if (Utf8Pending(&es->utf8Decoder)) return true;
    if (b < 0x80) return false;
    return !(es->c1Controls && b < 0xA0);
}

unsigned char* Utf8WriteText(TerminalContext* ctx, unsigned char* p, unsigned char* end) {
    Utf8Decoder* d = &ctx->emulator->utf8Decoder;
    while (p < end) {
        char32_t c = 0;
        switch (Utf8Feed(d, *p, &c)) {
        case UTF8_MORE:
            ++p;
            continue;
        case UTF8_RETRY:
            WriteDecoded(ctx, c);
            return p;
        default:
            WriteDecoded(ctx, c);
            return p + 1;
        }
    }
    return p;
}

void Utf8BeforeControl(TerminalContext* ctx) {
    if (Utf8CutShort(&ctx->emulator->utf8Decoder)) WriteDecoded(ctx, kReplacementChar);
}

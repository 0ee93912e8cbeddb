/*
 * Turns screen cells into text, one cell at a time. The emulator's utf8Mode picks the path: when
 * it is set, AppendCellText encodes the code point the cell shows, otherwise it appends the single
 * byte that CellTextChar works out. CellsText repeats this over a run of cells, and TextLineEnd
 * follows the same flag, so text and line ends agree.
 */
#include "app/shell/cell_text.h"

#include "app/session/session.h"
#include "video/unicode_cells.h"
#include "video/utf8_decode.h"

namespace {

struct LineDrawing {
    unsigned char cell, pc, plain;
};

// DEC special graphics letters, and the PC box codes the screen may hold.
constexpr LineDrawing kLineDrawing[] = {
    {'j', 217, '+'}, {'k', 191, '+'}, {'l', 218, '+'}, {'m', 192, '+'}, {'n', 197, ':'},
    {'o', 196, '-'}, {'p', 196, '-'}, {'q', 196, '-'}, {'r', 196, '-'}, {'s', 196, '-'},
    {'t', 195, '|'}, {'u', 180, '|'}, {'v', 193, '|'}, {'w', 194, '|'}, {'x', 179, '|'},
    {'y', 243, 'y'}, {'z', 242, 'z'}, {179, 179, '|'}, {196, 196, '-'}, {191, 191, '+'},
    {192, 192, '+'}, {217, 217, '+'}, {218, 218, '+'},
};

// The table lists the PC codes beside the letters, so 'q' and 196 both give 196 for setting 1 and
// '-' for setting 2. Other settings and unlisted characters pass through.
unsigned char lineDrawingChar(unsigned char ch, int graphicsSave) {
    if (graphicsSave != 1 && graphicsSave != 2) return ch;
    for (const LineDrawing& d : kLineDrawing)
        if (d.cell == ch) return graphicsSave == 1 ? d.pc : d.plain;
    return ch;
}

} // namespace

unsigned char CellTextChar(const TerminalContext* ctx, unsigned char ch, CellAttr attr) {
    const EmulatorState* es = ctx->emulator;
    if (es && es->mapAllowed && es->mapLoaded) ch = es->videoMap[ch];
    // Tested after the map, so a byte the map turns into 0 becomes a blank too.
    if (ch == 0) return ' ';
    if (!(attr & ATTR_GRAPHICS)) return ch;
    // A PC box code is stored with bit 7 stripped.
    if (attr & ATTR_PCGRAPH) ch = static_cast<unsigned char>(ch | 0x80);
    // With ATTR_PCGRAPH a stored 68 is 196 again by now and finds its row. Without a session the
    // setting is 0 and the character stays.
    return lineDrawingChar(ch, ctx->session ? ctx->session->graphicsSave : 0);
}

std::string CellsText(const TerminalContext* ctx, const unsigned char* chars, const CellAttr* attrs,
                      int count) {
    std::string out;
    // A negative count would become a huge size_t; clamped, it gives an empty text.
    out.reserve(size_t(count > 0 ? count : 0));
    for (int i = 0; i < count; ++i)
        AppendCellText(ctx, out, chars[i], attrs[i]);
    return out;
}

void AppendCellText(const TerminalContext* ctx, std::string& out, unsigned char ch, CellAttr attr) {
    if (!ctx->emulator || !ctx->emulator->utf8Mode) {
        out += char(CellTextChar(ctx, ch, attr));
        return;
    }
    char bytes[4];
    out.append(bytes, size_t(Utf8Encode(CellCodePoint(ctx, ch, attr), bytes)));
}

const char* TextLineEnd(const TerminalContext* ctx) {
    return ctx->emulator && ctx->emulator->utf8Mode ? "\n" : "\r\n";
}

std::string TrimmedRight(std::string text) {
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}

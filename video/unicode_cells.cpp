#include "video/unicode_cells.h"

#include "platform/codepage.h"
#include "platform/dc.h"

#include <algorithm>
#include <iterator>

// Keep in step with EXTRA_SHAPES in fonts/make_fonts.py, which draws them.
const char32_t kExtraShapes[kExtraShapeCount] = {
    0x2501, 0x2503, 0x250F, 0x2513, 0x2517, 0x251B,                         // heavy lines
    0x2550, 0x2551, 0x2554, 0x2557, 0x255A, 0x255D, 0x2560, 0x2563, 0x2566, // double lines
    0x2569, 0x256C,                                                         //
    0x2588, 0x2580, 0x2584, 0x258C, 0x2590, 0x2591, 0x2593,                 // blocks, shades
    0x2190, 0x2191, 0x2192, 0x2193,                                         // arrows
    0xFFFD, 0x2571, 0x2572, 0x2573,                                         // stand-in, diagonals
};

// Keep in step with WINDOWS_ONLY in fonts/make_fonts.py.
const char32_t kWindowsOnly[kWindowsOnlyCount] = {
    0x20AC, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030,
    0x0160, 0x2039, 0x0152, 0x017D, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x017E, 0x0178,
};

namespace {

// Arms of a box-drawing shape.
enum : unsigned { L = 1, R = 2, U = 4, D = 8 };
enum Style { Light, Heavy, Double };

constexpr unsigned char kExtraBase = kExtraShapeFirst;

unsigned char ExtraSlot(char32_t c) {
    for (int i = 0; i < kExtraShapeCount; ++i)
        if (kExtraShapes[i] == c) return static_cast<unsigned char>(kExtraBase + i);
    return 0;
}

// The DEC special-graphics letter of a light shape with these arms; a
// single arm stands for the whole line through the cell.
unsigned char LightLetter(unsigned arms) {
    switch (arms) {
    case L | R:
    case L:
    case R:
        return 'q';
    case U | D:
    case U:
    case D:
        return 'x';
    case R | D:
        return 'l';
    case L | D:
        return 'k';
    case U | R:
        return 'm';
    case U | L:
        return 'j';
    case U | D | R:
        return 't';
    case U | D | L:
        return 'u';
    case L | R | D:
        return 'w';
    case L | R | U:
        return 'v';
    default:
        return 'n';
    }
}

char32_t HeavyOf(unsigned arms) {
    switch (arms) {
    case L | R:
    case L:
    case R:
        return 0x2501;
    case U | D:
    case U:
    case D:
        return 0x2503;
    case R | D:
        return 0x250F;
    case L | D:
        return 0x2513;
    case U | R:
        return 0x2517;
    case U | L:
        return 0x251B;
    default:
        return 0; // heavy tees and crosses are drawn light
    }
}

char32_t DoubleOf(unsigned arms) {
    switch (arms) {
    case L | R:
        return 0x2550;
    case U | D:
        return 0x2551;
    case R | D:
        return 0x2554;
    case L | D:
        return 0x2557;
    case U | R:
        return 0x255A;
    case U | L:
        return 0x255D;
    case U | D | R:
        return 0x2560;
    case U | D | L:
        return 0x2563;
    case L | R | D:
        return 0x2566;
    case L | R | U:
        return 0x2569;
    default:
        return 0x256C;
    }
}

// The arms and weight of a box-drawing character U+2500-U+257F. Mixed
// weights take the heavier one only where the whole shape is heavy; mixed
// single and double lines are drawn double.
bool BoxShape(char32_t c, unsigned* arms, Style* style) {
    static constexpr unsigned kCornersAndTees[] = {R | D,     L | D,     U | R,     U | L,
                                                   U | D | R, U | D | L, L | R | D, L | R | U};
    static constexpr char32_t kPureHeavy[] = {0x250F, 0x2513, 0x2517, 0x251B, 0x2523,
                                              0x252B, 0x2533, 0x253B, 0x254B};
    *style = Light;
    if (c <= 0x250B || (c >= 0x254C && c <= 0x254F)) { // lines and dashed lines
        unsigned k = c <= 0x250B ? c - 0x2500 : c - 0x254C;
        *arms = (k & 2) ? U | D : L | R;
        if (k & 1) *style = Heavy;
        return true;
    }
    if (c <= 0x254B) {
        unsigned k = c - 0x250C;
        *arms = k < 16   ? kCornersAndTees[k / 4]
                : k < 32 ? kCornersAndTees[4 + (k - 16) / 8]
                : k < 48 ? kCornersAndTees[6 + (k - 32) / 8]
                         : L | R | U | D;
        if (std::find(std::begin(kPureHeavy), std::end(kPureHeavy), c) != std::end(kPureHeavy))
            *style = Heavy;
        return true;
    }
    if (c <= 0x256C) { // double and mixed single/double
        *style = Double;
        if (c == 0x2550)
            *arms = L | R;
        else if (c == 0x2551)
            *arms = U | D;
        else if (c <= 0x2563)
            *arms = kCornersAndTees[(c - 0x2552) / 3];
        else if (c <= 0x2569)
            *arms = kCornersAndTees[6 + (c - 0x2564) / 3];
        else
            *arms = L | R | U | D;
        return true;
    }
    if (c <= 0x2570) { // arcs: corners
        static constexpr unsigned kArcs[] = {R | D, L | D, U | L, U | R};
        *arms = kArcs[c - 0x256D];
        return true;
    }
    if (c <= 0x2573) return false; // diagonals have shapes of their own
    // Half lines, light, heavy and mixed.
    static constexpr unsigned kHalves[] = {L, U, R, D, L, U, R, D, L | R, U | D, L | R, U | D};
    *arms = kHalves[c - 0x2574];
    if (c >= 0x2578 && c <= 0x257B) *style = Heavy;
    return true;
}

CellGlyph Shape(char32_t c) {
    unsigned char slot = ExtraSlot(c);
    return slot ? CellGlyph{slot, true} : StandInGlyph();
}

CellGlyph BoxGlyph(char32_t c) {
    unsigned arms = 0;
    Style style = Light;
    if (!BoxShape(c, &arms, &style)) return Shape(c);
    if (style == Double) return Shape(DoubleOf(arms));
    if (style == Heavy && HeavyOf(arms)) return Shape(HeavyOf(arms));
    return CellGlyph{LightLetter(arms), true};
}

// Block elements U+2580-U+259F, to the nearest shape the face has.
CellGlyph BlockGlyph(char32_t c) {
    static constexpr char32_t kNearest[32] = {
        0x2580, 0,      0x2584, 0x2584, 0x2584, 0x2588, 0x2588, 0x2588, // 2580-2587
        0x2588, 0x2588, 0x2588, 0x2588, 0x258C, 0x258C, 0x258C, 0x258C, // 2588-258F
        0x2590, 0x2591, 0,      0x2593, 0,      0x2590, 0x2584, 0x2584, // 2590-2597
        0x2580, 0x2588, 0,      0x2588, 0x2588, 0x2580, 0,      0x2588, // 2598-259F
    };
    switch (c) {
    case 0x2581: // lower one eighth: the lowest scan line
        return {'s', true};
    case 0x2592:
    case 0x259A:
    case 0x259E:
        return {'a', true}; // the checkerboard
    case 0x2594:            // upper one eighth
        return {'o', true};
    default:
        return Shape(kNearest[c - 0x2580]);
    }
}

// Characters of the DEC special-graphics set that Windows-1252 lacks.
struct DecChar {
    char32_t c;
    unsigned char letter;
};
constexpr DecChar kDecChars[] = {
    {0x25C6, '`'}, {0x2409, 'b'}, {0x240C, 'c'}, {0x240D, 'd'}, {0x240A, 'e'},
    {0x2424, 'h'}, {0x240B, 'i'}, {0x23BA, 'o'}, {0x23BB, 'p'}, {0x23BC, 'r'},
    {0x23BD, 's'}, {0x2264, 'y'}, {0x2265, 'z'}, {0x03C0, '{'}, {0x2260, '|'},
};

// The same letters the other way, for copying.
constexpr char32_t kDecLetters[32] = {
    0x00A0, 0x25C6, 0x2592, 0x2409, 0x240C, 0x240D, 0x240A, 0x00B0, // _ ` a b c d e f
    0x00B1, 0x2424, 0x240B, 0x2518, 0x2510, 0x250C, 0x2514, 0x253C, // g h i j k l m n
    0x23BA, 0x23BB, 0x2500, 0x23BC, 0x23BD, 0x251C, 0x2524, 0x2534, // o p q r s t u v
    0x252C, 0x2502, 0x2264, 0x2265, 0x03C0, 0x2260, 0x00A3, 0x00B7, // w x y z { | } ~
};

// Which code page the terminal font shows: the PC face of the mapped line
// drawing and the OEM faces show code page 437.
CodePage TextPage(const TerminalContext* ctx) {
    if (ctx->emulator && ctx->emulator->lineDrawMode == 1) return CodePage::Cp437;
    CodePage page = FaceCodePage(ctx->logFont);
    return page == CodePage::Identity ? CodePage::Cp1252 : page;
}

// The byte that shows c in a text page (Windows-1252 or 437), 0 when none
// from 0x20 does: a table per page, made on first use.
std::uint8_t TextByte(char32_t c, CodePage page) {
    using Table = std::uint8_t[2][0x10000];
    static Table table;
    static const bool made = [] {
        for (int p = 0; p < 2; ++p)
            for (int b = 0xFF; b >= 0x20; --b) // the lowest byte wins, as UnicodeToByte has it
                if (b != 0x7F)
                    table[p]
                         [ByteToUnicode(std::uint8_t(b), p ? CodePage::Cp437 : CodePage::Cp1252)] =
                             std::uint8_t(b);
        return true;
    }();
    (void)made;
    if (c > 0xFFFF) return 0;
    return table[page == CodePage::Cp437 ? 1 : 0][c];
}

struct Range {
    char32_t first, last;
};

// Zero-width characters: combining marks, joiners and variation selectors.
constexpr Range kZeroWidth[] = {
    {0x0300, 0x036F}, {0x0483, 0x0489}, {0x0591, 0x05BD},   {0x0610, 0x061A}, {0x064B, 0x065F},
    {0x0E31, 0x0E31}, {0x0E34, 0x0E3A}, {0x0E47, 0x0E4E},   {0x1AB0, 0x1AFF}, {0x1DC0, 0x1DFF},
    {0x200B, 0x200F}, {0x202A, 0x202E}, {0x2060, 0x2064},   {0x20D0, 0x20FF}, {0xFE00, 0xFE0F},
    {0xFE20, 0xFE2F}, {0xFEFF, 0xFEFF}, {0xE0100, 0xE01EF},
};

// East Asian wide and full-width characters, and the emoji that terminals
// give two cells.
constexpr Range kWide[] = {
    {0x1100, 0x115F},   {0x231A, 0x231B},   {0x2329, 0x232A},   {0x23E9, 0x23EC},
    {0x23F0, 0x23F0},   {0x23F3, 0x23F3},   {0x25FD, 0x25FE},   {0x2614, 0x2615},
    {0x2648, 0x2653},   {0x267F, 0x267F},   {0x2693, 0x2693},   {0x26A1, 0x26A1},
    {0x26AA, 0x26AB},   {0x26BD, 0x26BE},   {0x26C4, 0x26C5},   {0x26CE, 0x26CE},
    {0x26D4, 0x26D4},   {0x26EA, 0x26EA},   {0x26F2, 0x26F3},   {0x26F5, 0x26F5},
    {0x26FA, 0x26FA},   {0x26FD, 0x26FD},   {0x2705, 0x2705},   {0x270A, 0x270B},
    {0x2728, 0x2728},   {0x274C, 0x274C},   {0x274E, 0x274E},   {0x2753, 0x2755},
    {0x2757, 0x2757},   {0x2795, 0x2797},   {0x27B0, 0x27B0},   {0x27BF, 0x27BF},
    {0x2B1B, 0x2B1C},   {0x2B50, 0x2B50},   {0x2B55, 0x2B55},   {0x2E80, 0x303E},
    {0x3041, 0x33FF},   {0x3400, 0x4DBF},   {0x4E00, 0x9FFF},   {0xA000, 0xA4CF},
    {0xA960, 0xA97F},   {0xAC00, 0xD7A3},   {0xF900, 0xFAFF},   {0xFE10, 0xFE19},
    {0xFE30, 0xFE6F},   {0xFF00, 0xFF60},   {0xFFE0, 0xFFE6},   {0x1F004, 0x1F004},
    {0x1F0CF, 0x1F0CF}, {0x1F18E, 0x1F18E}, {0x1F191, 0x1F19A}, {0x1F200, 0x1F251},
    {0x1F300, 0x1F64F}, {0x1F680, 0x1F6FF}, {0x1F7E0, 0x1F7EB}, {0x1F900, 0x1F9FF},
    {0x1FA70, 0x1FAFF}, {0x20000, 0x2FFFD}, {0x30000, 0x3FFFD},
};

template <size_t N> bool InRanges(const Range (&ranges)[N], char32_t c) {
    const Range* r = std::lower_bound(std::begin(ranges), std::end(ranges), c,
                                      [](const Range& x, char32_t v) { return x.last < v; });
    return r != std::end(ranges) && r->first <= c;
}

} // namespace

int CharCells(char32_t c) {
    if (InRanges(kZeroWidth, c)) return 0;
    return InRanges(kWide, c) ? 2 : 1;
}

CellGlyph StandInGlyph() {
    return {static_cast<unsigned char>(kExtraBase + 28), true}; // U+FFFD
}

CellGlyph GlyphForChar(const TerminalContext* ctx, char32_t c) {
    if (c >= 0x2500 && c <= 0x257F) return BoxGlyph(c);
    if (c >= 0x2580 && c <= 0x259F) return BlockGlyph(c);
    if (c >= 0x20 && c < 0x7F) return {static_cast<unsigned char>(c), false};
    if (c >= 0x80 && c < 0xA0) return StandInGlyph(); // C1 controls never act from text
    if (std::uint8_t b = TextByte(c, TextPage(ctx))) return {b, false};
    // What the font's code page lacks of Latin-1 and Windows-1252, from the
    // line-drawing face (the same design as the zel faces). A PC face that
    // draws line drawing itself has no such face in use.
    bool faceInUse = !ctx->emulator || ctx->emulator->lineDrawMode != 1;
    if (faceInUse && c >= 0xA0 && c <= 0xFF) return {static_cast<unsigned char>(c), true};
    for (int i = 0; faceInUse && i < kWindowsOnlyCount; ++i)
        if (kWindowsOnly[i] == c) return {static_cast<unsigned char>(kWindowsOnlyFirst + i), true};
    for (const DecChar& d : kDecChars)
        if (d.c == c) return {d.letter, true};
    return Shape(c);
}

char32_t CellCodePoint(const TerminalContext* ctx, unsigned char ch, CellAttr attr) {
    if (ch == 0) return ' ';
    const EmulatorState* es = ctx->emulator;
    if (attr & ATTR_GRAPHICS) {
        if (attr & ATTR_PCGRAPH) return ByteToUnicode(ch | 0x80, CodePage::Cp437);
        if (ch >= 0x5F && ch <= 0x7E) return kDecLetters[ch - 0x5F];
        if (ch >= kWindowsOnlyFirst && ch < kWindowsOnlyFirst + kWindowsOnlyCount)
            return kWindowsOnly[ch - kWindowsOnlyFirst];
        if (ch >= kExtraBase && ch < kExtraBase + kExtraShapeCount)
            return kExtraShapes[ch - kExtraBase];
        return ch;
    }
    if (es && es->mapAllowed && es->mapLoaded) ch = es->videoMap[ch];
    return ByteToUnicode(ch, TextPage(ctx));
}

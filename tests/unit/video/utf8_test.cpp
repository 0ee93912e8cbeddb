// The UTF-8 decoder by itself, and UTF-8 text through the engine into the
// cells.
#include "fixture.h"

#include "video/unicode_cells.h"
#include "video/utf8_decode.h"

#include "platform/codepage.h"
#include "platform/dc.h"

#include <string>
#include <utility>

namespace {

// Decodes bytes fed in reads cut at the given offsets; U+FFFD for a
// character left unfinished at the end.
std::u32string Decode(const std::string& bytes) {
    Utf8Decoder d{};
    std::u32string out;
    for (size_t i = 0; i < bytes.size(); ++i) {
        char32_t c = 0;
        switch (Utf8Feed(&d, static_cast<unsigned char>(bytes[i]), &c)) {
        case UTF8_MORE:
            break;
        case UTF8_RETRY:
            out.push_back(c);
            --i;
            break;
        default:
            out.push_back(c);
        }
    }
    if (Utf8CutShort(&d)) out.push_back(kReplacementChar);
    return out;
}

constexpr char32_t F = kReplacementChar;

TEST(Utf8Decode, Table) {
    struct Case {
        const char* what;
        std::string bytes;
        std::u32string chars;
    } cases[] = {
        {"ASCII", "a~", U"a~"},
        {"two bytes", "\xC3\xA9", U"\u00E9"},
        {"lowest two-byte", "\xC2\x80", U"\u0080"},
        {"three bytes", "\xE2\x94\x80", U"\u2500"},
        {"highest BMP", "\xEF\xBF\xBF", U"\uFFFF"},
        {"four bytes", "\xF0\x9F\x98\x80", U"\U0001F600"},
        {"highest", "\xF4\x8F\xBF\xBF", U"\U0010FFFF"},
        {"overlong two-byte", "\xC0\xAF", {F, F}},
        {"overlong C1", "\xC1\xBF", {F, F}},
        {"overlong three-byte", "\xE0\x80\xAF", {F, F, F}},
        {"overlong four-byte", "\xF0\x8F\xBF\xBF", {F, F, F, F}},
        {"surrogate", "\xED\xA0\x80", {F, F, F}},
        {"last before surrogates", "\xED\x9F\xBF", U"\uD7FF"},
        {"past U+10FFFF", "\xF4\x90\x80\x80", {F, F, F, F}},
        {"F5 lead", "\xF5\x80", {F, F}},
        {"FF", "\xFF", {F}},
        {"stray continuation",
         "\x80"
         "a",
         {F, U'a'}},
        {"lead then ASCII",
         "\xC3"
         "a",
         {F, U'a'}},
        {"three-byte cut after two",
         "\xE2\x94"
         "a",
         {F, U'a'}},
        {"lead then lead", "\xC3\xC3\xA9", {F, U'\u00E9'}},
        {"four-byte cut", "\xF0\x9F\x98", {F}},
        {"U+FFFD itself", "\xEF\xBF\xBD", {F}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Decode(c.bytes), c.chars) << c.what;
}

// A character split over two reads decodes whole, wherever the split.
TEST(Utf8Decode, SplitAnywhere) {
    const std::string text = "\xC3\xA9\xE2\x94\x80\xF0\x9F\x98\x80";
    for (size_t cut = 0; cut <= text.size(); ++cut) {
        Utf8Decoder d{};
        std::u32string out;
        for (const std::string& part : {text.substr(0, cut), text.substr(cut)})
            for (unsigned char b : part) {
                char32_t c = 0;
                if (Utf8Feed(&d, b, &c) == UTF8_CHAR) out.push_back(c);
            }
        EXPECT_EQ(out, U"\u00E9\u2500\U0001F600") << "cut at " << cut;
    }
}

TEST(Utf8Decode, EncodeIsTheInverse) {
    for (char32_t c : {U'\u0041', U'\u00E9', U'\u07FF', U'\u0800', U'\u2500', U'\uFFFD',
                       U'\U00010000', U'\U0010FFFF'}) {
        char b[4];
        int n = Utf8Encode(c, b);
        ASSERT_GT(n, 0);
        EXPECT_EQ(Decode(std::string(b, size_t(n))), std::u32string(1, c));
    }
    char b[4];
    EXPECT_EQ(Utf8Encode(0xD800, b), 0);
    EXPECT_EQ(Utf8Encode(0x110000, b), 0);
}

class Utf8Screen : public TerminalTest {
  protected:
    void SetUp() override {
        Open();
        es->utf8Mode = 1;
    }
    char32_t At(int row, int col) const {
        int i = CellIndex(row, col);
        return CellCodePoint(ctx, ctx->chars[i], ctx->attrs[i]);
    }
    using Cell = std::pair<char32_t, bool>; // the character, drawn as a line shape
    // What c shows as, written at the top left.
    Cell Shown(char32_t c) {
        char b[4];
        int n = Utf8Encode(c, b);
        Feed("\x1B[H" + std::string(b, size_t(n)));
        return {At(0, 0), (ctx->attrs[CellIndex(0, 0)] & ATTR_GRAPHICS) != 0};
    }
    std::u32string Text(int row, int from, int count) const {
        std::u32string s;
        for (int c = from; c < from + count; ++c)
            s.push_back(At(row, c));
        return s;
    }
};

// Every character of Latin-1 and Windows-1252 shows as itself, and so do
// box drawing, block elements and arrows, in the line-drawing face.
TEST_F(Utf8Screen, LatinAnd1252CharactersAreThemselves) {
    for (int b = 0xA0; b < 0x100; ++b)
        EXPECT_EQ(Shown(char32_t(b)), Cell(char32_t(b), false)) << std::hex << b;
    for (int b = 0x80; b < 0xA0; ++b) {
        char32_t c = ByteToUnicode(std::uint8_t(b), CodePage::Cp1252);
        if (c == char32_t(b)) continue; // the five positions 1252 leaves undefined
        EXPECT_EQ(Shown(c), Cell(c, false)) << std::hex << unsigned(c);
    }
}

// A code page 437 face: what it has is drawn in it, the rest of Latin-1 and
// Windows-1252 with the line-drawing face.
TEST_F(Utf8Screen, LatinAnd1252CharactersWithAPcFace) {
    ctx->logFont.lfCharSet = OEM_CHARSET;
    for (int b = 0x80; b < 0x100; ++b) {
        char32_t c = ByteToUnicode(std::uint8_t(b), CodePage::Cp1252);
        if (c == char32_t(b) && b < 0xA0) continue;
        bool inFace = UnicodeToByte(char16_t(c), CodePage::Cp437, 0) >= 0x20;
        EXPECT_EQ(Shown(c), Cell(c, !inFace)) << std::hex << unsigned(c);
    }
}

TEST_F(Utf8Screen, LineShapesAreDrawnWithTheLineDrawingFace) {
    const std::u32string exact = U"─│┌┐└┘├┤┬┴┼━┃┏┓┗┛═║╔╗╚╝╠╣╦╩╬█▀▄▌▐░▒▓←↑→↓◆≤≥π≠";
    for (char32_t c : exact)
        EXPECT_EQ(Shown(c), Cell(c, true)) << std::hex << unsigned(c);
    // The rest of the two blocks take the nearest shape, never the stand-in.
    for (char32_t c = 0x2500; c <= 0x259F; ++c) {
        Cell shown = Shown(c);
        EXPECT_TRUE(shown.second) << std::hex << unsigned(c);
        EXPECT_NE(shown.first, kReplacementChar) << std::hex << unsigned(c);
    }
    EXPECT_EQ(Shown(U'╭'), Cell(U'┌', true));
    EXPECT_EQ(Shown(U'╒'), Cell(U'╔', true));
    EXPECT_EQ(Shown(U'┅'), Cell(U'━', true));
    EXPECT_EQ(Shown(U'┣'), Cell(U'├', true));
    EXPECT_EQ(Shown(U'\u4E2D'), Cell(kReplacementChar, true));
}

TEST_F(Utf8Screen, TextAndLinesShareARow) {
    Feed("\xE2\x94\x9C\xE2\x94\x80\xE2\x94\x80 caf\xC3\xA9 \xE2\x82\xAC");
    EXPECT_EQ(Text(0, 0, 10), U"├── café €");
    EXPECT_TRUE(ctx->attrs[CellIndex(0, 0)] & ATTR_GRAPHICS);
    EXPECT_FALSE(ctx->attrs[CellIndex(0, 7)] & ATTR_GRAPHICS);
    EXPECT_EQ(es->curCol, 10);
}

// A character split across reads lands in one cell.
TEST_F(Utf8Screen, SplitAcrossBlocks) {
    Feed("x\xE2");
    Feed("\x94");
    EXPECT_EQ(es->curCol, 1);
    Feed("\x80y");
    EXPECT_EQ(Text(0, 0, 3), U"x─y");
}

// A control between the pieces cuts the character short: U+FFFD first,
// then the control acts.
TEST_F(Utf8Screen, ControlCutsACharacterShort) {
    Feed("a\xC3");
    Feed("\r\nb");
    EXPECT_EQ(Text(0, 0, 2), U"a\uFFFD");
    EXPECT_EQ(Text(1, 0, 1), U"b");
    Feed("\xE2\x94\x1B[31mc");
    EXPECT_EQ(Text(1, 1, 2), U"\uFFFDc");
    EXPECT_EQ(ctx->attrs[CellIndex(1, 2)] & ATTR_FG_MASK, 4u); // red
}

// U+009B decoded from text is no CSI, even with 8-bit controls on; a lone
// 0x9B still is one then.
TEST_F(Utf8Screen, DecodedC1ControlsDoNotAct) {
    Feed("ab\xC2\x9B"
         "2J");
    EXPECT_EQ(Text(0, 0, 5), U"ab\uFFFD2J");
    es->c1Controls = 1;
    Feed("\xC2\x9B"
         "H");
    EXPECT_EQ(es->curCol, 7);
    Feed("\x9B"
         "H");
    EXPECT_EQ(es->curCol, 0);
    EXPECT_EQ(es->curRow, 0);
    // 0x9B inside a character is a continuation byte: U+00DB.
    Feed("\xC3\x9B");
    EXPECT_EQ(At(0, 0), U'\u00DB');
}

TEST_F(Utf8Screen, WideCharactersTakeTwoCellsCombiningMarksNone) {
    Feed("\xE4\xB8\xAD"
         "|e\xCC\x81|n\xCC\x83|x\xCC\xB6|");
    EXPECT_EQ(Text(0, 0, 9), U"\uFFFD |é|ñ|x|");
    EXPECT_EQ(es->curCol, 9);
}

TEST_F(Utf8Screen, DecGraphicsStillApplyToAscii) {
    Feed("\x1B(0q\xE2\x94\x82"
         "q\x1B(Bq\xC3\xA9");
    EXPECT_EQ(Text(0, 0, 5), U"─│─qé");
    EXPECT_FALSE(ctx->attrs[CellIndex(0, 4)] & ATTR_GRAPHICS);
}

// Abort output drops what follows the character being written, not a
// piece of it.
TEST_F(Utf8Screen, DiscardDropsTheRestAfterTheCurrentCharacter) {
    ctx->discardInput = 1;
    Feed("\xC3\xA9\xE2\x94\x80\xE2\x94\x80");
    EXPECT_EQ(Text(0, 0, 2), U"\u00E9 ");
    EXPECT_EQ(ctx->discardInput, 0);
    Feed("\xE2\x94\x80");
    EXPECT_EQ(Text(0, 0, 2), U"\u00E9\u2500");
}

// Off, the bytes are cells as before.
TEST_F(TerminalTest, WithoutUtf8BytesAreCells) {
    Feed("\xC3\xA9");
    EXPECT_EQ(ctx->chars[CellIndex(0, 0)], 0xC3);
    EXPECT_EQ(ctx->chars[CellIndex(0, 1)], 0xA9);
}

} // namespace

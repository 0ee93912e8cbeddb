#include "screen_fixture.h"

#include "video/render.h"
#include "video/zelvideo.h"

namespace {

constexpr CellAttr Colours(int fg, int bg) {
    return CellAttr(fg) | CellAttr(bg) << 4;
}

class Render : public ScreenFixture {
  protected:
    COLORREF Pal(int i) const { return ctx->palette[i]; }
    // A horizontal line through the middle of the cell, nothing at its
    // top and bottom rows.
    // Every pixel of the row differs from the background (thin strokes are
    // anti-aliased, so the foreground itself may not be reached).
    bool RowCovered(int row, int col, int y, COLORREF bg) const {
        QImage cell = Cell(row, col);
        QRgb b = qRgb(GetRValue(bg), GetGValue(bg), GetBValue(bg)) & 0xffffff;
        for (int x = 0; x < cell.width(); ++x)
            if ((cell.pixel(x, y) & 0xffffff) == b) return false;
        return true;
    }
    void LineAt(int row, int col, COLORREF bg) {

        int h = ctx->charHeight;
        bool line = false;
        for (int y = h / 3; y < 2 * h / 3; ++y)
            line = line || RowCovered(row, col, y, bg);
        EXPECT_TRUE(line) << "no full-width line in the middle of the cell";
        EXPECT_TRUE(CellRowIs(row, col, 0, bg));
        EXPECT_TRUE(CellRowIs(row, col, h - 1, bg));
    }
    bool SameCell(int r1, int c1, int r2, int c2) const { return Cell(r1, c1) == Cell(r2, c2); }
};

TEST_F(Render, ClearedCellPaintsAsBlankInBlankAttr) {
    Put(0, 0, 0, Colours(15, 1)); // cleared, with a blue background
    Refresh();
    int cellPixels = ctx->charWidth * ctx->charHeight;
    EXPECT_EQ(CountInCell(0, 0, Pal(14)), cellPixels);
    EXPECT_EQ(CountInCell(0, 0, Pal(1)), 0);
}

TEST_F(Render, BoldColourRules) {
    Put(0, 0, 'M', ATTR_BOLD | Colours(3, 0));
    Refresh();
    EXPECT_GT(CountInCell(0, 0, Pal(19)), 0);
    EXPECT_EQ(CountInCell(0, 0, Pal(3)), 0);

    // With boldOverride the bold attribute carries foreground 10.
    es->boldOverride = 1;
    Put(0, 1, 'M', ATTR_BOLD | Colours(10, 0));
    Put(0, 2, 'M', ATTR_BOLD | Colours(3, 0));
    Refresh();
    EXPECT_GT(CountInCell(0, 1, Pal(10)), 0);
    EXPECT_GT(CountInCell(0, 2, Pal(3)), 0) << "boldOverride keeps the colour as it is";
}

TEST_F(Render, DecLineDrawingWithTheLineDrawFont) {
    es->lineDrawMode = 0;
    Put(1, 0, 'q', ATTR_GRAPHICS | Colours(15, 14));
    Put(1, 1, 'q', Colours(15, 14)); // not graphics: the letter
    Refresh();
    LineAt(1, 0, Pal(14));
    EXPECT_FALSE(SameCell(1, 0, 1, 1));
}

TEST_F(Render, DecLineDrawingMappedToPcCodesInAnOemFace) {
    UseNormalFace("DejaVu Sans Mono", OEM_CHARSET);
    es->lineDrawMode = 1;
    Put(1, 0, 'q', ATTR_GRAPHICS | Colours(15, 14));
    Put(1, 1, 0xC4, Colours(15, 14));
    Refresh();
    EXPECT_TRUE(SameCell(1, 0, 1, 1)) << "graphics 'q' shows PC code 0xC4 in the normal face";
    LineAt(1, 1, Pal(14));
}

TEST_F(Render, PcGraphicsMarkerDrawsTheDecLetter) {
    Put(2, 0, 'M', ATTR_GRAPHICS | ATTR_PCGRAPH | Colours(15, 14));
    Put(2, 1, 'q', ATTR_GRAPHICS | Colours(15, 14));
    Refresh();
    EXPECT_TRUE(SameCell(2, 0, 2, 1));
    LineAt(2, 0, Pal(14));
}

TEST_F(Render, PcBoxCodesDrawAsBoxDrawingInOemFaces) {
    UseNormalFace("DejaVu Sans Mono", OEM_CHARSET);
    Put(3, 0, 0xC4, Colours(15, 14));
    Refresh();
    LineAt(3, 0, Pal(14));
}

TEST_F(Render, UnitedKingdomSetShowsThePoundSign) {
    Put(0, 0, 0xA3, Colours(15, 14)); // the pound sign as stored Latin-1
    Put(0, 1, '#', Colours(15, 14));
    Refresh();
    QImage pound = Cell(0, 0), hash = Cell(0, 1);
    ASSERT_NE(pound, hash);
    es->g0Uk = 1;
    es->poundLatin1 = 1;
    Refresh();
    EXPECT_EQ(Cell(0, 1), pound);
}

TEST_F(Render, BlinkingCellAlternates) {
    Put(4, 3, 'X', ATTR_BLINK | ATTR_UNDERLINE | Colours(15, 2));
    Refresh();
    QImage shown = Cell(4, 3);
    int cellPixels = ctx->charWidth * ctx->charHeight;
    ASSERT_LT(CountInCell(4, 3, Pal(2)), cellPixels);
    DoBlinking(ctx.get());
    EXPECT_EQ(CountInCell(4, 3, Pal(2)), cellPixels) << "blank phase shows only the background";
    EXPECT_EQ(es->blinkPhase, 1);
    DoBlinking(ctx.get());
    EXPECT_EQ(Cell(4, 3), shown);
    EXPECT_EQ(es->blinkPhase, 0);
}

TEST_F(Render, HorizontalScrollOffset) {
    Put(5, 131, 'Z', Colours(15, 14));
    Put(5, 79, 'Z', Colours(15, 14));
    Refresh();
    QImage z = Cell(5, 79);
    Put(5, 79, ' ', Colours(15, 14));
    es->hScrollOffset = 52;
    Refresh();
    EXPECT_EQ(Cell(5, 79), z) << "screen column 79 shows buffer column 131";

    // Buffer columns at or past cols paint as blanks in blankAttr.
    ctx->cols = 100;
    Put(5, 120, 'Z', Colours(1, 2));
    Refresh();
    int cellPixels = ctx->charWidth * ctx->charHeight;
    EXPECT_EQ(CountInCell(5, 120 - 52, Pal(14)), cellPixels);
}

TEST_F(Render, ScoReverseAndGraphicsColours) {
    SetEmulatorMode(es.get(), EMU_SCO_ANSI);
    es->scoColorFlags = 2;
    // Reverse: background from bits 20-23, foreground from 16-19, both
    // through the bright rule (9 -> entry 17).
    Put(6, 0, 'M', ATTR_REVERSE | 0x00490000u | Colours(15, 14));
    // Graphics in SCO-ANSI: bits 28-31 background 12 -> entry 20, bits
    // 24-27 foreground 2.
    Put(6, 1, 'a', ATTR_GRAPHICS | 0xC2000000u | Colours(15, 14));
    // Bold reverse with a dark foreground takes the bright entry 16 + f.
    Put(6, 2, 'M', ATTR_REVERSE | ATTR_BOLD | 0x00030000u | Colours(15, 14));
    Refresh();
    EXPECT_GT(CountInCell(6, 0, Pal(4)), 0);
    EXPECT_GT(CountInCell(6, 0, Pal(17)), 0);
    EXPECT_GT(CountInCell(6, 1, Pal(20)), 0);
    EXPECT_GT(CountInCell(6, 1, Pal(2)), 0);
    EXPECT_GT(CountInCell(6, 2, Pal(19)), 0);
    EXPECT_EQ(CountInCell(6, 0, Pal(14)), 0);
}

TEST_F(Render, ScoNormalColoursUseTheBrightRule) {
    SetEmulatorMode(es.get(), EMU_SCO_ANSI);
    es->scoColorFlags = 1;
    Put(7, 0, 'M', Colours(9, 12)); // 9 -> entry 17, 12 -> entry 20
    Refresh();
    EXPECT_GT(CountInCell(7, 0, Pal(17)), 0);
    EXPECT_GT(CountInCell(7, 0, Pal(20)), 0);
}

TEST_F(Render, WriteScreenStoresAndPaintsTheCaretCell) {
    ctx->caretRow = 3;
    ctx->caretCol = 4;
    WriteScreen(ctx.get(), 'W', Colours(15, 1));
    EXPECT_EQ(ctx->chars[CellIndex(3, 4)], 'W');
    EXPECT_GT(CountInCell(3, 4, Pal(1)), 0);
    ctx->caretRow = ctx->caretCol = -1; // hidden after a focus change
    WriteScreen(ctx.get(), 'V', Colours(15, 1));
    EXPECT_EQ(ctx->chars[CellIndex(0, 0)], 0);
}

struct MapCase {
    unsigned char stored;
    CellAttr attr;
    int lineDrawMode, g0Uk, poundLatin1;
    unsigned char shown;
};

TEST(DisplayMapping, Table) {
    const MapCase cases[] = {
        {'#', 0, 0, 1, 0, 0x9C},
        {'#', 0, 0, 1, 1, 0xA3},
        {'q', ATTR_GRAPHICS, 0, 1, 0, 'q'}, // UK: nothing else applies
        {'q', ATTR_GRAPHICS, 0, 0, 0, 'q'},
        {'q', ATTR_GRAPHICS, 1, 0, 0, 0xC4},
        {'s', ATTR_GRAPHICS, 1, 0, 0, 0xC4},
        {'l', ATTR_GRAPHICS, 1, 0, 0, 0xDA},
        {'x', ATTR_GRAPHICS, 1, 0, 0, 0xB3},
        {'A', ATTR_GRAPHICS, 1, 0, 0, 'A'},
        {'M', ATTR_GRAPHICS | ATTR_PCGRAPH, 1, 0, 0, 'q'},
        {'@', ATTR_GRAPHICS | ATTR_PCGRAPH, 0, 0, 0, 'm'},
        {'Z', ATTR_GRAPHICS | ATTR_PCGRAPH, 0, 0, 0, 'l'},
        {'3', ATTR_GRAPHICS | ATTR_PCGRAPH, 0, 0, 0, 'x'},
        {'q', 0, 1, 0, 0, 'q'},
    };
    EmulatorState es{};
    for (const MapCase& c : cases) {
        es.lineDrawMode = c.lineDrawMode;
        es.g0Uk = c.g0Uk;
        es.poundLatin1 = c.poundLatin1;
        EXPECT_EQ(DisplayChar(&es, c.stored, c.attr), c.shown) << "stored " << c.stored;
    }
}

TEST(DisplayMapping, VideoMapAppliesOnlyWhenAllowedAndLoaded) {
    EmulatorState es{};
    for (int i = 0; i < 256; ++i)
        es.videoMap[i] = (unsigned char)i;
    es.videoMap['a'] = 'b';
    EXPECT_EQ(DisplayChar(&es, 'a', 0), 'a');
    es.mapAllowed = 1;
    EXPECT_EQ(DisplayChar(&es, 'a', 0), 'a');
    es.mapLoaded = 1;
    EXPECT_EQ(DisplayChar(&es, 'a', 0), 'b');
}

TEST_F(Render, AdjustFrameForEightyByTwentyFour) {
    ctx->textWidth = 80 * 8;
    ctx->textHeight = 24 * 16;
    ctx->menuHeight = ctx->toolbarHeight = ctx->buttonBarHeight = ctx->statusHeight = 0;
    ctx->hasVScroll = ctx->hasHScroll = 0;
    int frame = GetFrameMetric(FrameMetric::BorderWidth);
    int caption = GetFrameMetric(FrameMetric::CaptionHeight);
    EXPECT_EQ(AdjustFrame(ctx.get()), 384 + caption + 2 * frame - 1);
    EXPECT_EQ(ctx->frameWidth, 640 + 2 * frame);
    EXPECT_EQ(ctx->frameHeight, 384 + caption + 2 * frame - 1);
}

} // namespace

namespace {
TEST_F(Render, LongRunKeepsEveryGlyphInItsCell) {
    for (int c = 0; c < 100; ++c) {
        Put(0, c, 'M', Colours(15, 14));
        // The protected bit changes nothing on screen but splits the runs.
        Put(1, c, 'M', Colours(15, 14) | ((c & 1) ? CellAttr(ATTR_PROTECTED) : CellAttr(0)));
    }
    Refresh();
    for (int c : {1, 10, 50, 99})
        EXPECT_EQ(Cell(0, c), Cell(1, c)) << "column " << c;
}
} // namespace

#include "platform/caret.h"
#include "platform/widget.h"
#include "video/selection.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

namespace {

// Host output through the emulator, painted as the window would see it.
class HostOutput : public Render {
  public:
    void SetUp() override {
        Render::SetUp();
        ctx->cols = 80;
        es->fastScroll = 1;
        SetEmulatorDefaults(ctx.get(), int(kNormalAttrVt), 24, 80, 100);
        es->g1Set = 1; // SO selects the special graphics
    }
    void Feed(std::string data) {
        SetEmulatorData(ctx.get(), reinterpret_cast<unsigned char*>(data.data()), int(data.size()));
    }
    bool Covered(int x, int y) const {
        COLORREF bg = Pal(14);
        return (Screen().pixel(x, y) & 0xffffff) !=
               (qRgb(GetRValue(bg), GetGValue(bg), GetBValue(bg)) & 0xffffff);
    }
};

TEST_F(HostOutput, DecBoxCornersJoin) {
    Feed("\x0elqk\r\nx x\r\nmqj\x0f");
    PumpMessages(); // the owed repaint runs in the paint message, as for any window
    int w = ctx->charWidth, h = ctx->charHeight, top = ctx->toolbarHeight + ctx->buttonBarHeight;
    // Some pixel row through the middle of row 0 is covered from the centre
    // of 'l' to the centre of 'k'; likewise a pixel column from the middle
    // of row 0 to the middle of row 2 through column 0.
    bool horizontal = false;
    for (int y = top + h / 3; y < top + 2 * h / 3 && !horizontal; ++y) {
        bool all = true;
        for (int x = w / 2; x <= 2 * w + w / 2 && all; ++x)
            all = Covered(x, y);
        horizontal = all;
    }
    bool vertical = false;
    for (int x = w / 4; x < 3 * w / 4 && !vertical; ++x) {
        bool all = true;
        for (int y = top + h / 2; y <= top + 2 * h + h / 2 && all; ++y)
            all = Covered(x, y);
        vertical = all;
    }
    EXPECT_TRUE(horizontal);
    EXPECT_TRUE(vertical);
    EXPECT_FALSE(Covered(w + w / 2, top + h + h / 2)) << "the inside of the box stays empty";
}

// Back-colour erase reaches the screen: an erased row and an inserted row
// paint in the host's background (an inserted row holds no characters, and
// empty cells paint in the blank rendition); a bright foreground paints in
// the bright entry. Off, both rows stay in the screen background.
TEST_F(HostOutput, XtermErasesPaintInTheCurrentBackground) {
    for (int on : {1, 0}) {
        SCOPED_TRACE(on);
        es->xtermSequences = on;
        Feed("\x1b[H\x1b[2J\x1b[44m\x1b[K\x1b[2H\x1b[42m\x1b[L\x1b[0;91mM\x1b[0m");
        PumpMessages();
        Refresh();
        int cellPixels = ctx->charWidth * ctx->charHeight;
        for (int col : {0, 40, 79}) {
            EXPECT_EQ(CountInCell(0, col, Pal(on ? 1 : 14)), cellPixels) << col;
            EXPECT_EQ(CountInCell(1, col + (col == 0), Pal(on ? 2 : 14)), cellPixels) << col;
        }
        EXPECT_EQ(CountInCell(1, 0, Pal(PALETTE_ANSI_BRIGHT_FIRST + 4)) > 0, on == 1);
    }
}

struct PaintCounter : QObject {
    int paints = 0;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) ++paints;
        return false;
    }
};

TEST_F(HostOutput, ScrollBurstCostsOneScreenUpdate) {
    auto* widget = new SurfaceWidget(hwnd);
    widget->resize(800, 480);
    widget->show();
    PumpFor(50);
    PaintCounter counter;
    widget->installEventFilter(&counter);
    // Many blocks, as a network read loop hands them over, then the frame.
    for (int b = 0; b < 20; ++b) {
        std::string block;
        for (int i = 0; i < 25; ++i)
            block += "block " + std::to_string(b) + " line " + std::to_string(i) + "\r\n";
        Feed(block);
    }
    QImage before = Screen().copy();
    PumpFor(50);
    EXPECT_EQ(counter.paints, 1);
    EXPECT_NE(Screen(), before) << "the owed repaint happened in the paint message";
    EXPECT_EQ(ctx->chars[CellIndex(22, 6)], '1') << "block 19 is on the screen";
    QImage painted = Screen().copy();
    Refresh();
    EXPECT_EQ(Screen(), painted) << "the paint message showed the buffers";
    widget->removeEventFilter(&counter);
    delete widget;
}

// Inside a block the emulator only marks rows: the window hears of them
// once, at the end, as one update area from the first changed row to the
// last, and the caret lands on the cursor's cell.
TEST_F(HostOutput, BlockEndsWithItsRowsInTheUpdateAreaAndTheCaretOnTheCursor) {
    ctx->connected = 1;
    ctx->caretVisible = 1;
    ctx->hasFocus = 1;
    CreateCaret(hwnd, ctx->charWidth, 2);
    PumpMessages();
    ValidateRect(hwnd);
    Feed("\x1b[4;1Hab\x1b[1;31mcd\x1b[0m\x1b[6;3Hef");
    RECT u{};
    ASSERT_TRUE(GetUpdateRect(hwnd, &u));
    EXPECT_EQ(u.top, CellRect(ctx.get(), 3, 0).top);
    EXPECT_EQ(u.bottom, CellRect(ctx.get(), 5, 0).bottom);
    EXPECT_EQ(ctx->caretRow, 5);
    EXPECT_EQ(ctx->caretCol, 4);
    EXPECT_EQ(GetCaretState().x, CellRect(ctx.get(), 5, 4).left) << "the caret moved at the end";
    EXPECT_EQ(es->dirtyRows, 0u);
    DestroyCaret();
}

// The rows a paint repaints for an update area: every row it touches.
TEST_F(HostOutput, RowsMeetingTheUpdateArea) {
    const int h = ctx->charHeight, top = CellRect(ctx.get(), 0, 0).top;
    const int right = ctx->cols * ctx->charWidth;
    struct Case {
        RECT area;
        int from, to;
    } cases[] = {
        {{0, top, right, top + h}, 0, 1},                 // exactly row 0
        {{0, top + 3 * h + 1, 8, top + 5 * h - 1}, 3, 5}, // inside rows 3 and 4
        {{0, 0, right, top + 2 * h}, 0, 2},               // from above the text
        {{0, top + 22 * h, right, top + 90 * h}, 22, 24}, // past the last row
        {{right, top, right + 40, top + 4 * h}, 0, 0},    // right of the columns
        {{0, top + h, right, top + h}, 1, 1},             // empty
    };
    for (const Case& c : cases) {
        int from = -1, to = -1;
        RowsMeeting(ctx.get(), c.area, &from, &to);
        EXPECT_EQ(to - from, c.to - c.from) << c.area.top << ".." << c.area.bottom;
        if (c.to > c.from) {
            EXPECT_EQ(from, c.from) << c.area.top << ".." << c.area.bottom;
        }
    }
}

// A headless window takes the same path: the repaints a burst owes are
// one paint message at the end of the pump pass, showing the buffers.
TEST_F(HostOutput, HeadlessBurstPaintsOnceAtTheEndOfThePass) {
    PumpMessages();
    int before = PaintMessages();
    for (int b = 0; b < 20; ++b)
        Feed("\x1b[1;31mred\x1b[0m block " + std::to_string(b) + "\r\n");
    EXPECT_EQ(PaintMessages(), before) << "nothing painted before the pump";
    PumpMessages();
    EXPECT_EQ(PaintMessages(), before + 1);
    QImage painted = Screen().copy();
    Refresh();
    EXPECT_EQ(Screen(), painted) << "the paint message showed every run";
}

// On the screen, the repaints of short runs wait for the frame; the frame
// shows the buffers as an immediate repaint would have.
TEST_F(HostOutput, RunRepaintsOnScreenWaitForTheFrame) {
    auto* widget = new SurfaceWidget(hwnd);
    widget->resize(800, 480);
    widget->show();
    PumpFor(50);
    Feed("\x1b[1;31mred\x1b[0m plain \x1b[5;10H\x1b[7mthere\x1b[0m");
    PumpFor(50);
    QImage painted = Screen().copy();
    Refresh();
    EXPECT_EQ(Screen(), painted) << "the frame showed every run";
    // A paint right after another is not lost, only put off.
    Feed("\x1b[2;1Hnext");
    PumpFor(60);
    painted = Screen().copy();
    Refresh();
    EXPECT_EQ(Screen(), painted);
    delete widget;
}

// Drawing straight into the window (a selection) comes after the owed
// repaints of the text before it, as it would without the frame.
TEST_F(HostOutput, DirectDrawingLandsOverOwedRepaints) {
    auto* widget = new SurfaceWidget(hwnd);
    widget->resize(800, 480);
    widget->show();
    PumpFor(50);
    Feed("abc");
    HighLightText(ctx.get(), 0, 0, 1);
    PumpFor(50);
    QImage lit = Cell(0, 0);
    Refresh(); // the plain cell
    EXPECT_NE(lit, Cell(0, 0)) << "the highlight stayed over the letter";
    delete widget;
}

TEST_F(HostOutput, CaretMovesReachTheScreen) {
    auto* widget = new SurfaceWidget(hwnd);
    widget->resize(800, 480);
    widget->show();
    CreateCaret(hwnd, ctx->charWidth, ctx->charHeight);
    ShowCaret(hwnd);
    PumpFor(50);
    PaintCounter counter;
    widget->installEventFilter(&counter);
    for (int i = 0; i < 50; ++i)
        SetCaretPos(i * ctx->charWidth, 0);
    PumpFor(60);
    EXPECT_GE(counter.paints, 1) << "the moves were shown";
    EXPECT_LE(counter.paints, 3) << "many moves, few screen updates";
    widget->removeEventFilter(&counter);
    DestroyCaret();
    delete widget;
}

} // namespace

#include "platform/fontreg.h"

namespace {

// The fixed faces of the zelfont1 bundle, as the build made them.
TEST_F(Render, ZelFacesDrawPcBoxCodesAsLines) {
    for (const char* face : {"zel_vga", "zel_oem_linedraw", "zel_oem"}) {
        SCOPED_TRACE(face);
        std::string path = std::string(ZELFONT1_DIR) + "/" + face + ".ttf";
        int id = RegisterFontFile(path.c_str());
        ASSERT_GE(id, 0);
        UseNormalFace(face, ANSI_CHARSET);
        EXPECT_STREQ(FontResolvedFamily(ctx->normalFont), face);
        Put(3, 0, 0xC4, Colours(15, 14));
        Refresh();
        LineAt(3, 0, Pal(14));
        UnregisterFontFile(id);
    }
}

} // namespace

namespace {

// With the swap option a reversed cell is drawn in its own colours
// exchanged: red on green becomes green on red. Off, the same bits draw as
// they are stored, and a cell in the reverse-video slots (reverse screen)
// is never exchanged again.
TEST_F(Render, ReverseSwapsTheCellsOwnColours) {
    struct Case {
        int swap;
        CellAttr colours;
        int background, text; // palette entries seen
    } cases[] = {{1, Colours(4, 2), 4, 2},
                 {0, Colours(4, 2), 2, 4},
                 {1, Colours(8, 9), 9, 8},
                 {0, Colours(8, 9), 9, 8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.swap << " " << c.colours);
        es->reverseSwapsColors = c.swap;
        Put(0, 0, 'M', ATTR_REVERSE | c.colours);
        Refresh();
        int cellPixels = ctx->charWidth * ctx->charHeight;
        int back = CountInCell(0, 0, Pal(c.background));
        EXPECT_GT(back, cellPixels / 2) << "the background fills most of the cell";
        EXPECT_GT(CountInCell(0, 0, Pal(c.text)), 0);
        EXPECT_LT(CountInCell(0, 0, Pal(c.text)), back);
    }
}

} // namespace

namespace {

// The line-drawing face's shapes for UTF-8 hosts, as the engine stores
// them: each is drawn (not a blank), the full block fills its cell, a heavy
// line has more ink than the light one, and the light one reaches both
// edges of its cell so neighbours join.
TEST_F(Render, Utf8ShapesOfTheLineDrawingFace) {
    es->lineDrawMode = 0;
    es->utf8Mode = 1;
    COLORREF fg = Pal(15), bg = Pal(14);
    std::string text = "\xE2\x94\x80\xE2\x94\x81\xE2\x96\x88\xE2\x95\x90\xE2\x86\x90";
    SetEmulatorData(ctx.get(), reinterpret_cast<unsigned char*>(text.data()), int(text.size()));
    Refresh();
    int cellPixels = ctx->charWidth * ctx->charHeight;
    auto ink = [&](int col) { return cellPixels - CountInCell(0, col, bg); };
    for (int c = 0; c < 5; ++c) {
        EXPECT_TRUE(ctx->attrs[CellIndex(0, c)] & ATTR_GRAPHICS) << c;
        EXPECT_GT(ink(c), 0) << "cell " << c << " is blank";
    }
    EXPECT_EQ(CountInCell(0, 2, fg), cellPixels) << "the full block";
    EXPECT_GT(ink(1), ink(0)) << "heavy over light";
    QImage cell = Cell(0, 0);
    QRgb back = qRgb(GetRValue(bg), GetGValue(bg), GetBValue(bg)) & 0xffffff;
    bool left = false, right = false;
    for (int y = 0; y < cell.height(); ++y) {
        left = left || (cell.pixel(0, y) & 0xffffff) != back;
        right = right || (cell.pixel(cell.width() - 1, y) & 0xffffff) != back;
    }
    EXPECT_TRUE(left && right);
}

} // namespace

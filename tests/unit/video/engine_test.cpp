/*
 * Feeds byte sequences to the terminal engine and checks the screen cells, the parser's state and
 * the notifications it sends. Most tests go through Feed, which hands one block to
 * SetEmulatorData, so where a block ends is part of what is tested: held input, definitions split
 * over two blocks, and work put off to the end of a block. Modes that a test needs beforehand are
 * often written straight into es or ctx. The last test runs two terminals side by side, one given
 * whole blocks and the other single bytes, and compares them after each block.
 */
#include "fixture.h"

#include "video/notify.h"
#include "video/session_view.h"

#include "platform/window.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

using EngineTest = TerminalTest;

TEST_F(EngineTest, HoldKeepsTheRestOfTheBlockFromTheFirstControl) {
    // A hold lets the printable run at the start through and stops at the first control. Here abc
    // is shown, and the five bytes from \r on are copied to heldData.
    es->hold = 1;
    Feed("abc\r\ndef");
    EXPECT_EQ(Row(0), "abc");
    ASSERT_EQ(es->heldLength, 5);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(es->heldData), 5), "\r\ndef");
    // The caller's buffer may be gone by the time it resumes.
    buffer.assign(buffer.size(), 'X');
    es->hold = 0;
    // The engine is given its own held buffer as input, so it has to cope with source and store
    // being the same memory.
    SetEmulatorData(ctx, es->heldData, es->heldLength);
    EXPECT_EQ(Row(0), "abc");
    EXPECT_EQ(Row(1), "def");
    EXPECT_EQ(es->heldLength, 0);
}

TEST_F(EngineTest, HoldWhileResumingKeepsTheRemainder) {
    es->hold = 1;
    Feed("a\nb\nc");
    // Only a was shown; \nb\nc is the four bytes held.
    ASSERT_EQ(es->heldLength, 4);
    SetEmulatorData(ctx, es->heldData, es->heldLength); // still held: nothing moves
    EXPECT_EQ(es->heldLength, 4);
    es->hold = 0;
    SetEmulatorData(ctx, es->heldData, es->heldLength);
    // A line feed alone keeps the column, so a, b and c step down the screen diagonally and c
    // lands in column 2.
    EXPECT_EQ(Row(2), "  c");
}

TEST_F(EngineTest, DiscardDropsTheRestAfterTheCurrentByte) {
    struct Case {
        const char* name;
        const char* input;
        const char* row0;
        const char* row1;
    } cases[] = {
        {"at a printable byte", "abcdef", "a", ""},
        {"at a control byte", "\rabc", "", ""},
    };
    // The flag works once: it drops the rest of one block and is cleared, so the x fed afterwards
    // is shown. For abcdef the row goes from a to ax.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Open();
        ctx->discardInput = 1;
        Feed(c.input);
        EXPECT_EQ(Row(0), c.row0);
        EXPECT_EQ(ctx->discardInput, 0);
        Feed("x");
        EXPECT_EQ(Row(0), std::string(c.row0) + "x");
    }
}

// Never looks at the record it is given, which is why the test below can pass the address of an
// int as a session.
int HoldAlways(const SessionRecord*) {
    return 1;
}

TEST_F(EngineTest, OutputHoldDropsTheBlockAfterItsFirstPrintable) {
    SessionView view{HoldAlways, nullptr, nullptr};
    SetSessionView(&view);
    int dummy = 0;
    ctx->session = reinterpret_cast<SessionRecord*>(&dummy);
    Feed("\r\nabc\r\ndef");
    // The view lives on this test's stack, so it has to be taken out before the function returns.
    SetSessionView(nullptr);
    ctx->session = nullptr;
    EXPECT_EQ(Row(1), "a");
    EXPECT_EQ(Row(2), "");
}

TEST_F(EngineTest, UpperHalfShiftIsStoredBackIntoTheBlock) {
    // With set 2 in G0 a printable byte gets its high bit set: 0x41 becomes 0xC1. The engine
    // writes that back into the block, so callers must pass memory that can be written.
    es->g0Set = 2;
    Feed("A");
    EXPECT_EQ(static_cast<unsigned char>(buffer[0]), 0xC1);
    EXPECT_EQ(ctx->chars[0], 0xC1);
}

TEST_F(EngineTest, EightBitControlsWhenSelected) {
    es->c1Controls = 1;
    // The literal is split because a hex escape takes as many hex digits as follow it: \x9b2 would
    // be read as one number. The bytes 0x9b, 0x90 and 0x9c are the one-byte forms of CSI, DCS and
    // ST. The screen is cleared, the cursor goes to row 4, column 4 counted from zero, and Z is
    // printed there once the string has ended.
    Feed("abc\x9b"
         "2J\x9b"
         "5;5H\x90$q\x9cZ");
    EXPECT_EQ(Row(0), "");
    EXPECT_EQ(Row(4), "    Z");
    ASSERT_FALSE(t->notifications.empty());
    EXPECT_EQ(t->notifications.back().id, NOTIFY_DCS_END);
    EXPECT_EQ(es->dcsKind, 1);
    EXPECT_STREQ(reinterpret_cast<char*>(es->dcsData), "q");
}

TEST_F(EngineTest, StringsAreCutAtTheirBuffers) {
    // Each string is fed far more than its buffer holds. The excess is dropped while the parser
    // goes on to the terminator, and the stored text stays zero-terminated: 2046 bytes are kept
    // and the zero is at index 2046.
    Feed("\e[]" + std::string(5000, 'h') + "\e\\");
    EXPECT_EQ(es->hostStringLength, 2046);
    EXPECT_EQ(es->hostString[2046], 0);
    Feed("\eP$" + std::string(5000, 'd') + "\e\\");
    EXPECT_EQ(es->dcsLength, 1022);
    Feed("\e[=m" + std::string(600, 't') + "\e[=S");
    EXPECT_EQ(es->titleLength, 255);
    EXPECT_EQ(es->captureBusy, 0);
}

TEST_F(EngineTest, DeviceControlParametersAreKept) {
    // The numbers before the final | go to dcsParams and the text after it to dcsData. This final
    // gives kind 2, where $q in the test above gave kind 1.
    Feed("\eP1;2;3|17/x\e\\");
    EXPECT_EQ(es->dcsKind, 2);
    EXPECT_EQ(es->dcsParams[0], 1);
    EXPECT_EQ(es->dcsParams[1], 2);
    EXPECT_EQ(es->dcsParams[2], 3);
    EXPECT_STREQ(reinterpret_cast<char*>(es->dcsData), "17/x");
    EXPECT_EQ(es->dcsState, 0);
}

TEST_F(EngineTest, KeyDefinitionCollectsAcrossBlocks) {
    Feed("\e[=k1abc");
    // The parser stays inside the definition when the block ends, so the next Feed continues it.
    EXPECT_EQ(es->parserState, 28);
    Feed("defghijXY");
    EXPECT_EQ(es->keyDefNumber, 1);
    // The text is complete at ten characters, abc from the first block and defghij from the
    // second. No terminator is needed, and XY is printed as normal text.
    EXPECT_EQ(es->keyDefLength, 10);
    EXPECT_STREQ(reinterpret_cast<char*>(es->keyDefText), "abcdefghij");
    EXPECT_EQ(es->captureKind, 1);
    EXPECT_EQ(Row(0), "XY");
}

TEST_F(EngineTest, ReverseScreenTwiceKeepsTheReverseBackground) {
    ctx->palette[9] = RGB(1, 2, 3);
    ctx->palette[14] = RGB(9, 9, 9);
    // After two switches to reverse, one switch back leaves entry 14 with the colour of entry 9
    // and not with the RGB(9, 9, 9) it started from.
    Feed("\e[?5h\e[?5h\e[?5l");
    EXPECT_EQ(ctx->palette[14], RGB(1, 2, 3));
    Feed("\e[?5h\ec");
    EXPECT_EQ(es->savedBackground, RGB(1, 2, 3));
}

TEST_F(EngineTest, BoldOverrideTakesTheBoldColour) {
    es->boldOverride = 1;
    Feed("\e[1mA");
    // The default attribute of this terminal is 0xEF. Bold with the override changes its low digit
    // to A and adds 0x400.
    EXPECT_EQ(ctx->attrs[0], 0x4EAu);
}

TEST_F(EngineTest, PrivateModesOfTheContext) {
    // Mode 62 takes a second parameter: 2 selects the block cursor, and without it the block
    // cursor is off. Resetting the mode hides the caret.
    Feed("\e[?62;2h");
    EXPECT_EQ(ctx->blockCursor, 1);
    Feed("\e[?62h");
    EXPECT_EQ(ctx->blockCursor, 0);
    Feed("\e[?62l");
    EXPECT_EQ(ctx->caretVisible, 0);
    Feed("\e[?63;67h");
    EXPECT_EQ(ctx->localEcho, 1);
    EXPECT_EQ(ctx->bellOn, 1);
    Feed("\e[?63;67l\e[?1;8l\e[?4h");
    EXPECT_EQ(ctx->localEcho, 0);
    EXPECT_EQ(ctx->bellOn, 0);
    EXPECT_EQ(es->autoRepeat, 0);
    EXPECT_EQ(es->smoothScroll, 1);
    Feed("\e[?2l");
    EXPECT_EQ(es->vt52Mode, 1);
    // The sequence that leaves VT52 mode has to be understood while that mode is still on.
    Feed("\e[?2h\e[20h");
    EXPECT_EQ(es->vt52Mode, 0);
    EXPECT_EQ(es->newLineMode, 1);
}

TEST_F(EngineTest, FastScrollRepaintsOnceAtTheEnd) {
    // The first 23 line feeds bring the cursor to the bottom row and the other 77 scroll.
    Feed(std::string(100, '\n'));
    EXPECT_EQ(es->refreshPending, 0); // paid at the end of the block
    EXPECT_EQ(es->curRow, 23);
}

TEST_F(EngineTest, ResetRestoresTheDefaults) {
    // Moves the modes and margins checked below away from their defaults first; otherwise a reset
    // that did nothing would pass.
    Feed("\e[?1h\e=\e[4h\e[?6h\e[5;10r\e7");
    es->c1Controls = 1;
    Feed("\ec");
    EXPECT_EQ(es->cursorKeysApp, 0);
    EXPECT_EQ(es->keypadApp, 0);
    EXPECT_EQ(es->insertMode, 0);
    EXPECT_EQ(es->originMode, 0);
    EXPECT_EQ(es->marginTop, 0);
    EXPECT_EQ(es->marginBottom, 24);
    EXPECT_EQ(es->c1Controls, 0);
    EXPECT_EQ(es->filterTop, -1);
    int stops = 0;
    for (int c = 0; c < kRowStride; ++c)
        stops += es->tabStops[c] == 'x';
    EXPECT_EQ(stops, 15);
    // The stops end before this column although 128 is a multiple of 8.
    EXPECT_EQ(es->tabStops[128], ' ');
}

} // namespace

namespace {

// What a main window sees while a sent notification is handled.
std::vector<std::string> g_seen;
// The window procedure gets no context of its own and finds it here. It is null except during the
// Feed, so messages sent while the window is made or destroyed are ignored.
TerminalContext* g_ctx = nullptr;

// Copies the strings while the message is being handled, because the engine is free to clear them
// once the handler returns.
LRESULT ReadingProc(HWND, UINT msg, WPARAM wParam, LPARAM) {
    if (msg != WM_COMMAND || !g_ctx) return 0;
    const EmulatorState* es = g_ctx->emulator;
    if (LOWORD(wParam) == NOTIFY_HOST_STRING)
        g_seen.push_back(reinterpret_cast<const char*>(es->hostString));
    if (LOWORD(wParam) == NOTIFY_DCS_END)
        g_seen.push_back(reinterpret_cast<const char*>(es->dcsData));
    return 0;
}

TEST_F(EngineTest, StringsAreReadableWhileTheirNotificationIsHandled) {
    // The static makes the registration happen once per process, even when the test is repeated in
    // the same run.
    static bool registered = RegisterWindowClass("EngineTestReader", ReadingProc);
    ASSERT_TRUE(registered);
    HWND reader = CreateWindowOf("EngineTestReader", "", nullptr, nullptr);
    // Sends the notifications to the reading window instead of the one the terminal was created
    // with.
    es->hwndNotify = reader;
    g_ctx = ctx;
    g_seen.clear();
    Feed("\e[]http://host/\e\\\e[0*\eP1$keys\e\\");
    g_ctx = nullptr;
    DestroyWindow(reader);
    // ST after the host string is a (string-less) 934 too.
    EXPECT_EQ(g_seen, (std::vector<std::string>{"", "http://host/", "keys"}));
    // The host string is gone after its notification, so the copy made by the handler is the only
    // one left.
    EXPECT_EQ(es->hostStringLength, 0);
}

} // namespace

namespace {

// SO selects the set in G1 and SI the one in G0. The choice shows as the 0x8000 bit in the
// attribute of the printed cell, and normalAttr must carry the same bit. In the last case G1 holds
// set 2, but SI has already gone back to ASCII in G0.
TEST_F(EngineTest, ShiftOutAndInSwitchTheGraphicsRendition) {
    struct Case {
        int g0, g1;
        const char* input;
        CellAttr expect;
    } cases[] = {
        {0, 1, "\x0e", 0x80EF}, // SO with special graphics in G1
        {0, 0, "\x0e", 0x00EF}, // SO with ASCII in G1
        {1, 0, "\x0f", 0x80EF}, // SI with special graphics in G0
        {1, 1, "\x0e\x0f", 0x80EF}, {0, 2, "\x0e\x0f", 0x00EF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        // A new terminal for each case, so that a shift left on by the case before cannot decide
        // the result.
        Open();
        es->g0Set = c.g0;
        es->g1Set = c.g1;
        Feed(std::string(c.input) + "q");
        EXPECT_EQ(ctx->attrs[0], c.expect);
        EXPECT_EQ(es->normalAttr & ATTR_GRAPHICS, c.expect & ATTR_GRAPHICS);
    }
}

} // namespace

namespace {

// Counts the column notifications since the terminal was opened, so the number grows from block to
// block. If last is given it receives the column count of the newest one, and it is left alone
// when there is none.
int ColumnNotifications(const HeadlessTerminal* t, long long* last = nullptr) {
    int n = 0;
    for (const HeadlessNotification& note : t->notifications)
        if (note.id == NOTIFY_COLUMNS) {
            ++n;
            if (last) *last = note.lParam;
        }
    return n;
}

// A host flooding column switches costs the window one frame rebuild per
// block read, not one per switch.
TEST_F(EngineTest, ColumnSwitchFloodRebuildsTheFrameOncePerBlock) {
    // A pair of switches is 10 bytes, so 20 KB holds 2048 pairs and ends at 80 columns. The extra
    // ?3h makes the first block end at 132 instead, which shows that the one notification carries
    // the final width.
    std::string flood;
    while (flood.size() < 20 * 1024)
        flood += "\x1b[?3h\x1b[?3l";
    Feed(flood + "\x1b[?3h");
    long long last = 0;
    EXPECT_EQ(ColumnNotifications(t, &last), 1);
    EXPECT_EQ(last, 132);
    EXPECT_EQ(es->activeCols, 132);
    Feed(flood);
    EXPECT_EQ(ColumnNotifications(t, &last), 2);
    EXPECT_EQ(last, 80);
    Feed("no switch here");
    EXPECT_EQ(ColumnNotifications(t), 2);
}

} // namespace

#include "video/sequences.h"

#include <fstream>
#include <iterator>

namespace {

// The page is the dispatch tables' own output: a command added, changed or
// removed without the page made again fails here.
TEST(SequencePage, DocsPageIsTheTablesOutput) {
    // Read as binary, so that the comparison covers line endings as well.
    std::ifstream in(KELVANE_SEQUENCES_PAGE, std::ios::binary);
    ASSERT_TRUE(in) << KELVANE_SEQUENCES_PAGE;
    std::string page((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(page, SequencePage())
        << "run build/video/zelvideo-sequences > docs/sequences.md and commit it";
}

// The alternate screen option turned off while a program runs: the
// program's leaving still brings the main screen back.
TEST_F(EngineTest, AlternateScreenIsLeftAfterTheOptionWentOff) {
    // The option is on for entering only; it is cleared below while the alternate screen is still
    // showing.
    es->altScreenAllowed = 1;
    Feed("main\x1b[?1049hfull");
    ASSERT_EQ(es->altScreenActive, 1);
    es->altScreenAllowed = 0;
    Feed("\x1b[?1049l");
    EXPECT_EQ(es->altScreenActive, 0);
    EXPECT_EQ(Row(0), "main");
    Feed("\x1b[?1049h");
    EXPECT_EQ(es->altScreenActive, 0) << "entering needs the option";
}

// A full-screen redraw in host blocks: colour changes, cursor positions
// and words, with now and then an SGR that reaches outside the attribute
// (blink, font columns, xterm colours), a position off the screen and text
// past the row.
std::vector<std::string> RedrawBlocks(unsigned seed) {
    // The empty string gives an SGR without parameters, and the long lists give more parameters or
    // digits than a usual sequence has.
    static const char* const kSgrs[] = {
        "0",      "1",  "31;44", "37", "34;47", "0;1;33",         "5",         "25", "80",
        "38;5;9", "91", "10",    "12", "",      "1;2;3;4;7;8;22", "1234567890"};
    static const char* const kWords[] = {"a", "word", "x", "longer words that run past the row"};
    std::vector<std::string> blocks(1);
    for (int i = 0; i < 600; ++i) {
        // A linear congruential generator: the same seed gives the same blocks, so a failure can
        // be repeated. The low eight bits, which are the least random, are shifted out. Unsigned
        // overflow wraps and is intended.
        seed = seed * 1103515245u + 12345u;
        unsigned r = seed >> 8;
        std::string& out = blocks.back();
        // Rows run from 0 to 26 and columns from 0 to 83, so some positions are zero or lie past a
        // 24 by 80 screen.
        out += "\x1b[" + std::to_string(r % 27) + ";" + std::to_string((r >> 5) % 84) + "H";
        out += "\x1b[" + std::string(kSgrs[(r >> 12) % std::size(kSgrs)]) + "m";
        out += kWords[(r >> 16) % std::size(kWords)];
        if ((r >> 20) % 8 == 0) out += "\x1b[3" + std::to_string((r >> 23) % 8) + "mZ\r\n";
        // Blocks are cut only between steps, so a sequence is never split and the printable run
        // can meet it whole.
        if ((r >> 4) % 6 == 0) blocks.emplace_back();
    }
    return blocks;
}

// Compares the parser's parameters as well as what can be seen, since a difference left there
// could change the next sequence without showing yet.
void ExpectSameTerminal(const HeadlessTerminal* a, const HeadlessTerminal* b) {
    EXPECT_TRUE(std::equal(a->chars, a->chars + kLiveCells, b->chars));
    EXPECT_TRUE(std::equal(a->attrs, a->attrs + kLiveCells, b->attrs));
    EXPECT_EQ(a->es->attr, b->es->attr);
    EXPECT_EQ(a->es->curRow, b->es->curRow);
    EXPECT_EQ(a->es->curCol, b->es->curCol);
    EXPECT_EQ(a->ctx->caretRow, b->ctx->caretRow);
    EXPECT_EQ(a->ctx->caretCol, b->ctx->caretCol);
    EXPECT_EQ(a->es->paramIndex, b->es->paramIndex);
    EXPECT_TRUE(std::equal(a->es->params, a->es->params + 6, b->es->params));
}

// The printable run takes whole sequences it finds in the block; a block
// of one byte never holds one, so the parser takes them byte by byte. The
// screen, cursor, caret and parameters come out the same either way.
TEST(PrintableRunTest, RedrawIsTheSameWholeAsByteByByte) {
    struct Case {
        int emulation;
        bool xterm;
        int rows, cols;
    };
    // The small 3 by 20 screen makes most positions fall outside it and the longer words run past
    // the row. The emulation number is also the seed, so each case gets its own text.
    const Case cases[] = {{EMU_VT100, false, 24, 80},
                          {EMU_VT220, true, 24, 80},
                          {EMU_SCO_ANSI, false, 25, 80},
                          {EMU_ANSI_BBS, true, 3, 20},
                          {EMU_VORIZU, false, 24, 132}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.emulation);
        HeadlessOptions o;
        o.emulation = c.emulation;
        o.xtermSequences = c.xterm;
        o.rows = c.rows;
        o.cols = c.cols;
        HeadlessTerminal* whole = HeadlessCreate(o);
        HeadlessTerminal* bytes = HeadlessCreate(o);
        ASSERT_TRUE(whole && bytes);
        for (std::string& block : RedrawBlocks(unsigned(c.emulation))) {
            // The engine may change the block in place, so the first terminal works on a copy and
            // the second still reads the original bytes.
            std::string copy = block;
            SetEmulatorData(whole->ctx, reinterpret_cast<unsigned char*>(copy.data()),
                            int(copy.size()));
            for (char& b : block)
                SetEmulatorData(bytes->ctx, reinterpret_cast<unsigned char*>(&b), 1);
            ExpectSameTerminal(whole, bytes);
            // Leaves the loop and not the function, so both terminals are still destroyed. Once
            // the two differ, later blocks would only repeat the failure.
            if (testing::Test::HasFailure()) break;
        }
        HeadlessDestroy(whole);
        HeadlessDestroy(bytes);
    }
}

} // namespace

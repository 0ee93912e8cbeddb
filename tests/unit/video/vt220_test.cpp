// VT220 state the dump does not show: locator fields and reports, the
// keyboard light bits, national set flags, the answerback, printing with a
// held screen.
#include "fixture.h"

#include "video/notify.h"

#include <cstring>

namespace {

using Vt220Test = TerminalTest;

TEST_F(Vt220Test, LocatorSequencesSetTheFields) {
    Feed("\e[2;1'z");
    EXPECT_EQ(es->locatorMode, 2);
    EXPECT_EQ(es->locatorUnits, 1);
    Feed("\e[1'{");
    EXPECT_EQ(es->locatorEvents, 1);
    // Event parameters add to what is already set: 2 gives bit 2, 4 gives bit 8, and 9 gives
    // nothing, while bit 1 stays from the sequence before.
    Feed("\e[2;4;9'{");
    EXPECT_EQ(es->locatorEvents, 1 | 2 | 8);
    Feed("\e[3;4;10;20'w");
    EXPECT_EQ(es->filterSet, 1);
    EXPECT_EQ(es->filterTop, 3);
    EXPECT_EQ(es->filterLeft, 4);
    EXPECT_EQ(es->filterBottom, 10);
    EXPECT_EQ(es->filterRight, 20);
    // With no parameters both fields fall back to 0, and the filter rectangle is switched off as
    // well.
    Feed("\e['z");
    EXPECT_EQ(es->locatorMode, 0);
    EXPECT_EQ(es->locatorUnits, 0);
    EXPECT_EQ(es->filterSet, 0);
    // Cleared so that the single notification counted below can only come from the request.
    t->notifications.clear();
    Feed("\e['|");
    ASSERT_EQ(t->notifications.size(), 1u);
    EXPECT_EQ(t->notifications[0].id, NOTIFY_LOCATOR);
    Feed("\ec");
    EXPECT_EQ(es->locatorEvents, 0);
    EXPECT_EQ(es->filterTop, -1);
}

TEST_F(Vt220Test, LocatorReports) {
    // Report fields are the event, a 0 in all these cases, row, column and a final 1. Cells are 8
    // by 16 pixels and count from 1: x 79 and y 16 give column 79 / 8 + 1 = 10 and row 16 / 16 + 1
    // = 2. With units 1 the same point gives 80 and 17.
    struct Case {
        const char* name;
        int mode, units, events, scrollback, c1;
        int x, y, event;
        const char* report; // "" when none is due
        int modeAfter;
    } cases[] = {
        {"a request with reports off answers event 0", 0, 0, 0, 1, 0, 20, 40, 1, "\e[0;0;3;3;1&w",
         0},
        {"no button reports while reports are off", 0, 0, 0, 1, 0, 20, 40, 2, "", 0},
        {"cells from pixels", 1, 0, 0, 1, 0, 79, 16, 2, "\e[2;0;2;10;1&w", 1},
        {"pixels when units are 1", 1, 1, 0, 1, 0, 79, 16, 3, "\e[3;0;17;80;1&w", 1},
        {"one report only, then off", 2, 0, 0, 1, 0, 0, 0, 10, "\e[10;0;1;1;1&w", 0},
        {"nothing while the scrollback is empty", 1, 0, 0, 0, 0, 0, 0, 2, "", 1},
        {"button down left out by event bit 2", 1, 0, 2, 1, 0, 0, 0, 6, "", 1},
        {"button up left out by event bit 8", 1, 0, 8, 1, 0, 0, 0, 7, "", 1},
        {"button up still reported with bit 2", 1, 0, 2, 1, 0, 0, 0, 3, "\e[3;0;1;1;1&w", 1},
        {"8-bit CSI with 8-bit controls", 1, 0, 0, 1, 1, 8, 0, 2,
         "\x9b"
         "2;0;1;2;1&w",
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every input is set again for each case, since building a report can itself switch the
        // mode off, as the one-report case shows.
        es->locatorMode = c.mode;
        es->locatorUnits = c.units;
        es->locatorEvents = c.events;
        es->scrollbackCount = c.scrollback;
        es->c1Controls = c.c1;
        char out[64];
        int n = BuildLocatorReport(ctx, c.x, c.y, c.event, out, int(sizeof out));
        EXPECT_EQ(std::string(out), c.report);
        // The returned length leaves out the terminator, and when no report is due it is 0 with an
        // empty string.
        EXPECT_EQ(n, int(std::strlen(c.report)));
        EXPECT_EQ(es->locatorMode, c.modeAfter);
    }
    // The count was set by hand with no lines appended, so it goes back to 0 before the fixture
    // closes the terminal.
    es->scrollbackCount = 0;
}

TEST_F(Vt220Test, LocatorReportLeavesOutTheBarsAndFitsItsBuffer) {
    es->locatorMode = 1;
    es->scrollbackCount = 1;
    ctx->toolbarHeight = 45;
    ctx->buttonBarHeight = 24;
    char out[64];
    // The bars take 45 + 24 = 69 pixels, so y 101 becomes 32, which is row 3. A point inside the
    // bars, such as y 10, is held at row 1.
    EXPECT_GT(BuildLocatorReport(ctx, 0, 45 + 24 + 32, 2, out, int(sizeof out)), 0);
    EXPECT_STREQ(out, "\e[2;0;3;1;1&w");
    EXPECT_GT(BuildLocatorReport(ctx, 0, 10, 2, out, int(sizeof out)), 0);
    EXPECT_STREQ(out, "\e[2;0;1;1;1&w");
    char tiny[6];
    // The report needs 13 characters and a terminator, so 6 bytes cannot hold it; the result is an
    // empty string, not a cut-off sequence.
    EXPECT_EQ(BuildLocatorReport(ctx, 0, 0, 2, tiny, int(sizeof tiny)), 0);
    EXPECT_STREQ(tiny, "");
    es->scrollbackCount = 0;
}

TEST_F(Vt220Test, KeyboardLights) {
    // Parameter n lights bit n - 1, so 2 and 4 give 2 | 8. They apply from left to right: in
    // 1;3;0;2 the 0 clears the first two and only 2 remains. 5 lights nothing, and a missing
    // parameter counts as 0.
    struct Case {
        const char* input;
        int leds;
    } cases[] = {
        {"\e[1q", 1}, {"\e[2;4q", 2 | 8}, {"\e[1;3;0;2q", 2}, {"\e[5;1q", 1}, {"\e[3q\e[q", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        // Lights add up between sequences, so each case starts from none.
        es->leds = 0;
        t->notifications.clear();
        Feed(c.input);
        EXPECT_EQ(es->leds, c.leds);
        ASSERT_FALSE(t->notifications.empty());
        EXPECT_EQ(t->notifications.back().id, NOTIFY_LEDS);
    }
}

TEST_F(Vt220Test, NationalSetFlags) {
    Feed("\e(A\e)A");
    EXPECT_EQ(es->g0Uk, 1);
    EXPECT_EQ(es->g1Uk, 1);
    // Choosing another set for G0 or G1 clears that slot's flag; the full reset below clears G0's
    // as well.
    Feed("\e(B\e)1");
    EXPECT_EQ(es->g0Uk, 0);
    EXPECT_EQ(es->g1Uk, 0);
    Feed("\e(A\ec");
    EXPECT_EQ(es->g0Uk, 0);
}

TEST_F(Vt220Test, AnswerbackOfAnyLength) {
    // With the array full, only its size can end the text. After the strcpy the old letters still
    // follow the terminator, so the second check shows that reading stops there.
    std::memset(es->answerback, 'a', sizeof es->answerback); // no terminator
    Feed("\x05");
    ASSERT_EQ(t->notifications.size(), 1u);
    EXPECT_EQ(t->notifications[0].text, std::string(sizeof es->answerback, 'a'));
    std::strcpy(es->answerback, "kelvane\r");
    Feed("\eZ");
    EXPECT_EQ(t->notifications.back().text, "kelvane\r");
}

TEST_F(Vt220Test, HoldDuringAutoPrintPrintsOnce) {
    Feed("\e[?5i");
    // Held output stops after the first row and the remaining bytes wait in heldData. Feeding them
    // back once the hold is off must print them for the first time, without repeating "ab".
    es->hold = 1;
    Feed("ab\r\ncd");
    EXPECT_EQ(Row(0), "ab");
    ASSERT_GT(es->heldLength, 0);
    es->hold = 0;
    SetEmulatorData(ctx, es->heldData, es->heldLength);
    EXPECT_EQ(Row(1), "cd");
    HeadlessTakePrinterBuffer(t);
    EXPECT_EQ(t->printer, "ab\r\ncd");
}

TEST_F(Vt220Test, ScoScreenHeightChangesTheRows) {
    Open(EMU_SCO_ANSI);
    Feed("\e[?26h");
    EXPECT_EQ(ctx->rows, 43);
    Feed("\e[?27h");
    EXPECT_EQ(ctx->rows, 25);
    // The same sequence in VT100 mode leaves the 24 rows alone, so the height change belongs to
    // the SCO mode.
    Open(EMU_VT100);
    Feed("\e[?26h");
    EXPECT_EQ(ctx->rows, 24);
}

} // namespace

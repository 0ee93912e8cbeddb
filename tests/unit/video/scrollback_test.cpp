/*
 * Checks which terminal output ends up in the scrollback and in the capture and log files. Feed
 * sends bytes through the emulator, and the tests then read the linked list from its oldest and
 * newest ends, its count and the view position. The list holds at most one line less than its
 * capacity, and several tests depend on that limit.
 */
#include "fixture.h"

#include <cstdio>
#include <string>

namespace {

using ScrollbackTest = TerminalTest;

std::string Lines(int n) {
    std::string s;
    // Each line ends in a line feed, including the last, so Lines(3) saves exactly three rows and
    // leaves the cursor on a fresh one.
    for (int i = 0; i < n; ++i)
        s += "line " + std::to_string(i) + "\r\n";
    return s;
}

TEST_F(ScrollbackTest, EveryLineFeedSavesTheRowItLeaves) {
    Feed("one\r\ntwo\r\nthree");
    // "three" has no line feed after it, so it is on the screen but not yet in the list.
    ASSERT_EQ(es->scrollbackCount, 2);
    EXPECT_EQ(LineText(es->scrollbackOldest), "one");
    EXPECT_EQ(LineText(es->scrollbackNewest), "two");
    EXPECT_EQ(es->scrollbackOldest->next, es->scrollbackNewest);
    EXPECT_EQ(es->scrollbackNewest->prev, es->scrollbackOldest);
}

TEST_F(ScrollbackTest, CapacityIsRowsPlusScrollLinesAndTheLastAppendDeletes) {
    Open(11, 24, 80, 1000);
    // 24 rows plus 1000 scroll lines.
    EXPECT_EQ(es->scrollbackCapacity, 1024);
    Feed(Lines(1023));
    EXPECT_EQ(es->scrollbackCount, 1023);
    EXPECT_EQ(LineText(es->scrollbackOldest), "line 0");
    Feed("x\r\n"); // the 1024th line removes the oldest at once
    EXPECT_EQ(es->scrollbackCount, 1023);
    EXPECT_EQ(LineText(es->scrollbackOldest), "line 1");
    EXPECT_EQ(LineText(es->scrollbackNewest), "x");
    Feed(Lines(5000));
    EXPECT_EQ(es->scrollbackCount, 1023);
    EXPECT_EQ(LineText(es->scrollbackNewest), "line 4999");
    // The append places the view at the newest lines; the scroll moves it one more.
    EXPECT_EQ(ctx->scrollPos, 1023 - 24 + 1);
}

TEST_F(ScrollbackTest, GetScreenLineFromY) {
    Feed(Lines(3));
    EXPECT_EQ(LineText(GetScreenLineFromY(es, 0)), "line 0");
    EXPECT_EQ(LineText(GetScreenLineFromY(es, 1)), "line 1");
    // Index 0 is the oldest line and count - 1 the newest; anything outside that range gives null.
    EXPECT_EQ(GetScreenLineFromY(es, 2), es->scrollbackNewest);
    EXPECT_EQ(GetScreenLineFromY(es, 3), nullptr);
    EXPECT_EQ(GetScreenLineFromY(es, -1), nullptr);
}

TEST_F(ScrollbackTest, DeleteTopLineAndClose) {
    Feed(Lines(2));
    DeleteTopLine(es);
    EXPECT_EQ(es->scrollbackCount, 1);
    // With one line left both ends must name it, and removing it must clear both, or the next
    // append would link to a freed line.
    EXPECT_EQ(es->scrollbackOldest, es->scrollbackNewest);
    EXPECT_EQ(es->scrollbackOldest->prev, nullptr);
    DeleteTopLine(es);
    EXPECT_EQ(es->scrollbackOldest, nullptr);
    EXPECT_EQ(es->scrollbackNewest, nullptr);
    DeleteTopLine(es); // nothing left: nothing happens
    EXPECT_EQ(es->scrollbackCount, 0);
}

TEST_F(ScrollbackTest, AlignmentPatternPushesEveryRowItLeaves) {
    Open(11, 5, 10, 100);
    // The pattern fills the screen with E and saves all 5 rows, though the input holds no line
    // feed.
    Feed("\e#8");
    EXPECT_EQ(es->scrollbackCount, 5);
    EXPECT_EQ(LineText(es->scrollbackNewest), "EEEEEEEEEE");
}

TEST_F(ScrollbackTest, ResetKeepsTheListDefaultsEmptyIt) {
    Feed(Lines(3) + "\ec");
    EXPECT_EQ(es->scrollbackCount, 3);
    SetEmulatorDefaults(ctx, 239, 24, 80, 1000);
    EXPECT_EQ(es->scrollbackCount, 0);
    EXPECT_EQ(es->scrollbackOldest, nullptr);
}

TEST_F(ScrollbackTest, CursorAddressingAndErasingAddNoLines) {
    Feed("\e[5;5Hab\e[2J\e[10;1H\e[3L\e[2@");
    EXPECT_EQ(es->scrollbackCount, 0);
}

std::string ReadBack(std::FILE* f) {
    // A stream open for both reading and writing needs a flush or reposition between the two.
    std::fflush(f);
    std::rewind(f);
    std::string s;
    int c;
    while ((c = std::fgetc(f)) != EOF)
        s += char(c);
    return s;
}

TEST_F(ScrollbackTest, CaptureAndLogGetTheTrimmedText) {
    std::FILE* capture = std::tmpfile();
    std::FILE* log = std::tmpfile();
    ASSERT_TRUE(capture && log);
    // Both pointers are cleared again before the files are read and closed, so the emulator cannot
    // write to a closed stream.
    ctx->captureFile = capture;
    es->logFile = log;
    es->logging = 1;
    Feed("text   \r\n\r\n\e[5Cfar\r\n");
    ctx->captureFile = nullptr;
    es->logFile = nullptr;
    // A row whose first cell was never written is an empty line.
    EXPECT_EQ(ReadBack(capture), "text\r\n\r\n\r\n");
    EXPECT_EQ(ReadBack(log), "text\r\n\r\n\r\n");
    std::fclose(capture);
    std::fclose(log);
}

TEST_F(ScrollbackTest, CaptureStopsAtTheConfiguredColumns) {
    Open(11, 24, 10, 100);
    std::FILE* capture = std::tmpfile();
    ASSERT_TRUE(capture);
    ctx->captureFile = capture;
    // Switches to 132 columns, so all 20 letters fit on one row, yet the capture still ends at the
    // 10 columns given to Open.
    Feed("\e[?3h" + std::string(20, 'w') + "\r\n");
    ctx->captureFile = nullptr;
    EXPECT_EQ(ReadBack(capture), "wwwwwwwwww\r\n");
    std::fclose(capture);
}

TEST_F(ScrollbackTest, HugeDeleteLineCountStaysBounded) {
    Open(11, 24, 80, 100);
    Feed(Lines(10) + "\e[1;1H\e[2147483647M");
    // Lines deleted at the top row are saved too. The capacity is 24 + 100 = 124, so the list
    // stops at 123 however large the count.
    EXPECT_EQ(es->scrollbackCount, es->scrollbackCapacity - 1);
    EXPECT_EQ(Row(0), "");
}

} // namespace

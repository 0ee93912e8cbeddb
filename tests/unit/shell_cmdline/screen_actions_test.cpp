/*
 * Runs the screen actions on a headless terminal and checks what reaches files, the clipboard and
 * the session record. A test feeds bytes or sets cells directly, calls one action, then reads the
 * result back from a temporary directory or from the requests and message boxes the fixture
 * recorded. The fixture's hooks stand in for the dialogs, so its answers and flags must be set
 * before the action runs. Rows and columns passed to the fixture count from 0, while the escape
 * sequences fed to the terminal count from 1.
 */
#include "app/shell/cell_text.h"
#include "app/shell/screen_actions.h"
#include "platform/clipboard.h"
#include "platform/paths.h"
#include "tests/unit/shell_cmdline/screen_fixture.h"
#include "tests/unit/shell_cmdline/shell_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

namespace {

// Splits at CR LF only. A line end at the very end adds no empty entry, so a file of 24 terminated
// rows gives 24 lines. Empty lines in between are kept, and a tail without a line end still counts
// as a line.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find("\r\n", pos);
        if (end == std::string::npos) {
            out.push_back(text.substr(pos));
            break;
        }
        out.push_back(text.substr(pos, end - pos));
        pos = end + 2;
    }
    return out;
}

TEST(CopySelection, ThreeRowsWithSelectedWordsGiveTheWordsJoinedByCrLf) {
    ScreenFixture f;
    f.Feed("\x1b[3;1Hone two\x1b[4;1Hthree four\x1b[5;1Hfive six   ");
    // Row 3 of the escape sequence is row 2 here. Column 4 with 3 cells covers "two" in "one two",
    // column 6 with 4 cells covers "four", and column 5 with 3 cells covers "six".
    f.Select(2, 4, 3);
    f.Select(3, 6, 4);
    f.Select(4, 5, 3);
    EXPECT_EQ(SelectedText(f.ctx), "two\r\nfour\r\nsix");
    // The text has to be compared before this call, because copying also drops the selection.
    EXPECT_EQ(CopySelection(f.term->notifyWindow, f.ctx), 1);
    EXPECT_EQ(GetClipboardText(), "two\r\nfour\r\nsix");
    EXPECT_EQ(SelectedText(f.ctx), ""); // the selection is gone
}

TEST(CopySelection, OneRowHasNoLineEndAndStopsAtTheLastNonBlank) {
    ScreenFixture f;
    f.Feed("\x1b[1;1Hab  cd");
    // The text fills columns 0 to 5, so 34 of the 40 selected cells are blanks behind it and are
    // dropped. The two blanks between the words stay.
    f.Select(0, 0, 40); // past the text: trailing blanks are not copied
    EXPECT_EQ(SelectedText(f.ctx), "ab  cd");
}

// The first four characters expected in rows 0 to 2 of the saved file when graphicsSave is gc. The
// strings are compared byte for byte, so with gc 1 they hold one byte above 0x7F for each line
// cell.
struct BoxCase {
    int gc;
    const char* top;
    const char* middle;
    const char* bottom;
};

class LineDrawingSave : public testing::TestWithParam<BoxCase> {};

TEST_P(LineDrawingSave, DecBoxIsWrittenByTheGcSetting) {
    ScreenFixture f;
    f.s->graphicsSave = GetParam().gc;
    // A DEC special-graphics box, as "\e(0lqqk ... mqqj\e(B" leaves it.
    f.Put(0, 0, "lqqk", ATTR_GRAPHICS);
    f.Put(1, 0, "x", ATTR_GRAPHICS);
    f.Put(1, 3, "x", ATTR_GRAPHICS);
    f.Put(2, 0, "mqqj", ATTR_GRAPHICS);
    // These cells carry no graphics bit, so they must come out unchanged beside the translated
    // ones, whatever the setting.
    f.Put(1, 1, "  ", 0);
    f.Put(2, 4, " ok", 0);
    TempDir dir;
    ASSERT_EQ(WriteScreenFile(f.ctx, dir.File("box.txt").c_str(), false), 1);
    std::vector<std::string> lines = Lines(dir.Read("box.txt"));
    // The screen file holds the full 24 by 80 cells: trailing blanks are written here, unlike in
    // ScrollBufferText. Translation must stay one byte for one cell, or the length check below
    // fails.
    ASSERT_EQ(lines.size(), 24u);
    for (const std::string& l : lines)
        EXPECT_EQ(l.size(), 80u);
    EXPECT_EQ(lines[0].substr(0, 4), GetParam().top);
    EXPECT_EQ(lines[1].substr(0, 4), GetParam().middle);
    EXPECT_EQ(lines[2].substr(0, 7), std::string(GetParam().bottom) + " ok");
}

INSTANTIATE_TEST_SUITE_P(Gc, LineDrawingSave,
                         testing::Values(BoxCase{2, "+--+", "|  |", "+--+"},
                                         BoxCase{1, "\xda\xc4\xc4\xbf", "\xb3  \xb3",
                                                 "\xc0\xc4\xc4\xd9"}));

// One stored cell (ch with its attribute bits) and the byte it must become under graphicsSave gc.
struct CellCase {
    int gc;
    unsigned char ch;
    CellAttr attr;
    unsigned char expected;
};

class CellTextTest : public testing::TestWithParam<CellCase> {};

TEST_P(CellTextTest, Translates) {
    ScreenFixture f;
    f.s->graphicsSave = GetParam().gc;
    EXPECT_EQ(CellTextChar(f.ctx, GetParam().ch, GetParam().attr), GetParam().expected);
}

// Without the graphics bit 'q' stays a letter, and a zero cell becomes a blank. With the bit, 'n'
// gives ':' under 2 and 197 under 1, while 'y' stays 'y' under 2 and gives 243 under 1. Setting 0
// leaves the letter alone. For the PC codes, 0xDA & 0x7F is 0x5A, the letter 'Z': only
// ATTR_PCGRAPH tells it from a real 'Z', and setting 1 must put bit 7 back to give 0xDA.
INSTANTIATE_TEST_SUITE_P(
    Cells, CellTextTest,
    testing::Values(CellCase{2, 0, 0, ' '}, CellCase{2, 'q', 0, 'q'},
                    CellCase{2, 'n', ATTR_GRAPHICS, ':'}, CellCase{1, 'n', ATTR_GRAPHICS, 197},
                    CellCase{2, 'y', ATTR_GRAPHICS, 'y'}, CellCase{1, 'y', ATTR_GRAPHICS, 243},
                    CellCase{0, 'q', ATTR_GRAPHICS, 'q'},
                    // A PC box code is stored with bit 7 stripped.
                    CellCase{2, 0xC4 & 0x7F, ATTR_GRAPHICS | ATTR_PCGRAPH, '-'},
                    CellCase{1, 0xDA & 0x7F, ATTR_GRAPHICS | ATTR_PCGRAPH, 0xDA},
                    CellCase{2, 0xDA & 0x7F, ATTR_GRAPHICS | ATTR_PCGRAPH, '+'}));

TEST(SaveScreen, WithoutAppendNumbersTheFilesFromTheLogDirectory) {
    ScreenFixture f;
    TempDir dir;
    // No trailing separator here, while the append test below adds one. Both forms must lead to
    // 1.txt inside the directory.
    std::snprintf(f.s->logDir, sizeof f.s->logDir, "%s", dir.path.c_str());
    f.Feed("first");
    // With no queued answers the chooser accepts the proposed name, and its append box comes back
    // unchecked. Each save then moves the counter on: 1 to 2, then 2 to 3.
    ASSERT_EQ(SaveScreen(f.ctx), 1);
    f.Feed("\r\nsecond");
    ASSERT_EQ(SaveScreen(f.ctx), 1);
    ASSERT_TRUE(dir.Exists("1.txt"));
    ASSERT_TRUE(dir.Exists("2.txt"));
    EXPECT_EQ(Lines(dir.Read("1.txt")).size(), 24u);
    EXPECT_EQ(Lines(dir.Read("2.txt"))[1].substr(0, 6), "second");
    EXPECT_EQ(f.s->saveScreenCounter, 3);
    ASSERT_EQ(f.requests.size(), 2u);
    EXPECT_EQ(f.requests[0].title, "Select Screen File Name");
    EXPECT_TRUE(f.requests[0].appendBox);
    // The fixture copies the request before it changes the box, so this is the state the action
    // asked for and not the one it got back.
    EXPECT_TRUE(f.requests[0].append); // checked on opening
}

TEST(SaveScreen, WithAppendTheSecondSaveAppendsToTheFirstFile) {
    ScreenFixture f;
    TempDir dir;
    std::snprintf(f.s->logDir, sizeof f.s->logDir, "%s/", dir.path.c_str());
    // The box stays checked, so the counter does not move and the second request proposes 1.txt
    // again. Two screens of 24 rows then make 48 lines in one file.
    f.appendLeftChecked = true;
    ASSERT_EQ(SaveScreen(f.ctx), 1);
    ASSERT_EQ(SaveScreen(f.ctx), 1);
    EXPECT_EQ(f.requests[1].initial, dir.File("1.txt"));
    EXPECT_EQ(Lines(dir.Read("1.txt")).size(), 48u);
    EXPECT_FALSE(dir.Exists("2.txt"));
    EXPECT_EQ(f.s->saveScreenCounter, 1);
    EXPECT_EQ(f.s->appendChosen, 1);
}

TEST(SaveScreen, AFileThatCannotBeOpenedShows3136WithItsName) {
    ScreenFixture f;
    // The parent directory does not exist, so opening the file fails. The save returns 0 and the
    // counter stays at 1, so a failed save uses up no number.
    f.answers = {"/nonexistent-dir/x/screen.txt"};
    EXPECT_EQ(SaveScreen(f.ctx), 0);
    ASSERT_EQ(f.boxes.size(), 1u);
    EXPECT_NE(f.boxes[0].text.find("An error occurred processing the following file!"),
              std::string::npos);
    EXPECT_NE(f.boxes[0].text.find("/nonexistent-dir/x/screen.txt"), std::string::npos);
    EXPECT_EQ(f.s->saveScreenCounter, 1);
}

TEST(SaveScreen, CancelWritesNothing) {
    ScreenFixture f;
    TempDir dir;
    std::snprintf(f.s->logDir, sizeof f.s->logDir, "%s", dir.path.c_str());
    // The hook still fills in a file name when the chooser is cancelled. Only its return value
    // says so, and the action must not write to that name.
    f.chooserOk = false;
    EXPECT_EQ(SaveScreen(f.ctx), 0);
    EXPECT_FALSE(dir.Exists("1.txt"));
    EXPECT_EQ(f.s->saveScreenCounter, 1);
}

// 30 numbered lines of 132 characters on a 132-column screen.
void FillWide(ScreenFixture& f) {
    std::string data;
    for (int i = 0; i < 30; ++i) {
        char head[8];
        std::snprintf(head, sizeof head, "L%02d", i);
        data += std::string(head) + std::string(129, char('a' + i % 26));
        // No line end follows the last line, so the screen does not scroll once more and L29 stays
        // on the bottom row.
        if (i < 29) data += "\r\n";
    }
    f.Feed(data);
}

TEST(SaveScrollBuffer, In132ColumnsKeepsTheFirst80Columns) {
    ScreenFixture f(132);
    FillWide(f);
    // Without lines above the screen the length check below would prove nothing about the
    // scrollback.
    ASSERT_GT(f.ctx->scrollPos, 0);
    TempDir dir;
    f.answers = {dir.File("dump.txt")};
    ASSERT_EQ(SaveScrollBuffer(f.ctx), 1);
    EXPECT_STREQ(f.s->traceFile, dir.File("dump.txt").c_str());
    EXPECT_EQ(f.requests[0].title, "Select Scroll Dump File Name");
    std::vector<std::string> lines = Lines(dir.Read("dump.txt"));
    // The dump holds the lines above the screen followed by the 24 screen rows, oldest first, each
    // cut from 132 to 80 characters.
    ASSERT_EQ(lines.size(), size_t(f.ctx->scrollPos + 24));
    for (const std::string& l : lines)
        EXPECT_EQ(l.size(), 80u);
    EXPECT_EQ(lines.front().substr(0, 3), "L00");
    EXPECT_EQ(lines.back().substr(0, 3), "L29");
}

TEST(ClearScrollBuffer, LeavesOnlyTheScreen) {
    ScreenFixture f(132);
    FillWide(f);
    // Both counts are read first because the call resets scrollPos. It returns the number of lines
    // it removed, and the emulator's own count must fall by the same amount.
    int before = f.ctx->emulator->scrollbackCount;
    int above = f.ctx->scrollPos;
    EXPECT_EQ(ClearScrollBuffer(f.ctx), above);
    EXPECT_EQ(f.ctx->scrollPos, 0);
    EXPECT_EQ(f.ctx->emulator->scrollbackCount, before - above);
    TempDir dir;
    ASSERT_EQ(WriteScrollBufferFile(f.ctx, dir.File("d.txt").c_str()), 1);
    std::vector<std::string> lines = Lines(dir.Read("d.txt"));
    ASSERT_EQ(lines.size(), 24u);
    EXPECT_EQ(lines.back().substr(0, 3), "L29");
}

TEST(ScrollBufferText, TrimsTrailingBlanksOfEveryLine) {
    ScreenFixture f;
    f.Feed("\x1b[1;1Hword   \x1b[2;1H  two");
    std::vector<std::string> lines = Lines(ScrollBufferText(f.ctx));
    // Rows that were never written still give an empty line each, so the count stays at 24. Only
    // trailing blanks go: the two in front of "two" are kept.
    ASSERT_EQ(lines.size(), 24u);
    EXPECT_EQ(lines[0], "word");
    EXPECT_EQ(lines[1], "  two");
    EXPECT_EQ(lines[2], "");
}

TEST(SaveScreen, WithoutALogDirectoryTheHomeDirectoryStandsForTheRoot) {
    ScreenFixture f;
    // Cancelling keeps the test from writing into the real home directory. The request is recorded
    // all the same, which is what the test reads.
    f.chooserOk = false;
    SaveScreen(f.ctx);
    ASSERT_EQ(f.requests.size(), 1u);
    EXPECT_EQ(f.requests[0].initial, HomeDirectory() + "1.txt");
}

// upload picks both the dialog title and the record field that is checked. "/srv/up" gains a
// separator, "/srv/down/" keeps the one it has, and "/" must not become "//".
struct DirectoryCase {
    bool upload;
    const char* chosen;
    const char* kept;
};

class DirectoryChooser : public testing::TestWithParam<DirectoryCase> {};

TEST_P(DirectoryChooser, KeepsTheDirectoryWithOneTrailingSeparator) {
    ScreenFixture f;
    f.answers = {GetParam().chosen};
    ASSERT_EQ(ChooseDirectory(f.ctx, GetParam().upload), 1);
    EXPECT_EQ(f.requests[0].title,
              GetParam().upload ? "Select UpLoad Directory" : "Select DownLoad Directory");
    EXPECT_STREQ(GetParam().upload ? f.s->uploadDir : f.s->downloadDir, GetParam().kept);
}

INSTANTIATE_TEST_SUITE_P(Dirs, DirectoryChooser,
                         testing::Values(DirectoryCase{true, "/srv/up", "/srv/up/"},
                                         DirectoryCase{false, "/srv/down/", "/srv/down/"},
                                         DirectoryCase{false, "/", "/"}));

struct FileKindCase {
    int kind;
    const char* filter;
    bool appendBox;
};

class FileChooserKinds : public testing::TestWithParam<FileKindCase> {};

TEST_P(FileChooserKinds, UseTheirFilterText) {
    ScreenFixture f;
    // The buffer works both ways: its text goes out as the proposed name, and the chosen path
    // replaces it on success.
    char path[64] = "start.txt";
    f.answers = {"/tmp/chosen.txt"};
    ASSERT_EQ(ChooseFile(f.ctx, 3006, GetParam().kind, path, sizeof path), 1);
    EXPECT_STREQ(path, "/tmp/chosen.txt");
    EXPECT_EQ(f.requests[0].initial, "start.txt");
    EXPECT_EQ(f.requests[0].filter, GetParam().filter);
    EXPECT_EQ(f.requests[0].appendBox, GetParam().appendBox);
}

// The filter texts are compared exactly, including the two blanks in "INI  Files". Of the kinds
// listed, only 6 offers the append box.
INSTANTIATE_TEST_SUITE_P(
    Kinds, FileChooserKinds,
    testing::Values(FileKindCase{1, "Text Files(*.txt)|*.txt|All Files (*.*)|*.*|", false},
                    FileKindCase{2, "EXE Files(*.exe)|*.exe|All Files (*.*)|*.*|", false},
                    FileKindCase{3, "All Files(*.*)|*.*|", false},
                    FileKindCase{5, "WAV Files(*.wav)|*.wav|All Files (*.*)|*.*|", false},
                    FileKindCase{6, "Text Files(*.txt)|*.txt|All Files (*.*)|*.*|", true},
                    FileKindCase{7, "All Files(*.*)|*.*|", false},
                    FileKindCase{8, "INI  Files(*.ini)|*.ini|All Files (*.*)|*.*|", false}));

} // namespace

namespace {

// A UTF-8 host: files and the clipboard hold the characters the cells show,
// in UTF-8, with LF line ends.
TEST(Utf8Host, SavedFilesAndTheClipboardAreUtf8WithLf) {
    ScreenFixture f;
    f.ctx->emulator->utf8Mode = 1;
    f.Feed("\x1b[1;1Hcaf\xc3\xa9 \xe2\x94\x80\xe2\x94\x90\x1b[2;1H\xe2\x82\xac 5");
    // The sizes used below count bytes, not cells: first is 12 bytes for 7 cells, and second is 5
    // bytes for 3 cells.
    const std::string first = "caf\xc3\xa9 \xe2\x94\x80\xe2\x94\x90", second = "\xe2\x82\xac 5";
    TempDir dir;
    ASSERT_EQ(WriteScreenFile(f.ctx, dir.File("screen.txt").c_str(), false), 1);
    std::string screen = dir.Read("screen.txt");
    EXPECT_EQ(screen.find('\r'), std::string::npos);
    EXPECT_EQ(std::count(screen.begin(), screen.end(), '\n'), 24);
    EXPECT_EQ(screen.substr(0, first.size() + 1), first + " ");
    // 12 + 5 + 3 is 20 bytes: both rows, the line end of each, and the line end of the empty third
    // row.
    EXPECT_EQ(ScrollBufferText(f.ctx).substr(0, first.size() + second.size() + 3),
              first + "\n" + second + "\n\n");
    ASSERT_EQ(WriteScrollBufferFile(f.ctx, dir.File("scroll.txt").c_str()), 1);
    EXPECT_EQ(dir.Read("scroll.txt").find('\r'), std::string::npos);
    f.Select(0, 0, 20);
    f.Select(1, 0, 20);
    // The 20 selected columns reach past both texts, so trailing blanks are dropped here too, and
    // no line end follows the last row.
    EXPECT_EQ(SelectedText(f.ctx), first + "\n" + second);
    EXPECT_EQ(CopySelection(f.term->notifyWindow, f.ctx), 1);
    EXPECT_EQ(GetClipboardUtf8(), first + "\n" + second);
}

} // namespace

// The X11 selection conventions and bracketed paste, driven by messages:
// word and row clicks, the Ctrl+Shift edit keys and what reaches the host
// when text is pasted. Off, each leaves the old behaviour.
#include "tests/unit/app/mainwnd_fixture.h"

#include "app/session/commands.h"
#include "app/session/session_control.h"
#include "app/shell/screen_actions.h"
#include "app/shell/x11_selection.h"
#include "platform/clipboard.h"
#include "platform/keys.h"
#include "platform/window.h"

#include <string>

namespace {

class X11SelectionTest : public MainWindowTest {
  protected:
    // The option goes into the settings file before Create, since the start is what reads it.
    bool CreateWith(int x11) {
        WriteSettings("X11SELECT=" + std::to_string(x11) + "\n");
        return Create();
    }
    // Hands the text to the window as if the host had sent it, so escape sequences work and no
    // connection is needed.
    void Show(const std::string& text) {
        ShowReceivedData(hwnd, reinterpret_cast<const unsigned char*>(text.data()),
                         int(text.size()));
    }
    // Turns a zero-based cell into a mouse position below the toolbar and button bar. The extra
    // pixel puts it inside the cell and not on its edge: with cells 8 wide, column 11 gives x =
    // 89, within 88 to 95.
    LPARAM At(int row, int col) const {
        int top = ctx->toolbarHeight + ctx->buttonBarHeight;
        return MAKELPARAM(unsigned(col * ctx->charWidth + 1),
                          unsigned(top + row * ctx->charHeight + 1));
    }
    void Click(int row, int col) {
        // The 1 is the held left button, which the release no longer reports.
        SendMessage(hwnd, WM_LBUTTONDOWN, 1, At(row, col));
        SendMessage(hwnd, WM_LBUTTONUP, 0, At(row, col));
    }
    // As the window system gives a double click: down, up, double, up.
    void DoubleClick(int row, int col) {
        Click(row, col);
        SendMessage(hwnd, WM_LBUTTONDBLCLK, 1, At(row, col));
        SendMessage(hwnd, WM_LBUTTONUP, 0, At(row, col));
    }
};

TEST(WordAround, RunsOfTextOrOfBlanks) {
    const unsigned char row[] = "ls -l /tmp/a.txt  x";
    // Leaves out the closing zero, so the row has 19 cells and its last index is 18.
    int n = int(sizeof row) - 1;
    struct Case {
        int col, first, last;
    } cases[] = {
        {0, 0, 1},    // "ls" from its first letter
        {1, 0, 1},    // and from its last
        {4, 3, 4},    // "-l"
        {10, 6, 15},  // a path is one word
        {16, 16, 17}, // the blanks between words are a run of their own
        {18, 18, 18}, // the last cell
        {99, 18, 18}, // beyond the row: its last cell
    };
    for (const Case& c : cases) {
        // Starting from -1, which no case expects, exposes a result that was never written.
        int first = -1, last = -1;
        WordAround(row, n, c.col, &first, &last);
        EXPECT_EQ(first, c.first) << c.col;
        EXPECT_EQ(last, c.last) << c.col;
    }
}

TEST_F(X11SelectionTest, DoubleClickSelectsAWordAndTripleClickTheRow) {
    ASSERT_TRUE(CreateWith(1));
    // The escape sequence counts from one, so row 3, column 1 is cell (2, 0) here. Column 11 is
    // then the last letter of "two", and the word runs from 9 to 17 because a colon does not end
    // it.
    Show("\x1b[3;1Hecho one two:three");
    DoubleClick(2, 11);
    EXPECT_EQ(SelectedText(ctx), "two:three");
    EXPECT_EQ(s->selDone, 1);
    // The third click lands within the double-click time.
    Click(2, 11);
    EXPECT_EQ(SelectedText(ctx), "echo one two:three");
    EXPECT_EQ(s->selDone, 1);
    // A single click later starts over and selects nothing.
    Click(2, 1);
    EXPECT_EQ(SelectedText(ctx), "");
    EXPECT_EQ(s->selDone, 0);
}

TEST_F(X11SelectionTest, TripleClickOnAnotherCellIsAFreshClick) {
    ASSERT_TRUE(CreateWith(1));
    Show("\x1b[3;1Hecho one two");
    DoubleClick(2, 6);
    EXPECT_EQ(SelectedText(ctx), "one");
    // Comes just as quickly as a real third click would, so the different cell is what keeps the
    // row from being selected.
    Click(2, 0);
    EXPECT_EQ(SelectedText(ctx), "");
}

TEST_F(X11SelectionTest, OffADoubleClickIsTwoClicks) {
    ASSERT_TRUE(CreateWith(0));
    EXPECT_EQ(s->x11Selection, 0);
    Show("\x1b[3;1Hecho one two");
    DoubleClick(2, 6);
    // Third click on the same cell, the sequence that selects the whole row when the option is on.
    Click(2, 6);
    EXPECT_EQ(SelectedText(ctx), "");
    EXPECT_EQ(s->selDone, 0);
}

// One key press under one pair of settings; name becomes the readable part of the test's name.
struct EditKeyCase {
    const char* name;
    int x11;
    int accelerators;
    bool control, shift;
    WPARAM vk;
    WPARAM expected; // 0: no command
};

class X11EditKeys : public MainWindowTest, public testing::WithParamInterface<EditKeyCase> {};

TEST_P(X11EditKeys, Table) {
    const EditKeyCase& c = GetParam();
    WriteSettings("X11SELECT=" + std::to_string(c.x11) +
                  "\nAccelerators=" + std::to_string(c.accelerators) + "\n");
    ASSERT_TRUE(Create());
    unsigned char keys[256] = {};
    if (c.control) keys[VK_CONTROL] = KEYSTATE_DOWN;
    if (c.shift) keys[VK_SHIFT] = KEYSTATE_DOWN;
    SetKeyboardState(keys);
    SpyCommands().clear();
    // The scan code is 1 for all the keys in the table, so the outcome has to rest on the virtual
    // key and the modifiers.
    SendMessage(hwnd, WM_KEYDOWN, c.vk, 0x00010001);
    ResetKeyboardState();
    EXPECT_EQ(SawCommand(CMD_COPY), c.expected == CMD_COPY);
    EXPECT_EQ(SawCommand(CMD_PASTE), c.expected == CMD_PASTE);
}

// With the conventions on, Shift+Insert pastes without the accelerators, while Ctrl+Insert still
// needs them to copy. Ctrl+C and Shift+C alone give no command, so they stay the host's.
INSTANTIATE_TEST_SUITE_P(
    Table, X11EditKeys,
    testing::Values(EditKeyCase{"ctrlShiftC", 1, 0, true, true, 'C', CMD_COPY},
                    EditKeyCase{"ctrlShiftV", 1, 0, true, true, 'V', CMD_PASTE},
                    EditKeyCase{"shiftIns", 1, 0, false, true, VK_INSERT, CMD_PASTE},
                    EditKeyCase{"ctrlCIsTheHosts", 1, 0, true, false, 'C', 0},
                    EditKeyCase{"shiftCIsTheHosts", 1, 0, false, true, 'C', 0},
                    EditKeyCase{"ctrlInsNeedsAccelerators", 1, 0, true, false, VK_INSERT, 0},
                    EditKeyCase{"ctrlInsWithAccelerators", 1, 1, true, false, VK_INSERT, CMD_COPY},
                    EditKeyCase{"offCtrlShiftC", 0, 0, true, true, 'C', 0},
                    EditKeyCase{"offCtrlShiftV", 0, 0, true, true, 'V', 0},
                    EditKeyCase{"offShiftIns", 0, 0, false, true, VK_INSERT, 0}),
    [](const testing::TestParamInfo<EditKeyCase>& i) { return std::string(i.param.name); });

// Ctrl+Shift+C types Ctrl+C as well; with the conventions on it must not
// reach the host (it would interrupt the program there), off it does.
class CtrlShiftC : public MainWindowTest, public testing::WithParamInterface<int> {};

TEST_P(CtrlShiftC, TypesCtrlCOnlyWithTheConventionsOff) {
    int x11 = GetParam();
    Peer peer;
    // A failed assertion inside ConnectTo leaves only that helper; this wrapper makes it end the
    // test too.
    ASSERT_NO_FATAL_FAILURE(ConnectTo(peer));
    // Set directly because ConnectTo has already created the window.
    s->x11Selection = x11;
    unsigned char keys[256] = {};
    keys[VK_CONTROL] = keys[VK_SHIFT] = KEYSTATE_DOWN;
    SetKeyboardState(keys);
    SendMessage(hwnd, WM_KEYDOWN, 'C', 0x002E0001);
    SendMessage(hwnd, WM_CHAR, 3, 0x002E0001);
    ResetKeyboardState();
    // The letter is a marker: TCP keeps the order, so once "a" has arrived, a Ctrl+C typed before
    // it would have arrived as well. That makes its absence provable without waiting for a
    // timeout.
    SendMessage(hwnd, WM_KEYDOWN, 'A', 0x001E0001);
    SendMessage(hwnd, WM_CHAR, 'a', 0x001E0001);
    EXPECT_TRUE(PumpUntil([&] {
        peer.Drain();
        return peer.Has("a");
    }));
    EXPECT_EQ(peer.Has("\x03"), x11 == 0) << peer.received;
}

INSTANTIATE_TEST_SUITE_P(OnAndOff, CtrlShiftC, testing::Values(1, 0));

// One pass is not enough. In the nested case, taking out the inner marker joins "\x1b[20" and "1~"
// into a new end marker, which has to go as well. Start markers and incomplete sequences stay.
TEST(BracketedPaste, EndMarkersInsideTheTextAreRemoved) {
    struct Case {
        const char* name;
        std::string in, inside;
    } cases[] = {
        {"plain", "ls\nrm x\n", "ls\nrm x\n"},
        {"empty", "", ""},
        {"injection", "\x1b[201~; touch pwned\n", "; touch pwned\n"},
        {"twice", "a\x1b[201~b\x1b[201~c", "abc"},
        {"nested", "\x1b[20\x1b[201~1~; id\n", "; id\n"},
        {"start marker kept", "\x1b[200~x", "\x1b[200~x"},
        {"near misses kept", "\x1b[201\x1b[2011~", "\x1b[201\x1b[2011~"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(BracketedPaste(c.in), "\x1b[200~" + c.inside + "\x1b[201~");
    }
}

// What reaches the host for a paste, by the option and the host's mode.
struct PasteCase {
    const char* name;
    int option;
    const char* hostSends;
    const char* expected;
};

class PasteToHost : public MainWindowTest, public testing::WithParamInterface<PasteCase> {};

TEST_P(PasteToHost, BracketedOnlyWhenTheHostAskedAndTheOptionAllows) {
    const PasteCase& c = GetParam();
    Peer peer;
    ASSERT_NO_FATAL_FAILURE(ConnectTo(peer, "BRACKETPASTE=" + std::to_string(c.option) + "\n"));
    EXPECT_EQ(ctx->emulator->bracketedPasteAllowed, c.option);
    // The cursor goes home before "ready" is written, so the y lands in cell 4. Seeing it there
    // means the mode sequences sent ahead of it have been handled.
    peer.Send(std::string(c.hostSends) + "\x1b[Hready");
    ASSERT_TRUE(PumpUntil([&] { return ctx->chars[4] == 'y'; }));
    // Drops whatever was sent while connecting, so that the paste can be compared exactly.
    peer.received.clear();
    std::string expected = c.expected;
    // The result counts the markers too: 3 bytes of text and 6 for each marker make 15 when
    // bracketed, 3 when not.
    EXPECT_EQ(PasteText(ctx, "a\nb"), int(expected.size()));
    EXPECT_TRUE(PumpUntil([&] {
        peer.Drain();
        return peer.received.size() >= expected.size();
    }));
    EXPECT_EQ(peer.received, expected);
}

// In the last case the string is split before its c because a hex escape takes all the hex digits
// that follow, and c is one. Joined, it would no longer be an escape byte and a letter.
INSTANTIATE_TEST_SUITE_P(
    Table, PasteToHost,
    testing::Values(PasteCase{"asked", 1, "\x1b[?2004h", "\x1b[200~a\nb\x1b[201~"},
                    PasteCase{"askedThenEnded", 1, "\x1b[?2004h\x1b[?2004l", "a\nb"},
                    PasteCase{"optionOff", 0, "\x1b[?2004h", "a\nb"},
                    PasteCase{"resetEnds", 1,
                              "\x1b[?2004h\x1b"
                              "c",
                              "a\nb"}),
    [](const testing::TestParamInfo<PasteCase>& i) { return std::string(i.param.name); });

} // namespace

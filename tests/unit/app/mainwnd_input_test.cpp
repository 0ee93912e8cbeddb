// Mouse and locator: reports as the host set them up, the cell under the
// mouse, and the real window's frame closing through the window procedure.
#include "tests/unit/app/mainwnd_fixture.h"

#include "app/settings/settings_file.h"
#include "app/shell/frame.h"
#include "platform/window.h"
#include "video/zelvideo.h"

#include <QWidget>

#include <unistd.h>

#include <string>

namespace {

// One call of BuildLocatorReport: the emulator's locator state, the mouse position in window
// pixels and the event number, then the expected report and the mode left behind.
struct LocatorCase {
    const char* name;
    int mode, units, events, c1;
    int x, y, event;
    const char* expected; // "" for no report
    int modeAfter;
};

class LocatorReports : public MainWindowTest, public testing::WithParamInterface<LocatorCase> {};

// The cell size and bar heights are set by hand, so the expected numbers do not depend on the font
// or the toolbar.
TEST_P(LocatorReports, Table) {
    const LocatorCase& c = GetParam();
    ASSERT_TRUE(Create());
    ctx->charWidth = 10;
    ctx->charHeight = 20;
    ctx->toolbarHeight = 30;
    ctx->buttonBarHeight = 0;
    EmulatorState* es = ctx->emulator;
    es->locatorMode = c.mode;
    es->locatorUnits = c.units;
    es->locatorEvents = c.events;
    es->c1Controls = c.c1;
    es->scrollbackCount = 1; // reports need a screen that has scrolled
    char out[64];
    int n = BuildLocatorReport(ctx, c.x, c.y, c.event, out, int(sizeof out));
    // Built from the returned length, so a result of 0 compares equal to the "" of the cases
    // without a report.
    EXPECT_EQ(std::string(out, size_t(n)), c.expected);
    EXPECT_EQ(es->locatorMode, c.modeAfter);
}

// A report reads event, 0, row, column, 1. In pixels, x 25 becomes column 26 and y 70 less the 30
// of the toolbar becomes row 41. Mode 2 falls to 0 after one report. An events value of 2 silences
// event 6 but not event 3, and 8 silences event 7. A position left of and above the screen is
// pulled to row 1, column 1. The "\x9b" literal is split because the digit after it would be read
// as part of the hex escape.
INSTANTIATE_TEST_SUITE_P(
    Table, LocatorReports,
    testing::Values(
        // Cells: column 25 / 10 = 2, row (70 - 30) / 20 = 2, both reported from 1.
        LocatorCase{"cells", 1, 0, 0, 0, 25, 70, 2, "\x1b[2;0;3;3;1&w", 1},
        LocatorCase{"pixels", 1, 1, 0, 0, 25, 70, 3, "\x1b[3;0;41;26;1&w", 1},
        LocatorCase{"c1", 1, 0, 0, 1, 0, 30, 1,
                    "\x9b"
                    "1;0;1;1;1&w",
                    1},
        LocatorCase{"oneShotEnds", 2, 0, 0, 0, 0, 30, 1, "\x1b[1;0;1;1;1&w", 0},
        LocatorCase{"offAnswersRequestAsZero", 0, 0, 0, 0, 0, 30, 1, "\x1b[0;0;1;1;1&w", 0},
        LocatorCase{"offIgnoresButtons", 0, 0, 0, 0, 0, 30, 2, "", 0},
        LocatorCase{"noDownReports", 1, 0, 2, 0, 0, 30, 6, "", 1},
        LocatorCase{"noUpReports", 1, 0, 8, 0, 0, 30, 7, "", 1},
        LocatorCase{"noDownStillUp", 1, 0, 2, 0, 0, 30, 3, "\x1b[3;0;1;1;1&w", 1},
        LocatorCase{"aboveTheScreenIsRowOne", 1, 0, 0, 0, -5, 0, 2, "\x1b[2;0;1;1;1&w", 1}),
    [](const testing::TestParamInfo<LocatorCase>& i) { return std::string(i.param.name); });

TEST_F(MainWindowTest, LocatorReportOfAClickReachesTheHost) {
    Peer peer;
    ASSERT_NO_FATAL_FAILURE(ConnectTo(peer));
    std::string lines;
    // More lines than the 24 rows, so the screen scrolls; without scrollback there would be no
    // report.
    for (int i = 0; i < 30; ++i)
        lines += "line\r\n";
    peer.Send(lines);
    ASSERT_TRUE(PumpUntil([this] { return ctx->emulator->scrollbackCount > 0; }));
    peer.received.clear();
    ctx->emulator->locatorMode = 1;
    // One pixel inside the cell with column index 4 and row index 2, which the host sees counted
    // from 1 as row 3, column 5.
    int x = ctx->charWidth * 4 + 1;
    int y = ctx->toolbarHeight + ctx->buttonBarHeight + ctx->charHeight * 2 + 1;
    SendMessage(hwnd, WM_LBUTTONDOWN, 1, MAKELPARAM(unsigned(x), unsigned(y)));
    EXPECT_TRUE(PumpUntil([&] {
        peer.Drain();
        return peer.Has("\x1b[2;0;3;5;1&w");
    }));
    // A click reported to the host must not start a selection as well.
    EXPECT_EQ(s->selecting, 0);
}

TEST_F(MainWindowTest, ClickModeTwoSendsTheCell) {
    Peer peer;
    ASSERT_NO_FATAL_FAILURE(ConnectTo(peer, "LMC=2\n"));
    ASSERT_EQ(s->leftClickMode, 2);
    // Column index 9 and row index 4 are sent as "5,10": row first, both counted from 1.
    int x = ctx->charWidth * 9 + 1;
    int y = ctx->toolbarHeight + ctx->buttonBarHeight + ctx->charHeight * 4 + 1;
    SendMessage(hwnd, WM_LBUTTONDOWN, 1, MAKELPARAM(unsigned(x), unsigned(y)));
    EXPECT_TRUE(PumpUntil([&] {
        peer.Drain();
        return peer.Has("\x1b}5,10\r");
    }));
}

// A position is stored as row * 132 + column, whatever number of columns is shown: row 1, column 2
// is 134 and row 3, column 7 is 403. Button down and up in the same cell leaves no finished
// selection.
TEST_F(MainWindowTest, ClickAndDragSelectsAndOneCellIsNone) {
    ASSERT_TRUE(Create());
    int top = ctx->toolbarHeight + ctx->buttonBarHeight;
    auto at = [&](int row, int col) {
        return MAKELPARAM(unsigned(col * ctx->charWidth + 1),
                          unsigned(top + row * ctx->charHeight + 1));
    };
    SendMessage(hwnd, WM_LBUTTONDOWN, 1, at(1, 2));
    EXPECT_EQ(s->selecting, 1);
    EXPECT_EQ(s->selAnchor, 1 * 132 + 2);
    SendMessage(hwnd, WM_LBUTTONUP, 0, at(1, 2));
    EXPECT_EQ(s->selecting, 0);
    EXPECT_EQ(s->selDone, 0);
    SendMessage(hwnd, WM_LBUTTONDOWN, 1, at(1, 2));
    SendMessage(hwnd, WM_MOUSEMOVE, 1, at(3, 7));
    SendMessage(hwnd, WM_LBUTTONUP, 0, at(3, 7));
    EXPECT_EQ(s->selEnd, 3 * 132 + 7);
    EXPECT_EQ(s->selDone, 1);
    // Far below the screen is its last row.
    SendMessage(hwnd, WM_LBUTTONDOWN, 1, at(200, 2));
    EXPECT_EQ(s->selAnchor, (ctx->rows - 1) * 132 + 2);
}

TEST_F(MainWindowTest, RealWindowClosesThroughItsFrame) {
    MainWindowParams params{SW_SHOWNORMAL, true};
    hwnd = CreateWindowOf("KelvaneSpyClass", kMainTitle, nullptr, &params);
    ASSERT_NE(hwnd, nullptr);
    ShowMainFrame(hwnd, SW_SHOWNORMAL);
    // The top-level widget around the window's own one; the check below makes sure that there
    // really is a separate frame to close.
    QWidget* frame = WindowWidget(hwnd)->window();
    ASSERT_NE(frame, WindowWidget(hwnd));
    SetSettingsReadOnly(true); // nothing of this test is worth keeping
    frame->close();            // asks; not connected, so the window goes
    EXPECT_TRUE(PumpUntil([this] { return !IsWindow(hwnd); }));
    hwnd = nullptr;
    // The end of the window posted a quit. TearDown runs the message loop to use it up.
    EXPECT_TRUE(QuitPending());
}

} // namespace

namespace {

TEST_F(MainWindowTest, TypedKeysReachTheHost) {
    Peer peer;
    ASSERT_NO_FATAL_FAILURE(ConnectTo(peer));
    // Each key is sent as a key-down and a character, because SendMessage goes straight to the
    // window procedure and no message loop turns the one into the other.
    SendMessage(hwnd, WM_KEYDOWN, 'A', 0x001E0001);
    SendMessage(hwnd, WM_CHAR, 'a', 0x001E0001);
    SendMessage(hwnd, WM_KEYDOWN, 0x0D, 0x001C0001);
    SendMessage(hwnd, WM_CHAR, 13, 0x001C0001);
    EXPECT_TRUE(PumpUntil(
        [&] {
            peer.Drain();
            return peer.Has("a\r");
        },
        3000))
        << peer.received;
}

} // namespace

namespace {

TEST_F(MainWindowTest, QuickBit0ClosesTheWindowWhenTheHostHangsUp) {
    Peer peer;
    ASSERT_NO_FATAL_FAILURE(ConnectTo(peer, "QUICK=1\n"));
    ASSERT_EQ(s->quickFlags, 1);
    close(peer.conn);
    // Marks the descriptor as closed, so that the destructor of Peer does not close the same
    // number again.
    peer.conn = -1;
    ASSERT_TRUE(PumpUntil([this] { return ctx->connected == 0; }));
    // Two seconds later the window closes by itself, without asking.
    EXPECT_TRUE(PumpUntil([this] { return !IsWindow(hwnd); }, 10000));
    hwnd = nullptr;
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(QuitPending());
}

} // namespace

namespace {

TEST_F(MainWindowTest, ScrollBackAndResetCursorReturnsToTheScreen) {
    Peer peer;
    ASSERT_NO_FATAL_FAILURE(ConnectTo(peer));
    std::string lines;
    for (int i = 0; i < 60; ++i)
        lines += "line " + std::to_string(i) + "\r\n";
    peer.Send(lines);
    // 30 lines are enough for the furthest view below, which is 24 lines back, so no step is cut
    // short by the top of the scrollback.
    ASSERT_TRUE(PumpUntil([this] { return ctx->emulator->scrollbackCount >= 30; }));
    SendMessage(hwnd, WM_VSCROLL, 0 /* line up */, 0);
    EXPECT_EQ(ctx->viewBackLines, 1);
    SendMessage(hwnd, WM_VSCROLL, 2 /* page up */, 0);
    // A page is one row less than the screen. With 24 rows the view goes from 1 to 24 lines back,
    // and the line down makes it 23.
    EXPECT_EQ(ctx->viewBackLines, 1 + ctx->rows - 1);
    SendMessage(hwnd, WM_VSCROLL, 1 /* line down */, 0);
    EXPECT_EQ(ctx->viewBackLines, ctx->rows - 1);
    SendMessage(hwnd, WM_COMMAND, 11004, 0);
    EXPECT_EQ(ctx->viewBackLines, 0);
}

} // namespace

namespace {

TEST_F(MainWindowTest, MinimisingTheMainWindowMinimisesItsFrame) {
    MainWindowParams params{SW_SHOWNORMAL, true};
    hwnd = CreateWindowOf("KelvaneSpyClass", kMainTitle, nullptr, &params);
    ASSERT_NE(hwnd, nullptr);
    ShowMainFrame(hwnd, SW_SHOWNORMAL);
    QWidget* frame = WindowWidget(hwnd)->window();
    // Sent to the inner window, but the frame has to take the state; an inner widget minimised by
    // itself would leave the frame standing on the desktop.
    ShowWindow(hwnd, SW_MINIMIZE); // as the connect does while a script waits
    EXPECT_TRUE(frame->isMinimized());
    EXPECT_FALSE(WindowWidget(hwnd)->isMinimized());
    ShowMainFrame(hwnd, SW_RESTORE);
    EXPECT_FALSE(frame->isMinimized());
}

} // namespace

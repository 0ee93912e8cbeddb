// The session log and the ASCII trace from the File and Tools menus: the
// commands ask for a file, then log, trace and replay a real telnet session.
#include "tests/unit/app/mainwnd_fixture.h"

#include "app/net/session_log.h"
#include "app/net/trace.h"
#include "app/session/choosers.h"
#include "app/session/commands.h"
#include "app/shell/menu.h"
#include "platform/window.h"

#include <string>

namespace {

std::string g_chosen; // what the user picks in the file chooser; empty cancels
std::string g_title;  // the title of the last chooser shown

class LogTraceWiringTest : public MainWindowTest {
  protected:
    // The hook reads g_chosen when a chooser is asked for, not when it is installed, so a test can
    // set the path after this call.
    void Connect(Peer& peer) {
        ConnectTo(peer);
        SetChooserHook([](ChooserRequest* r, std::string* answer) {
            g_title = r->title;
            *answer = g_chosen;
            return !g_chosen.empty();
        });
    }
    bool Checked(int command) {
        return GetMenuState(static_cast<HMENU>(s->hMenu), unsigned(command), MF_BYCOMMAND) &
               MF_CHECKED;
    }
    // The screen buffer keeps 132 cells for a row whatever the current width, so row 22 starts at
    // cell 22 * 132 = 2904. The string holds the ctx->cols cells in use.
    std::string Row(int row) {
        return std::string(reinterpret_cast<const char*>(ctx->chars) + row * 132,
                           size_t(ctx->cols));
    }
    void TearDown() override {
        // The variable outlives the fixture; a path left in it would answer the next test's
        // chooser.
        g_chosen.clear();
        SetChooserHook(nullptr);
        MainWindowTest::TearDown();
    }
};

TEST_F(LogTraceWiringTest, SessionLogKeepsEveryLineTheHostEnds) {
    Peer peer;
    Connect(peer);
    g_chosen = dir_ + "/session.txt";
    SendMessage(hwnd, WM_COMMAND, CMD_SESSION_LOGGING, 0);
    ASSERT_NE(ctx->captureFile, nullptr);
    EXPECT_EQ(g_title, "Select Log File Name");
    EXPECT_TRUE(Checked(CMD_SESSION_LOGGING));
    std::string lines;
    for (int i = 1; i <= 30; ++i)
        lines += "line " + std::to_string(i) + "\r\n";
    peer.Send(lines + "not ended");
    ASSERT_TRUE(PumpUntil([&] { return Row(22).rfind("line 30", 0) == 0; }));
    SendMessage(hwnd, WM_COMMAND, CMD_SESSION_LOGGING, 0); // off: the file is closed
    EXPECT_EQ(ctx->captureFile, nullptr);
    EXPECT_FALSE(Checked(CMD_SESSION_LOGGING));
    // The log must match byte for byte: the lines that scrolled off are in it, and the open line
    // is not.
    EXPECT_EQ(ReadFile(g_chosen), lines);
}

TEST_F(LogTraceWiringTest, CancelledChooserStartsNoLog) {
    Peer peer;
    Connect(peer);
    // g_chosen is empty here, so the hook reports a cancelled chooser for both commands.
    SendMessage(hwnd, WM_COMMAND, CMD_SESSION_LOGGING, 0);
    SendMessage(hwnd, WM_COMMAND, CMD_ASCII_TRACE, 0);
    EXPECT_EQ(ctx->captureFile, nullptr);
    EXPECT_FALSE(Checked(CMD_SESSION_LOGGING));
    EXPECT_FALSE(Checked(CMD_ASCII_TRACE));
}

TEST_F(LogTraceWiringTest, TraceRecordsTheSessionAndShowTraceReplaysIt) {
    Peer peer;
    Connect(peer);
    g_chosen = dir_ + "/trace.txt";
    SendMessage(hwnd, WM_COMMAND, CMD_ASCII_TRACE, 0);
    EXPECT_TRUE(Checked(CMD_ASCII_TRACE));
    EXPECT_EQ(g_title, "Select Trace File Name");
    peer.Send("\x1b[HReplayed text");
    ASSERT_TRUE(PumpUntil([&] { return Row(0).rfind("Replayed text", 0) == 0; }));
    // The second command switches the trace off, so the file is complete before it is read.
    SendMessage(hwnd, WM_COMMAND, CMD_ASCII_TRACE, 0);
    EXPECT_FALSE(Checked(CMD_ASCII_TRACE));
    std::string trace = ReadFile(g_chosen);
    EXPECT_NE(trace.find("< 0x0000"), std::string::npos) << trace;

    SendMessage(hwnd, WM_COMMAND, CMD_DISCONNECT, 0);
    // The text is cleared from the screen first; what row 0 shows afterwards can then only come
    // from the replay.
    SendMessage(hwnd, WM_COMMAND, CMD_CLEAR_SCREEN, 0);
    ASSERT_EQ(Row(0).find("Replayed"), std::string::npos);
    SendMessage(hwnd, WM_COMMAND, CMD_SHOW_TRACE, 0);
    EXPECT_EQ(Row(0).rfind("Replayed text", 0), 0u) << Row(0);
    // The replay runs without a session and must not start one.
    EXPECT_EQ(ctx->connected, 0);
}

TEST_F(LogTraceWiringTest, TraceIsClosedWhenTheWindowGoes) {
    Peer peer;
    Connect(peer);
    g_chosen = dir_ + "/trace.txt";
    SendMessage(hwnd, WM_COMMAND, CMD_ASCII_TRACE, 0);
    ASSERT_TRUE(TraceIsOpen());
    // The trace is still on at this point, so closing it is left to the window's end.
    DestroyQuietly();
    EXPECT_FALSE(TraceIsOpen());
}

} // namespace

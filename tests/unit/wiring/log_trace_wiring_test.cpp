// The session log and the ASCII trace from the File and Tools menus: the
// commands ask for a file, then log, trace and replay a real telnet session.
#include "tests/unit/app/mainwnd_fixture.h"

#include "app/net/session_log.h"
#include "app/shell/commands.h"
#include "app/shell/menu.h"
#include "app/shell/session_control.h"
#include "platform/window.h"

#include <cstdio>
#include <string>

namespace {

std::string g_chosen; // what the user picks in the file chooser; empty cancels

bool pickFile(HWND, int, char* path, int size) {
    if (g_chosen.empty()) return false;
    std::snprintf(path, size_t(size), "%s", g_chosen.c_str());
    return true;
}

class LogTraceWiringTest : public MainWindowTest {
  protected:
    void Connect(Peer& peer) {
        ConnectTo(peer);
        SessionHooks h = GetSessionHooks();
        h.chooseFile = pickFile;
        SetSessionHooks(h);
    }
    bool Checked(int command) {
        return GetMenuState(static_cast<HMENU>(s->hMenu), unsigned(command), MF_BYCOMMAND) &
               MF_CHECKED;
    }
    std::string Row(int row) {
        return std::string(reinterpret_cast<const char*>(ctx->chars) + row * 132,
                           size_t(ctx->cols));
    }
    void TearDown() override {
        g_chosen.clear();
        MainWindowTest::TearDown();
    }
};

TEST_F(LogTraceWiringTest, SessionLogKeepsEveryLineTheHostEnds) {
    Peer peer;
    Connect(peer);
    g_chosen = dir_ + "/session.txt";
    SendMessage(hwnd, WM_COMMAND, CMD_SESSION_LOGGING, 0);
    ASSERT_NE(ctx->captureFile, nullptr);
    EXPECT_TRUE(Checked(CMD_SESSION_LOGGING));
    std::string lines;
    for (int i = 1; i <= 30; ++i)
        lines += "line " + std::to_string(i) + "\r\n";
    peer.Send(lines + "not ended");
    ASSERT_TRUE(PumpUntil([&] { return Row(22).rfind("line 30", 0) == 0; }));
    SendMessage(hwnd, WM_COMMAND, CMD_SESSION_LOGGING, 0); // off: the file is closed
    EXPECT_EQ(ctx->captureFile, nullptr);
    EXPECT_FALSE(Checked(CMD_SESSION_LOGGING));
    EXPECT_EQ(ReadFile(g_chosen), lines);
}

TEST_F(LogTraceWiringTest, CancelledChooserStartsNoLog) {
    Peer peer;
    Connect(peer);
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
    peer.Send("\x1b[HReplayed text");
    ASSERT_TRUE(PumpUntil([&] { return Row(0).rfind("Replayed text", 0) == 0; }));
    SendMessage(hwnd, WM_COMMAND, CMD_ASCII_TRACE, 0);
    EXPECT_FALSE(Checked(CMD_ASCII_TRACE));
    std::string trace = ReadFile(g_chosen);
    EXPECT_NE(trace.find("< 0x0000"), std::string::npos) << trace;

    SendMessage(hwnd, WM_COMMAND, CMD_DISCONNECT, 0);
    SendMessage(hwnd, WM_COMMAND, CMD_CLEAR_SCREEN, 0);
    ASSERT_EQ(Row(0).find("Replayed"), std::string::npos);
    SendMessage(hwnd, WM_COMMAND, CMD_SHOW_TRACE, 0);
    EXPECT_EQ(Row(0).rfind("Replayed text", 0), 0u) << Row(0);
    EXPECT_EQ(ctx->connected, 0);
}

} // namespace

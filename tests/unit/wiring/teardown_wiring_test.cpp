// The terminal library's resources at the window's end.
#include "tests/unit/app/mainwnd_fixture.h"

#include "app/session/commands.h"
#include "app/session/session_control.h"
#include "platform/window.h"

namespace {

// Output held by Pause Display when the window goes: the library's copy of
// the held block must be freed with the screen, though the scroll-back is
// empty (a leak checker sees the difference).
TEST_F(MainWindowTest, HeldOutputAtTheEndIsReleased) {
    Peer peer;
    ConnectTo(peer);
    SendMessage(hwnd, WM_COMMAND, CMD_PAUSE_DISPLAY, 1);
    static const unsigned char text[] = "\r\nheld while paused";
    ShowReceivedData(hwnd, text, sizeof text - 1);
    ASSERT_NE(ctx->emulator->heldData, nullptr);
    ASSERT_EQ(ctx->emulator->scrollbackCount, 0);
    DestroyQuietly();
    EXPECT_FALSE(IsWindow(hwnd));
}

} // namespace

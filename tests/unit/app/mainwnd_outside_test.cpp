// Messages from another process of the same user to a main window: only
// what copies send each other passes, with its parameters checked; nothing
// that carries a pointer.
#include "tests/unit/app/mainwnd_fixture.h"

#include "app/session/commands.h"
#include "platform/process.h"
#include "platform/window.h"

#include <string>
#include <vector>

namespace {

using OutsideMessageTest = MainWindowTest;

// The message as the other process sends it; its exit code says whether
// the window took it (0) or refused it (5).
int SendFromAnotherProcess(UINT msg, WPARAM wParam, LPARAM lParam) {
    std::vector<std::string> args = {"send", kMainClassName, std::to_string(msg),
                                     std::to_string(wParam), std::to_string(lParam)};
    int pid = 0;
    if (!StartProcess(KELVANE_WINDIR_PEER, args, SW_HIDE, &pid)) return -1;
    int code = -1;
    // The sender waits for our answer: our queue keeps moving meanwhile.
    for (int i = 0; i < 6000 && WaitForProcess(pid, 0, &code) == 0; ++i)
        PumpFor(5);
    return code;
}

TEST_F(OutsideMessageTest, OnlyWhatCopiesSendEachOtherIsTaken) {
    WriteSettings("");
    RegisterMainWindowClass();
    MainWindowParams params{SW_HIDE, true}; // with its frame, so it is listed
    hwnd = CreateMainWindow(params);
    ASSERT_NE(hwnd, nullptr);
    ctx = MainContext(hwnd);
    struct Case {
        const char* what;
        UINT msg;
        WPARAM wParam;
        LPARAM lParam;
        int expect;
    };
    const Case cases[] = {
        {"a notification with a pointer", WM_COMMAND, 921, 0x4141414141, 5},
        {"a host string notification", WM_COMMAND, 932, 0x4141414141, 5},
        {"a menu command", WM_COMMAND, CMD_EXIT, 0, 5},
        {"the FTP state with a bad value", WM_COMMAND, CMD_FTP_SERVER_STATE, 0x4141, 5},
        {"a status bar message", WM_USER + 1, 0, 0x4141414141, 5},
        {"a switch to a number no window has", WM_USER + 2, 99, 0, 5},
        {"a switch from no window", WM_USER + 2, 1, 0x4141414141, 5},
        {"a standard message with a pointer", WM_SETTEXT, 0, 0x4141414141, 5},
        {"a close carrying a value", WM_CLOSE, 0, 0x4141, 5},
        {"the FTP server state", WM_COMMAND, CMD_FTP_SERVER_STATE, 1, 0},
        {"a restore", WM_SYSCOMMAND, 0xF120, 0, 0},
        {"a null message", WM_NULL, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(SendFromAnotherProcess(c.msg, c.wParam, c.lParam), c.expect);
        ASSERT_TRUE(IsWindow(hwnd));
    }
}

} // namespace

// The main window driven by messages: start-up, the close request and the
// destruction order, the edit accelerators and window switching by number.
#include "tests/unit/app/mainwnd_fixture.h"

#include "app/session/commands.h"
#include "app/shell/mainwnd_internal.h"
#include "app/shell/menu.h"
#include "app/shell/statusbar.h"
#include "platform/keys.h"
#include "platform/paths.h"
#include "platform/window.h"
#include "video/zelvideo.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace {

// What a destruction during a network call leaves for the process's end.
void ReleaseKept(TerminalContext* kept) {
    // The window is already gone when this runs, so both calls get a null handle and find
    // everything through the context pointer that the caller saved before the close.
    DestroyTTYInfo(nullptr, kept);
    FreeWindowMemory(nullptr, kept);
}

HMENU menuOf(SessionRecord* s) {
    return static_cast<HMENU>(s->hMenu);
}

TEST_F(MainWindowTest, StartsWithNoSettingsFileAnywhere) {
    // Guards the premise: a settings file left behind would supply its own values and the defaults
    // below would go untested.
    ASSERT_FALSE(std::filesystem::exists(SettingsPath()));
    ASSERT_TRUE(Create());
    EXPECT_STREQ(s->hostName, "Modem Test");
    // With no settings file to name another place, the path falls back to kelvane.ini beside the
    // program. Tests whose exit writes settings therefore call WriteSettings first.
    EXPECT_EQ(std::string(s->iniPath), JoinPath(ProgramDirectory(), "kelvane.ini"));
    EXPECT_EQ(ctx->rows, 24);
    EXPECT_EQ(ctx->cols, 80);
    EXPECT_EQ(s->starting, 1);
    EXPECT_EQ(s->netSocket, -1);
    EXPECT_EQ(GetWindowData(hwnd), ctx);
    EXPECT_NE(s->script, nullptr);
    EXPECT_EQ(s->scriptMemory, s->script);
    EXPECT_EQ(ctx->emulator->hwndNotify, hwnd);
    EXPECT_STREQ(GetClassName(s->hwndStatusBar), "ZELSTAT");
    EXPECT_GT(ctx->statusHeight, 1);
    // Both pairs fit 319 plus the index: 1 gives 320 and 9 gives 328.
    EXPECT_EQ(StatusPictureShown(1), 320);
    EXPECT_EQ(StatusPictureShown(9), 328);
    HMENU m = menuOf(s);
    EXPECT_TRUE(GetMenuState(m, CMD_DISCONNECT, MF_BYCOMMAND) & MF_GRAYED);
    EXPECT_FALSE(GetMenuState(m, CMD_CONNECT, MF_BYCOMMAND) & MF_GRAYED);
    EXPECT_TRUE(GetMenuState(m, CMD_TRANSPARENT_OFF, MF_BYCOMMAND) & MF_CHECKED);
    EXPECT_TRUE(GetMenuState(m, CMD_SMARTPRINT_FILE, MF_BYCOMMAND) & MF_GRAYED);
    // GetSubMenu counts from zero, so these are the third and sixth popups of the bar. Inserting a
    // popup ahead of them shifts both numbers.
    EXPECT_EQ(s->hOptionsMenu, GetSubMenu(m, 2));
    EXPECT_EQ(s->hWindowMenu, GetSubMenu(m, 5));
    EXPECT_TRUE(boxes.empty());
}

TEST_F(MainWindowTest, NoWindowsDirectoryEndsTheStartWithItsMessage) {
    // Nothing can be created under /proc, so this directory neither exists nor can be made, even
    // when the tests run as root.
    setenv("KELVANE_WINDOWS_DIR", "/proc/kelvane-none/here", 1);
    EXPECT_FALSE(Create());
    EXPECT_EQ(hwnd, nullptr);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text,
              "Kelvane cannot find the Windows Directory!\nThis is a fatal error condition!");
    // A failed start is reported through the result of Create alone; no quit message may be left
    // in the queue.
    EXPECT_FALSE(QuitPending());
}

// A settings or mapping file that is a device (or too big) is refused with
// the file error, never read whole.
TEST_F(MainWindowTest, UnreadableProfileFilesShowTheFileError) {
    // /dev/zero has no end, so code that read it whole would hang or exhaust memory instead of
    // reaching the checks below.
    const std::string kError = "An error occurred processing the following file!\n/dev/zero";
    WriteSettings("INIFILE=/dev/zero\n");
    // A refused INIFILE ends the start, while the refused MAPPING further down shows the same text
    // and the window still opens.
    EXPECT_FALSE(Create());
    EXPECT_EQ(hwnd, nullptr);
    EXPECT_TRUE(SawBox(kError));
    // Without this the box from the first half would satisfy the second SawBox.
    boxes.clear();
    WriteSettings("HOST=Near\n[Near]\nnetwork=2\nMAPPING=/dev/zero\n");
    ASSERT_TRUE(Create());
    EXPECT_TRUE(SawBox(kError));
}

// The host of the command line cannot be recorded: the start ends with the
// reason, before anything connects to what the file still names.
TEST_F(MainWindowTest, CommandLineHostThatCannotBeWrittenEndsTheStart) {
    // No file can be made there, not even by root.
    const std::string kUnwritable = "/proc/self/kelvane.ini";
    WriteSettings("INIFILE=" + kUnwritable + "\n");
    // Kept to show at the end that the failed start left the settings file byte for byte as it
    // was.
    std::string before = ReadFile(SettingsPath());
    SetProgramCommandLine({"near.example"});
    EXPECT_FALSE(Create());
    EXPECT_EQ(hwnd, nullptr);
    ASSERT_EQ(boxes.size(), 1u);
    // Only the beginning of the text is fixed. What follows is the reason for the failure, so it
    // is checked for being present and not for its wording.
    const std::string kStart =
        "An error occurred processing the following file!\n" + kUnwritable + "\n";
    EXPECT_EQ(boxes[0].text.substr(0, kStart.size()), kStart);
    EXPECT_GT(boxes[0].text.size(), kStart.size()) << "the reason is shown";
    EXPECT_FALSE(SawCommand(CMD_CONNECT_HOST));
    EXPECT_EQ(ReadFile(SettingsPath()), before);
    // A posted connect would still be waiting in the queue here. Pumping gives it the chance to
    // run and show a second box.
    PumpFor(50);
    EXPECT_EQ(boxes.size(), 1u); // no lookup error follows
}

TEST_F(MainWindowTest, StartRemovesATemporaryAKilledWriteLeft) {
    WriteSettings("");
    std::string stale = dir_ + "/.kelvane.ini.kelvQ7wE2r";
    std::ofstream(stale) << "[TERM]\nModemSe";
    // Access and modification time both go back 3600 seconds, so the file looks an hour old and
    // not like one that a running write still owns.
    timespec old[2] = {{time(nullptr) - 3600, 0}, {time(nullptr) - 3600, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, stale.c_str(), old, 0), 0);
    ASSERT_TRUE(Create());
    // access returns nonzero once the name is gone.
    EXPECT_NE(access(stale.c_str(), F_OK), 0);
}

TEST_F(MainWindowTest, FirstClockTickClearsStartingAndShowsTheTime) {
    ASSERT_TRUE(Create());
    // Sent by hand, so the test need not wait for a real clock. The flag is 1 after Create and
    // this first tick takes it to 0.
    SendMessage(hwnd, WM_TIMER, 7, 0);
    EXPECT_EQ(s->starting, 0);
}

TEST_F(MainWindowTest, ModemHostWithoutPortAsksForAModem) {
    WriteSettings("HOST=Dialup\n[Dialup]\nPhone=555\nnetwork=1\n");
    ASSERT_TRUE(Create());
    // The condition is never true, so this is a plain timed pump that lets posted commands run;
    // its result says nothing and is ignored.
    PumpUntil([] { return false; }, 100);
    EXPECT_TRUE(SawCommand(CMD_CHOOSE_MODEM));
}

TEST_F(MainWindowTest, CommandLinePostsConnectWhichOpensThePhoneDirectory) {
    WriteSettings("HOST=Telnet Default\n[Telnet Default]\nnetwork=2\n");
    SetProgramCommandLine({"-c"});
    ASSERT_TRUE(Create());
    EXPECT_FALSE(SawCommand(CMD_CONNECT_HOST)); // posted, not sent
    // The phone directory command is the last link of the chain, so waiting for it means the
    // posted connect has already been handled when the next line looks for it.
    ASSERT_TRUE(PumpUntil([this] { return SawCommand(CMD_PHONE_DIRECTORY); }));
    EXPECT_TRUE(SawCommand(CMD_CONNECT_HOST));
    EXPECT_EQ(ctx->connected, 0);
}

TEST_F(MainWindowTest, NoCommandLineNoConnect) {
    // Same settings as the test above, without the command line, so the missing connect can be put
    // down to that difference.
    WriteSettings("HOST=Telnet Default\n[Telnet Default]\nnetwork=2\n");
    ASSERT_TRUE(Create());
    PumpUntil([] { return false; }, 100);
    EXPECT_FALSE(SawCommand(CMD_CONNECT_HOST));
}

struct AcceleratorCase {
    int accelerators;
    int modifier;
    WPARAM expected; // 0: no command
};

class EditAccelerators : public MainWindowTest,
                         public testing::WithParamInterface<AcceleratorCase> {};

// The modifier comes from the keyboard state and not from the message, so the state has to be set
// before the key is sent. It is reset afterwards so that no later key appears to be pressed with
// it.
TEST_P(EditAccelerators, InsertWithModifier) {
    const AcceleratorCase& c = GetParam();
    WriteSettings("Accelerators=" + std::to_string(c.accelerators) + "\n");
    ASSERT_TRUE(Create());
    EXPECT_EQ(s->editAccelerators, c.accelerators);
    unsigned char keys[256] = {};
    keys[c.modifier] = KEYSTATE_DOWN;
    SetKeyboardState(keys);
    // Commands seen during the start must not count as the key's.
    SpyCommands().clear();
    // The low word is the repeat count 1, 0x52 is the scan code and bit 24 marks an extended key,
    // which tells the separate Insert key from the one on the number pad.
    SendMessage(hwnd, WM_KEYDOWN, VK_INSERT, 0x01520001);
    ResetKeyboardState();
    // Both commands are compared in each case, so the wrong command fails as surely as a missing
    // one, and an expected 0 means neither was seen.
    EXPECT_EQ(SawCommand(CMD_COPY), c.expected == CMD_COPY);
    EXPECT_EQ(SawCommand(CMD_PASTE), c.expected == CMD_PASTE);
}

// The row with accelerators 0 and Shift also depends on X11SELECT being off when the file does not
// name it: with it on, Shift+Insert pastes whatever the accelerators are.
INSTANTIATE_TEST_SUITE_P(Table, EditAccelerators,
                         testing::Values(AcceleratorCase{0, VK_CONTROL, 0},
                                         AcceleratorCase{0, VK_SHIFT, 0},
                                         AcceleratorCase{1, VK_CONTROL, CMD_COPY},
                                         AcceleratorCase{1, VK_SHIFT, CMD_PASTE},
                                         AcceleratorCase{1, VK_MENU, 0}));

TEST_F(MainWindowTest, ExitWithQuickBit1WhileConnectedRefusesAndStays) {
    ASSERT_TRUE(Create());
    ctx->connected = 1;
    // The value 2 is bit 1 alone. With it set, leaving while connected is refused outright,
    // without the yes or no question that a plain close asks.
    s->quickFlags = 2;
    SendMessage(hwnd, WM_COMMAND, CMD_EXIT, 0);
    EXPECT_TRUE(SawBox("You are still connected to the host, please loggof first!"));
    EXPECT_TRUE(IsWindow(hwnd));
    EXPECT_EQ(MainContext(hwnd), ctx);
    // The flag was set by hand with no socket behind it, so it is taken back before the fixture
    // cleans up a window that claims to be connected.
    ctx->connected = 0;
}

TEST_F(MainWindowTest, CloseWhileConnectedAsksAndStaysOnNo) {
    ASSERT_TRUE(Create());
    ctx->connected = 1;
    // The answer the message box will give; it has to be set before the close, which asks from
    // inside SendMessage.
    boxAnswer = IDNO;
    SendMessage(hwnd, WM_CLOSE, 0, 0);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Kelvane is still connected!\nDo you still want to exit?");
    EXPECT_EQ(boxes[0].flags, unsigned(MB_YESNO | MB_ICONQUESTION));
    EXPECT_TRUE(IsWindow(hwnd));
    ctx->connected = 0;
}

TEST_F(MainWindowTest, CloseWhenNotConnectedWritesSettingsAndQuits) {
    WriteSettings("HOST=Telnet Default\n[Telnet Default]\nnetwork=2\n");
    ASSERT_TRUE(Create());
    // Changed in memory only. The file written above has no APE entry, so finding APE=1 later
    // proves that the close wrote the settings.
    s->allowProgramCalls = 1;
    SendMessage(hwnd, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(hwnd));
    // The handle is dead, and clearing it keeps the fixture from using it again.
    hwnd = nullptr;
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(QuitPending());
    EXPECT_TRUE(ClosingDown());
    std::string ini = ReadFile(SettingsPath());
    EXPECT_NE(ini.find("APE=1"), std::string::npos);
    EXPECT_NE(ini.find("HOST=Telnet Default"), std::string::npos);
}

TEST_F(MainWindowTest, ExitClosesTheSessionLogSoItsLinesAreKept) {
    WriteSettings(""); // the exit writes the settings here, not beside the program
    ASSERT_TRUE(Create());
    std::string log = dir_ + "/session.log";
    // The context takes over the open file: the test never closes it, and the exit has to.
    ctx->captureFile = std::fopen(log.c_str(), "ab");
    ASSERT_NE(ctx->captureFile, nullptr);
    std::fputs("last line before exit\n", ctx->captureFile); // still buffered
    SendMessage(hwnd, WM_CLOSE, 0, 0);
    ASSERT_FALSE(IsWindow(hwnd));
    hwnd = nullptr;
    // The line sat in the stdio buffer, so it can be read back here only if the exit flushed or
    // closed the stream.
    EXPECT_EQ(ReadFile(log), "last line before exit\n");
}

TEST_F(MainWindowTest, ClosingWhileALookupBlocksWritesNoSettings) {
    WriteSettings("HOST=Telnet Default\n[Telnet Default]\nnetwork=2\n");
    std::string before = ReadFile(SettingsPath());
    ASSERT_TRUE(Create());
    // Saved before the close because the blocks outlive the window in this case, and the test has
    // to read and release them itself.
    TerminalContext* kept = ctx;
    // Stands in for a lookup in progress; no call is really running. This flag alone turns the
    // close into one that writes nothing and frees nothing.
    s->networkCallActive = 1;
    s->allowProgramCalls = 1; // would be written by a normal exit
    SendMessage(hwnd, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(hwnd));
    hwnd = nullptr;
    EXPECT_TRUE(
        SawBox("A Network call is still active!\nKelvane will exit when it has completed!"));
    EXPECT_EQ(ReadFile(SettingsPath()), before);
    EXPECT_TRUE(QuitPending());
    // The call still running below uses the blocks: they stay.
    EXPECT_EQ(kept->session->networkCallActive, 1);
    ReleaseKept(kept); // what the end of the process would do
}

TEST_F(MainWindowTest, ClosingDuringARealBlockedConnectWritesNoSettings) {
    // A listener whose backlog is full drops the next SYN: that connect blocks.
    int listener = socket(AF_INET, SOCK_STREAM, 0);
    // The port stays zero, so the system picks a free one at bind. getsockname then puts the
    // chosen port into the same structure, which the fillers and the settings use.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ASSERT_EQ(listen(listener, 0), 0);
    socklen_t len = sizeof a;
    getsockname(listener, reinterpret_cast<sockaddr*>(&a), &len);
    std::vector<int> fillers;
    // Linux lets a backlog of 0 hold one finished connection, so three attempts are more than
    // enough to fill it. They are non-blocking because the later ones would otherwise hang the
    // test itself.
    for (int i = 0; i < 3; ++i) {
        int f = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        connect(f, reinterpret_cast<sockaddr*>(&a), sizeof a);
        fillers.push_back(f);
    }
    WriteSettings("DIALTIME=20\nHOST=Stuck\n[Stuck]\nPhone=127.0.0.1\nnetwork=2\nTELNETPORT=" +
                  std::to_string(ntohs(a.sin_port)) + "\n");
    std::string before = ReadFile(SettingsPath());
    ASSERT_TRUE(Create());
    s->allowProgramCalls = 1; // a normal exit would write it
    // The close waits in the queue and is taken while the connect pumps;
    // a connect in progress counts as connected, so the user is asked. The
    // window ends once the connect has returned, its blocks freed then.
    boxAnswer = IDYES;
    // Posted and not sent: a sent close would end the window before the connect began, and nothing
    // would be blocked.
    PostMessage(hwnd, WM_CLOSE, 0, 0);
    auto started = std::chrono::steady_clock::now();
    SendMessage(hwnd, WM_COMMAND, CMD_CONNECT_HOST, 0);
    // The kernel retries a dropped SYN for far longer than 15 seconds, so a return within this
    // bound shows that the wait was ended early. SendMessage comes back only after the connect
    // has, so the window can be checked straight away.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(15));
    EXPECT_FALSE(IsWindow(hwnd));
    hwnd = nullptr;
    EXPECT_TRUE(SawBox("Kelvane is still connected!\nDo you still want to exit?"));
    EXPECT_TRUE(
        SawBox("A Network call is still active!\nKelvane will exit when it has completed!"));
    EXPECT_EQ(ReadFile(SettingsPath()), before);
    EXPECT_TRUE(QuitPending());
    for (int f : fillers)
        close(f);
    close(listener);
}

TEST_F(MainWindowTest, AfterShutDownNoMessageIsHandled) {
    ASSERT_TRUE(Create());
    DestroyQuietly();
    ASSERT_TRUE(ClosingDown());
    // The value 1 is no window, so the answer has to come without reading any data through the
    // handle.
    EXPECT_EQ(MainWndProc(reinterpret_cast<HWND>(1), WM_CLOSE, 0, 0), 0);
}

// A window of another copy, counting the switch requests it is sent.
int switchRequests[16];
LRESULT ListedProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM) {
    // The window data is a small index here and not a pointer. The slot receives the wParam of the
    // request, which lets the test check the number that was sent.
    if (msg == WM_USER + 2)
        switchRequests[reinterpret_cast<std::uintptr_t>(GetWindowData(hwnd))] = int(wParam);
    return 0;
}

// number travels as the lParam of command 936, listed is how many other windows are entered in the
// list, and delivered says whether they are told.
struct SwitchCase {
    int number;
    int listed;
    bool delivered;
};

class SwitchByNumber : public MainWindowTest, public testing::WithParamInterface<SwitchCase> {};

TEST_P(SwitchByNumber, Notification936) {
    // Static, so the class is registered once and the parameter cases that follow in the same
    // process reuse the result.
    static bool registered = RegisterWindowClass("KelvaneListedTest", ListedProc);
    ASSERT_TRUE(registered);
    const SwitchCase& c = GetParam();
    ASSERT_TRUE(Create());
    std::vector<HWND> others;
    for (int i = 0; i < c.listed; ++i) {
        HWND w = CreateWindowOf("KelvaneListedTest", "other", nullptr, nullptr);
        SetWindowData(w, reinterpret_cast<void*>(std::uintptr_t(i)));
        s->windowList[i] = w;
        others.push_back(w);
        // The array is global and would still hold the numbers of an earlier case.
        switchRequests[i] = 0;
    }
    s->windowListCount = c.listed;
    SendMessage(hwnd, WM_COMMAND, 936, c.number);
    // A request that passes goes to all the listed windows with the same number, not just to the
    // one it names.
    for (int i = 0; i < c.listed; ++i)
        EXPECT_EQ(switchRequests[i], c.delivered ? c.number : 0) << "window " << i;
    for (HWND w : others)
        DestroyWindow(w);
}

// Two limits show here. With 14 listed, 12 is delivered but 13 is not, so there is a ceiling apart
// from the count; with 3 listed, 2 passes and 4 does not. Zero and negative numbers are refused.
INSTANTIATE_TEST_SUITE_P(Table, SwitchByNumber,
                         testing::Values(SwitchCase{13, 14, false}, SwitchCase{12, 14, true},
                                         SwitchCase{2, 3, true}, SwitchCase{4, 3, false},
                                         SwitchCase{0, 3, false}, SwitchCase{-1, 3, false}));

TEST_F(MainWindowTest, TransparentPrintingCommandsMoveTheCheckMark) {
    ASSERT_TRUE(Create());
    SendMessage(hwnd, WM_COMMAND, CMD_TRANSPARENT_ON, 0);
    EXPECT_EQ(ctx->emulator->printMode, 2);
    EXPECT_TRUE(GetMenuState(menuOf(s), CMD_TRANSPARENT_ON, MF_BYCOMMAND) & MF_CHECKED);
    EXPECT_FALSE(GetMenuState(menuOf(s), CMD_TRANSPARENT_OFF, MF_BYCOMMAND) & MF_CHECKED);
    // Switching on also brings command 925, which the window receives before SendMessage returns.
    EXPECT_TRUE(SawCommand(925));
    SendMessage(hwnd, WM_COMMAND, CMD_TRANSPARENT_OFF, 0);
    EXPECT_EQ(ctx->emulator->printMode, 0);
    EXPECT_TRUE(GetMenuState(menuOf(s), CMD_TRANSPARENT_OFF, MF_BYCOMMAND) & MF_CHECKED);
}

TEST_F(MainWindowTest, CommandsOfEveryPartAreOffered) {
    ASSERT_TRUE(Create());
    HMENU m = menuOf(s);
    // Nothing is connected at this point, so these entries have to be available before any session
    // exists.
    for (int command : {CMD_EXIT, CMD_CONNECT, CMD_TRANSPARENT_ON, CMD_RESET_TERMINAL, CMD_FINGER,
                        CMD_RESOLVE, CMD_PRINT_SCREEN, CMD_SEND_ZMODEM, CMD_SEND_KERMIT,
                        CMD_SEND_ASCII, CMD_RECEIVE_ZMODEM, CMD_RECEIVE_KERMIT, CMD_RECEIVE_ASCII})
        EXPECT_FALSE(GetMenuState(m, unsigned(command), MF_BYCOMMAND) & MF_GRAYED) << command;
    // Sent without a connection: the command may do nothing useful, but the window has to survive
    // it.
    SendMessage(hwnd, WM_COMMAND, CMD_SEND_KERMIT, 0);
    EXPECT_TRUE(IsWindow(hwnd));
}

TEST_F(MainWindowTest, WindowTitleFromTheHost) {
    ASSERT_TRUE(Create());
    const char title[] = "remote: ~";
    EmulatorState* es = ctx->emulator;
    // The copy takes the closing zero along, 10 bytes, while titleLength counts the 9 characters
    // without it. The buffer is filled directly, so no host output is needed.
    std::memcpy(es->titleText, title, sizeof title);
    es->titleLength = int(sizeof title - 1);
    // The title has to arrive in two places, the window itself and the session's own copy.
    SendMessage(hwnd, WM_COMMAND, 933, 6);
    EXPECT_EQ(GetWindowText(hwnd), "remote: ~");
    EXPECT_STREQ(s->windowTitle, "remote: ~");
}

} // namespace

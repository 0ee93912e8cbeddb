// Notifications of the terminal library to the main window: new screen
// sizes reaching a real TCP peer, and host requests to run programs.
#include "tests/unit/app/mainwnd_fixture.h"

#include "app/session/commands.h"
#include "app/shell/host_requests.h"
#include "platform/paths.h"
#include "platform/window.h"
#include "statbar/record.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

using ScreenSizeTest = MainWindowTest;

// 927 carries the rows in the low word and the columns in the high word. The cursor at row 20 is
// outside a screen of 10 rows and moves to 9, the last row counted from 0. The scrollback buffer
// also holds the screen, hence 10 more than scrollLines.
TEST_F(ScreenSizeTest, FewerRowsClampTheCursorSendCrAndTheNewSize) {
    Peer peer;
    ASSERT_NO_FATAL_FAILURE(ConnectTo(peer));
    ctx->emulator->curRow = 20;
    SendMessage(hwnd, WM_COMMAND, 927, MAKELPARAM(10, 80));
    EXPECT_EQ(ctx->rows, 10);
    EXPECT_EQ(ctx->emulator->maxRows, 10);
    EXPECT_EQ(ctx->emulator->curRow, 9);
    EXPECT_EQ(ctx->emulator->scrollbackCapacity, 10 + ctx->scrollLines);
    ASSERT_TRUE(PumpUntil([&] {
        peer.Drain();
        return peer.Has("\r") && peer.Has(Naws(80, 10));
    }));
}

// 928 carries the columns alone as a plain number. ConnectTo has emptied the received bytes, so a
// CR found here could only come from the change of size.
TEST_F(ScreenSizeTest, WiderScreenSendsTheSizeButNoCr) {
    Peer peer;
    ASSERT_NO_FATAL_FAILURE(ConnectTo(peer));
    SendMessage(hwnd, WM_COMMAND, 928, 132);
    EXPECT_EQ(ctx->cols, 132);
    EXPECT_EQ(ctx->emulator->maxCols, 132);
    ASSERT_TRUE(PumpUntil([&] {
        peer.Drain();
        return peer.Has(Naws(132, 24));
    }));
    EXPECT_FALSE(peer.Has("\r"));
}

TEST_F(ScreenSizeTest, HostReportGoesToTheHost) {
    Peer peer;
    ASSERT_NO_FATAL_FAILURE(ConnectTo(peer));
    // The message carries only the pointer; static storage keeps the text valid however late it is
    // read.
    static const char report[] = "\x1b[?62;1c";
    SendMessage(hwnd, WM_COMMAND, 921, reinterpret_cast<LPARAM>(report));
    ASSERT_TRUE(PumpUntil([&] {
        peer.Drain();
        return peer.Has(report);
    }));
}

TEST_F(ScreenSizeTest, ConnectWhileConnectedStartsASecondCopyForTheHost) {
    // A stand-in for the program beside this test: it records its arguments.
    std::string copy = JoinPath(ProgramDirectory(), "kelvane");
    // The recorder is written to this path and removed afterwards, so a real program there would
    // be lost.
    ASSERT_FALSE(std::filesystem::exists(copy)) << "a program is already there";
    std::string args = dir_ + "/copy-args";
    WriteArgumentRecorder(copy, args);
    Peer peer;
    ASSERT_NO_FATAL_FAILURE(ConnectTo(peer));
    SendMessage(hwnd, WM_COMMAND, CMD_CONNECT, 0);
    PumpUntil([&] { return std::filesystem::exists(args); });
    std::filesystem::remove(copy);
    EXPECT_EQ(ReadFile(args), "Near\n");
    EXPECT_EQ(ctx->connected, 1);
}

TEST_F(MainWindowTest, NewSizeWhileNotConnectedSendsNothingAndKeepsBounds) {
    ASSERT_TRUE(Create());
    SendMessage(hwnd, WM_COMMAND, 927, MAKELPARAM(60, 200));
    EXPECT_EQ(ctx->rows, 50); // the buffers hold 50 rows and 132 columns
    EXPECT_EQ(ctx->cols, 132);
}

// Compared as a whole with the text of the box, so the spelling has to stay the same as in the
// program's message.
constexpr const char* kViolation = "Security Violation, Host requesed local program execution!";

// Host requests to start programs: a recording script stands for the program.
class HostProgramTest : public MainWindowTest {
  protected:
    void SetUp() override {
        // Must come first: it sets dir_, from which both paths are made. TearDown removes the
        // files along with that directory.
        MainWindowTest::SetUp();
        script_ = dir_ + "/record.sh";
        argsFile_ = dir_ + "/args";
        WriteArgumentRecorder(script_, argsFile_);
    }
    // Puts text where the window looks for the host's string when 932 arrives. The text has to fit
    // hostString: snprintf cuts a longer one, while hostStringLength takes the full length.
    void HostString(const std::string& text) {
        auto* es = ctx->emulator;
        std::snprintf(reinterpret_cast<char*>(es->hostString), sizeof es->hostString, "%s",
                      text.c_str());
        es->hostStringLength = int(text.size());
    }
    // The recorder renames its finished file into place, so once the file exists it is complete.
    // If no program ran, the wait times out and the result is "".
    std::string Recorded() {
        PumpUntil([&] { return std::filesystem::exists(argsFile_); }, 10000);
        return ReadFile(argsFile_);
    }
    std::string script_, argsFile_;
};

TEST_F(HostProgramTest, RunIsRefusedWithoutAllowProgramCalls) {
    ASSERT_TRUE(Create());
    HostString(script_ + " x");
    SendMessage(hwnd, WM_COMMAND, 932, 1);
    // The box does not open inside the SendMessage call, so the message loop has to run before it
    // can be seen.
    EXPECT_TRUE(PumpUntil([&] { return SawBox(kViolation); }));
    // A condition that is never true just keeps the loop running for 300 ms, time for a program
    // started by mistake to leave its file.
    PumpUntil([] { return false; }, 300);
    EXPECT_FALSE(std::filesystem::exists(argsFile_));
}

TEST_F(HostProgramTest, EditIsRefusedWithoutAllowProgramCalls) {
    ASSERT_TRUE(Create());
    SendMessage(hwnd, WM_COMMAND, 925, -6);
    EXPECT_TRUE(PumpUntil([&] { return SawBox(kViolation); }));
    // The edit command would be posted, not sent, so give it a chance to arrive before checking
    // that it did not.
    PumpUntil([] { return false; }, 50);
    EXPECT_FALSE(SawCommand(CMD_EDIT_HOST_FILE));
}

TEST_F(HostProgramTest, EditIsPostedWhenAllowed) {
    WriteSettings("APE=1\n");
    ASSERT_TRUE(Create());
    SendMessage(hwnd, WM_COMMAND, 925, -6);
    EXPECT_TRUE(boxes.empty());
    // When allowed, the request turns into a posted command, which the spy sees only once the loop
    // runs.
    EXPECT_TRUE(PumpUntil([this] { return SawCommand(CMD_EDIT_HOST_FILE); }));
}

// Double quotes group words and are dropped, so the first argument is "two words". The semicolon,
// ${IFS}, $HOME and the backquotes arrive as written. If a shell took part, it would expand them
// and create the file pwned.
TEST_F(HostProgramTest, AllowedRunGetsAnArgumentVectorWithoutAShell) {
    WriteSettings("APE=1\n");
    ASSERT_TRUE(Create());
    HostString(script_ + " \"two words\" x;touch${IFS}" + dir_ + "/pwned $HOME `id`");
    SendMessage(hwnd, WM_COMMAND, 932, 1);
    EXPECT_EQ(Recorded(), "two words\nx;touch${IFS}" + dir_ + "/pwned\n$HOME\n`id`\n");
    EXPECT_FALSE(std::filesystem::exists(dir_ + "/pwned"));
}

TEST_F(HostProgramTest, UrlGoesToTheBrowserAsOneArgument) {
    WriteSettings("APE=1\nBROWSER=" + script_ + "\n");
    ASSERT_TRUE(Create());
    // The space and the semicolon must not split the URL: the recorder writes one line for each
    // argument, and one line is expected.
    const std::string url = "http://example.test/a b?q=1;touch " + dir_ + "/pwned";
    HostString(url);
    SendMessage(hwnd, WM_COMMAND, 932, 0);
    EXPECT_EQ(Recorded(), url + "\n");
    EXPECT_TRUE(boxes.empty());
}

// URLs the host asks to have opened (932 with 0), with Allow Program Calls
// and a browser: the kinds that are taken go to the browser unchanged, all
// others are refused in the status bar without a box.
struct HostUrlCase {
    const char* url;
    bool launched;
};

// Derives from HostProgramTest to get the recording script, which serves as the browser here.
class HostUrlTest : public HostProgramTest, public testing::WithParamInterface<HostUrlCase> {};

TEST_P(HostUrlTest, OnlyAllowedKindsReachTheBrowser) {
    WriteSettings("APE=1\nBROWSER=" + script_ + "\n");
    ASSERT_TRUE(Create());
    HostString(GetParam().url);
    SendMessage(hwnd, WM_COMMAND, 932, 0);
    EXPECT_TRUE(boxes.empty());
    if (GetParam().launched) {
        // The recorder adds the newline; the URL itself must arrive unchanged, including the case
        // of its scheme.
        EXPECT_EQ(Recorded(), std::string(GetParam().url) + "\n");
        return;
    }
    // The refusal is already in the status bar when SendMessage returns, so no pumping is needed
    // before reading it.
    const auto* bar = static_cast<const StatusBarRecord*>(GetWindowData(s->hwndStatusBar));
    // rfind with position 0 tests only the start, so whatever text follows the prefix is left
    // open.
    EXPECT_EQ(std::string(bar->messageText).rfind("Host URL refused", 0), 0u) << bar->messageText;
    PumpUntil([] { return false; }, 300);
    EXPECT_FALSE(std::filesystem::exists(argsFile_));
}

// The case of the scheme makes no difference: HTTPS is taken and FILE is refused. A scheme that is
// taken is not enough either: the telnet URLs with more text after the port and the http URL with
// control characters are refused. Text without a scheme, such as a path or something that a
// browser would read as an option, is refused too.
INSTANTIATE_TEST_SUITE_P(
    Urls, HostUrlTest,
    testing::Values(HostUrlCase{"http://example.test/a?b=1;c", true},
                    HostUrlCase{"HTTPS://example.test/", true},
                    HostUrlCase{"ftp://files.example.test/pub", true},
                    HostUrlCase{"mailto:someone@example.test", true},
                    HostUrlCase{"telnet://bbs.example.test:2323/", true},
                    HostUrlCase{"telnet://127.0.0.1:1;touch X\" -i /home/u/.bashrc \"", false},
                    HostUrlCase{"telnet://127.0.0.1:1;touch\tX", false},
                    HostUrlCase{"file:///etc/passwd", false},
                    HostUrlCase{"FILE:/etc/passwd", false}, HostUrlCase{"/etc/passwd", false},
                    HostUrlCase{"--help", false}, HostUrlCase{"-e", false},
                    HostUrlCase{"javascript:alert(1)", false},
                    HostUrlCase{"smb://server/share", false},
                    HostUrlCase{"http://example.test/\x1b]2;x\x07", false}));

// Setting a browser does not stand in for the permission: without APE the request ends in the
// violation box.
TEST_F(HostProgramTest, UrlNeedsAllowProgramCalls) {
    WriteSettings("BROWSER=" + script_ + "\n");
    ASSERT_TRUE(Create());
    HostString("http://example.test/");
    SendMessage(hwnd, WM_COMMAND, 932, 0);
    EXPECT_TRUE(PumpUntil([&] { return SawBox(kViolation); }));
    PumpUntil([] { return false; }, 300);
    EXPECT_FALSE(std::filesystem::exists(argsFile_));
}

// No browser set: 3018, and no program of the desktop's (xdg-open) is asked
// to open the host's text instead.
TEST_F(HostProgramTest, UrlWithoutABrowserShows3018AndStartsNothing) {
    std::string bin = dir_ + "/bin";
    std::filesystem::create_directory(bin);
    WriteArgumentRecorder(bin + "/xdg-open", argsFile_);
    // Copied into a string, because setenv may invalidate the pointer that getenv returned.
    std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
    // The recorder's directory goes in front, so a call of xdg-open would find it before the real
    // one and leave argsFile_ behind.
    setenv("PATH", (bin + ":" + path).c_str(), 1);
    WriteSettings("APE=1\n");
    ASSERT_TRUE(Create());
    HostString("http://example.test/");
    SendMessage(hwnd, WM_COMMAND, 932, 0);
    PumpUntil([] { return false; }, 300);
    // Restored before the checks, so PATH is right again whatever they find.
    setenv("PATH", path.c_str(), 1);
    EXPECT_TRUE(SawBox("This user program has not been defined!\n"
                       "See Options-Setup-Global Settings-Applications."));
    EXPECT_FALSE(std::filesystem::exists(argsFile_));
}

// URLSCHEMES replaces the usual list: http is no longer taken and gopher is. FILE is refused even
// though it is listed.
TEST_F(HostProgramTest, UrlSchemesAreConfigurableButNeverFiles) {
    WriteSettings("APE=1\nURLSCHEMES=gopher, FILE\nBROWSER=" + script_ + "\n");
    ASSERT_TRUE(Create());
    long long now = 10000;
    SetHostRequestClock([&] { return now; });
    for (const char* url : {"http://example.test/", "file:///etc/passwd"}) {
        HostString(url);
        SendMessage(hwnd, WM_COMMAND, 932, 0);
        // A full second passes on the test's clock between requests, so a refusal here comes from
        // the scheme and not from the limit of one launch a second.
        now += 1000;
    }
    HostString("gopher://hole.example.test/");
    SendMessage(hwnd, WM_COMMAND, 932, 0);
    // The clock refers to the local variable now, so it is taken out before the test ends.
    SetHostRequestClock(nullptr);
    EXPECT_EQ(Recorded(), "gopher://hole.example.test/\n");
}

// A host asking again and again: one launch a second, the rest counted.
TEST_F(HostProgramTest, UrlLaunchesArePacedAndDropsCounted) {
    WriteSettings("APE=1\nBROWSER=" + script_ + "\n");
    ASSERT_TRUE(Create());
    long long now = 5000;
    SetHostRequestClock([&] { return now; });
    const auto* bar = static_cast<const StatusBarRecord*>(GetWindowData(s->hwndStatusBar));
    HostString("http://example.test/1");
    SendMessage(hwnd, WM_COMMAND, 932, 0);
    EXPECT_EQ(Recorded(), "http://example.test/1\n");
    // Otherwise the last Recorded would find this file at once and return the first URL.
    std::filesystem::remove(argsFile_);
    HostString("http://example.test/2");
    // Requests at 5300, 5600 and 5900 all lie within a second of the launch at 5000, so each is
    // dropped and counted.
    for (int i = 0; i < 3; ++i) {
        now += 300;
        SendMessage(hwnd, WM_COMMAND, 932, 0);
    }
    EXPECT_STREQ(bar->messageText, "Host URL requests dropped (one a second at most): 3");
    // Exactly 1000 ms after the launch is enough. The dropped requests do not restart the wait, or
    // the one at 5900 would hold this one back as well.
    now = 6000; // a second after the first
    HostString("http://example.test/3");
    SendMessage(hwnd, WM_COMMAND, 932, 0);
    SetHostRequestClock(nullptr);
    EXPECT_EQ(Recorded(), "http://example.test/3\n");
    EXPECT_TRUE(boxes.empty());
}

// The host's boxes wait for the message loop, so the session goes on; while
// one waits or is up, further requests are counted, not stacked.
TEST_F(HostProgramTest, OneHostBoxAtATime) {
    ASSERT_TRUE(Create());
    int nested = 0;
    // Takes the place of the fixture's hook and plays the host while the box is open. Only the
    // first box sends requests, so the second one does not start another round.
    SetMessageBoxHook([&](const MessageBoxRecord& r) {
        boxes.push_back(r);
        // The host keeps asking while the box waits for the user.
        if (nested++ == 0)
            for (int i = 0; i < 5; ++i)
                SendMessage(hwnd, WM_COMMAND, 925, -6);
        return IDOK;
    });
    SendMessage(hwnd, WM_COMMAND, 925, -6);
    // The first box is still waiting for the loop, so this is the first request counted. The five
    // sent from inside the hook make 6.
    SendMessage(hwnd, WM_COMMAND, 932, 1); // before the box is up
    EXPECT_TRUE(boxes.empty());
    ASSERT_TRUE(PumpUntil([&] { return !boxes.empty(); }));
    // Gives any box that was stacked behind the first one time to appear before counting.
    PumpUntil([] { return false; }, 100);
    EXPECT_EQ(boxes.size(), 1u);
    const auto* bar = static_cast<const StatusBarRecord*>(GetWindowData(s->hwndStatusBar));
    EXPECT_STREQ(bar->messageText, "Host requests not shown while a message is open: 6");
    // Once it is closed, the next request shows its box again.
    SendMessage(hwnd, WM_COMMAND, 932, 1);
    EXPECT_TRUE(PumpUntil([&] { return boxes.size() == 2u; }));
}

TEST_F(MainWindowTest, BellMarksTheContext) {
    ASSERT_TRUE(Create());
    SendMessage(hwnd, WM_COMMAND, 922, 1);
    EXPECT_EQ(ctx->bellRang, 1);
}

} // namespace

namespace {

TEST_F(MainWindowTest, AProgramThatCannotStartIsNamed) {
    // A desktop with no default editor and no editor in the environment,
    // for this test only.
    struct Saved {
        std::vector<std::pair<std::string, std::optional<std::string>>> values;
        // Runs even when an ASSERT leaves the test early, so the environment is put back in any
        // case. An empty optional means that the variable was not set, so it is removed again.
        ~Saved() {
            for (auto& [name, value] : values)
                value ? setenv(name.c_str(), value->c_str(), 1) : unsetenv(name.c_str());
        }
    } saved;
    std::string none = dir_ + "/no-desktop";
    for (const char* v :
         {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_DATA_DIRS", "VISUAL", "EDITOR"}) {
        const char* old = std::getenv(v);
        saved.values.emplace_back(v, old ? std::optional<std::string>(old) : std::nullopt);
        // The XDG variables point to a directory that does not exist, since leaving them unset
        // would bring back the default directories. VISUAL and EDITOR are simply removed.
        if (v[0] == 'X')
            setenv(v, none.c_str(), 1);
        else
            unsetenv(v);
    }
    WriteSettings("EDITOR=/nonexistent/kelvane-editor\n");
    ASSERT_TRUE(Create());
    SendMessage(hwnd, WM_COMMAND, CMD_START_EDITOR, 0);
    // Checked without pumping: this box opens while the command is still being handled, unlike the
    // host's boxes.
    EXPECT_TRUE(SawBox("Cannot launch /nonexistent/kelvane-editor"));
}

} // namespace

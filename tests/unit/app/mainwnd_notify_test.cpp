// Notifications of the terminal library to the main window: new screen
// sizes reaching a real TCP peer, and host requests to run programs.
#include "tests/unit/app/mainwnd_fixture.h"

#include "app/shell/commands.h"
#include "platform/paths.h"
#include "platform/window.h"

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

// Host requests to start programs: a recording script stands for the program.
class HostProgramTest : public MainWindowTest {
  protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        script_ = dir_ + "/record.sh";
        argsFile_ = dir_ + "/args";
        WriteArgumentRecorder(script_, argsFile_);
    }
    void HostString(const std::string& text) {
        auto* es = ctx->emulator;
        std::snprintf(reinterpret_cast<char*>(es->hostString), sizeof es->hostString, "%s",
                      text.c_str());
        es->hostStringLength = int(text.size());
    }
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
    EXPECT_TRUE(SawBox("Security Violation, Host requesed local program execution!"));
    PumpUntil([] { return false; }, 300);
    EXPECT_FALSE(std::filesystem::exists(argsFile_));
}

TEST_F(HostProgramTest, EditIsRefusedWithoutAllowProgramCalls) {
    ASSERT_TRUE(Create());
    SendMessage(hwnd, WM_COMMAND, 925, -6);
    EXPECT_TRUE(SawBox("Security Violation, Host requesed local program execution!"));
    PumpUntil([] { return false; }, 50);
    EXPECT_FALSE(SawCommand(CMD_EDIT_HOST_FILE));
}

TEST_F(HostProgramTest, EditIsPostedWhenAllowed) {
    WriteSettings("APE=1\n");
    ASSERT_TRUE(Create());
    SendMessage(hwnd, WM_COMMAND, 925, -6);
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(PumpUntil([this] { return SawCommand(CMD_EDIT_HOST_FILE); }));
}

TEST_F(HostProgramTest, AllowedRunGetsAnArgumentVectorWithoutAShell) {
    WriteSettings("APE=1\n");
    ASSERT_TRUE(Create());
    HostString(script_ + " \"two words\" x;touch${IFS}" + dir_ + "/pwned $HOME `id`");
    SendMessage(hwnd, WM_COMMAND, 932, 1);
    EXPECT_EQ(Recorded(), "two words\nx;touch${IFS}" + dir_ + "/pwned\n$HOME\n`id`\n");
    EXPECT_FALSE(std::filesystem::exists(dir_ + "/pwned"));
}

TEST_F(HostProgramTest, UrlGoesToTheBrowserAsOneArgument) {
    WriteSettings("BROWSER=" + script_ + "\n");
    ASSERT_TRUE(Create());
    const std::string url = "http://example.test/a b?q=1;touch " + dir_ + "/pwned";
    HostString(url);
    SendMessage(hwnd, WM_COMMAND, 932, 0);
    EXPECT_EQ(Recorded(), url + "\n");
    EXPECT_TRUE(boxes.empty());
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
        if (v[0] == 'X')
            setenv(v, none.c_str(), 1);
        else
            unsetenv(v);
    }
    WriteSettings("EDITOR=/nonexistent/kelvane-editor\n");
    ASSERT_TRUE(Create());
    SendMessage(hwnd, WM_COMMAND, CMD_START_EDITOR, 0);
    EXPECT_TRUE(SawBox("Cannot launch /nonexistent/kelvane-editor"));
}

} // namespace

// Window commands of the shell through a headless main window: Paste over a
// real telnet connection, Set Window Title, Quick Login, the telnet handler,
// Edit Scroll Buffer.
#include "app/session/choosers.h"
#include "app/session/commands.h"
#include "app/session/session_control.h"
#include "app/settings/dialogs/settings_dialogs.h"
#include "app/shell/aux_programs.h"
#include "app/shell/menu.h"
#include "app/shell/mouse_menu.h"
#include "app/shell/statusbar.h"
#include "platform/clipboard.h"
#include "platform/paths.h"
#include "platform/window.h"
#include "tests/unit/app/mainwnd_fixture.h"
#include "tests/unit/shell_cmdline/shell_fixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <sys/stat.h>

namespace {

// The desktop's own settings in a directory of the test's, so nothing of
// the user's is read or changed.
struct PrivateDesktop {
    // Remembers the four variables first and then points them into dir, so the order matters: a
    // save after the setenv calls would record the test's own paths. An unset variable is kept as
    // nullopt, which is different from one set to an empty string.
    PrivateDesktop() {
        for (const char* v : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_DATA_DIRS", "TMPDIR"}) {
            const char* old = std::getenv(v);
            saved.emplace_back(v, old ? std::optional<std::string>(old) : std::nullopt);
        }
        std::filesystem::create_directories(dir.File("data"));
        std::filesystem::create_directories(dir.File("config"));
        std::filesystem::create_directories(dir.File("system"));
        setenv("XDG_DATA_HOME", dir.File("data").c_str(), 1);
        setenv("XDG_CONFIG_HOME", dir.File("config").c_str(), 1);
        setenv("XDG_DATA_DIRS", dir.File("system").c_str(), 1);
        setenv("TMPDIR", dir.path.c_str(), 1); // the temporary copies go with the rest
    }
    // Puts back what the constructor found, removing variables that did not exist before. This
    // body runs before dir is destroyed, so the environment no longer names the directory by the
    // time its owner goes.
    ~PrivateDesktop() {
        for (auto& [name, value] : saved)
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
    }
    TempDir dir;
    std::vector<std::pair<std::string, std::optional<std::string>>> saved;
};

// Replaces the interactive choosers with a hook that records each request and answers from reply
// and replyOk. A test sets those two, sends a command and then looks at requests, so no dialog
// waits for a user.
class ShellCommandsTest : public MainWindowTest {
  protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        // The hook captures this and reads reply when it is called, so a test may change the
        // answer between two commands. It must not outlive the fixture, which is why TearDown
        // clears it.
        SetChooserHook([this](ChooserRequest* r, std::string* answer) {
            requests.push_back(*r);
            *answer = reply;
            return replyOk;
        });
    }
    void TearDown() override {
        // Cleared before the base class tears down, so a chooser asked for during that step cannot
        // reach this fixture's members.
        SetChooserHook(nullptr);
        MainWindowTest::TearDown();
    }
    std::vector<ChooserRequest> requests;
    std::string reply;
    // False makes the hook report a cancelled chooser; reply is still copied into the answer, so
    // the code under test has to go by the return value.
    bool replyOk = true;
};

// SendMessage returns when the handler is done, so the clock spans the work done inside the
// command. The text holds one line feed, and with lineDelay at 300 the command may not return
// sooner than 300 ms.
TEST_F(ShellCommandsTest, PasteSendsTheClipboardToTheHostPaced) {
    Peer peer;
    ConnectTo(peer);
    s->charDelay = 1;
    s->lineDelay = 300;
    ASSERT_TRUE(SetClipboardText("ls -l\r\npwd"));
    auto start = std::chrono::steady_clock::now();
    SendMessage(hwnd, WM_COMMAND, CMD_PASTE, 0);
    // The line feed's pause at least (a lower bound only: machines are slow).
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(300));
    // Waits for the last word of the paste. The connection keeps the byte order, so once "pwd" has
    // arrived the first line must be there too and can be checked without another wait.
    ASSERT_TRUE(PumpUntil([&] {
        peer.Drain();
        return peer.Has("pwd");
    }));
    EXPECT_TRUE(peer.Has("ls -l\r"));
}

// One answer has to reach four places: the window's text, title, windowTitle and the Title key in
// the settings file. The section has no title of its own, and the prompt starts with the host name
// "Near".
TEST_F(ShellCommandsTest, SetWindowTitleWritesTheHostsTitle) {
    WriteSettings("HOST=Near\n[Near]\nemulation=13\n");
    ASSERT_TRUE(Create());
    reply = "Build server";
    SendMessage(hwnd, WM_COMMAND, CMD_SET_TITLE, 0);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].title, "Enter Window Title");
    EXPECT_EQ(requests[0].initial, "Near");
    EXPECT_EQ(GetWindowText(hwnd), "Build server");
    EXPECT_STREQ(s->title, "Build server");
    EXPECT_STREQ(s->windowTitle, "Build server");
    EXPECT_NE(ReadFile(SettingsPath()).find("Title=Build server"), std::string::npos);
}

TEST_F(ShellCommandsTest, SetWindowTitleCancelledChangesNothing) {
    WriteSettings("HOST=Near\n[Near]\nemulation=13\n");
    ASSERT_TRUE(Create());
    // Read after Create, so anything start-up itself writes to the settings is already in the
    // snapshot and the comparison covers the command alone.
    std::string before = ReadFile(SettingsPath());
    replyOk = false;
    SendMessage(hwnd, WM_COMMAND, CMD_SET_TITLE, 0);
    EXPECT_EQ(GetWindowText(hwnd), "Near");
    EXPECT_EQ(ReadFile(SettingsPath()), before);
}

TEST_F(ShellCommandsTest, QuickLoginStartsACopyForTheNameTyped) {
    ASSERT_TRUE(Create());
    // The directory does not exist, so starting the copy fails and no second program runs. The box
    // then shows both that a launch was tried and which path was used; the trailing slash matters
    // because the program name follows it directly.
    std::snprintf(s->programDir, sizeof s->programDir, "%s/missing/", dir_.c_str());
    reply = "";
    SendMessage(hwnd, WM_COMMAND, CMD_QUICK_LOGIN, 0);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].title, "Enter Telnet Network Host Name or IP Address");
    EXPECT_TRUE(boxes.empty()); // nothing typed: nothing started
    reply = "far.example";
    SendMessage(hwnd, WM_COMMAND, CMD_QUICK_LOGIN, 0);
    EXPECT_TRUE(SawBox("Cannot launch " + dir_ + "/missing/kelvane"));
}

// A prompt whose start text is "******" is treated as masked, and the chooser gets an empty start
// text in place of the asterisks. Cancelling must also empty promptAnswer, or the "secret" of the
// first round would still be there for a later reader.
TEST_F(ShellCommandsTest, MaskedPromptStartsEmpty) {
    ASSERT_TRUE(Create());
    reply = "secret";
    EXPECT_EQ(PromptLine(ctx, "Pass Phrase", "******"), IDOK);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_TRUE(requests[0].masked);
    EXPECT_EQ(requests[0].initial, "");
    EXPECT_STREQ(s->promptAnswer, "secret");
    replyOk = false;
    EXPECT_EQ(PromptLine(ctx, "Pass Phrase", "******"), IDCANCEL);
    EXPECT_STREQ(s->promptAnswer, "");
}

// Three rounds over the same private directories: Cancel writes no desktop entry, OK writes one,
// and the third question shows that the registration can be read back. The private desktop has to
// exist before the first command, since the handler is looked up through these variables.
TEST_F(ShellCommandsTest, TelnetHandlerAsksWithOldAndNewValueThenSetsIt) {
    PrivateDesktop desktop;
    ASSERT_TRUE(Create());
    boxAnswer = IDCANCEL;
    SendMessage(hwnd, WM_COMMAND, CMD_TELNET_HANDLER, 0);
    ASSERT_EQ(boxes.size(), 1u) << "is xdg-mime installed?";
    // The old value is empty because the private directories start without any registered handler.
    EXPECT_EQ(boxes[0].text, "Old Value->\nNew Value->kelvane.desktop\n\nSelect OK to change!");
    EXPECT_EQ(boxes[0].flags, unsigned(MB_OKCANCEL | MB_ICONQUESTION));
    EXPECT_FALSE(desktop.dir.Exists("data/applications/kelvane.desktop"));

    boxAnswer = IDOK;
    SendMessage(hwnd, WM_COMMAND, CMD_TELNET_HANDLER, 0);
    ASSERT_EQ(boxes.size(), 2u);
    std::string entry = desktop.dir.Read("data/applications/kelvane.desktop");
    // The program directory and the name are joined without a separator, so programDir is expected
    // to end in a slash. The %u is the desktop entry field that a launcher replaces with the
    // address.
    EXPECT_NE(entry.find("Exec=" + std::string(s->programDir) + "kelvane %u"), std::string::npos);
    EXPECT_NE(entry.find("MimeType=x-scheme-handler/telnet;"), std::string::npos);
    // Asked again, the old value is ours.
    SendMessage(hwnd, WM_COMMAND, CMD_TELNET_HANDLER, 0);
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[2].text,
              "Old Value->kelvane.desktop\nNew Value->kelvane.desktop\n\nSelect OK to change!");
}

TEST_F(ShellCommandsTest, EditScrollBufferOpensATemporaryCopyInTheEditor) {
    PrivateDesktop desktop;
    TempDir dir;
    // The script copies the file it is given to a temporary name and then renames it. The wait
    // below looks for seen.txt, and the rename makes it appear complete, never half written.
    std::string editor =
        dir.Write("editor.sh", "#!/bin/sh\ncp \"$1\" \"$(dirname \"$0\")/seen.txt.tmp\"\n"
                               "mv \"$(dirname \"$0\")/seen.txt.tmp\" "
                               "\"$(dirname \"$0\")/seen.txt\"\n");
    chmod(editor.c_str(), 0755);
    WriteSettings("EDITOR=" + editor + "\n");
    ASSERT_TRUE(Create());
    static unsigned char text[] = "first line   \r\nsecond";
    // The length leaves out the terminating zero of the literal, which is not part of the received
    // data.
    ShowReceivedData(hwnd, text, int(sizeof text - 1));
    MouseMenuCommand(hwnd, ctx, 17011);
    ASSERT_TRUE(PumpUntil([&] { return dir.Exists("seen.txt"); }));
    std::string seen = dir.Read("seen.txt");
    // A prefix check, since rfind from position 0 can match only at the start. The three blanks
    // after "first line" are gone in the copy, and an empty line follows "second"; what comes
    // after that is left open.
    EXPECT_EQ(seen.rfind("first line\r\nsecond\r\n\r\n", 0), 0u) << seen;
}

// The command line at start-up: its writes, its box, and the connect that
// follows in every case.
struct StartCase {
    std::vector<std::string> commandLine;
    const char* box; // "" for none
    // The host name expected in s->hostName once start-up is over; it may differ from the HOST of
    // the settings file.
    const char* currentHost;
};

class StartupCommandLine : public ShellCommandsTest,
                           public testing::WithParamInterface<StartCase> {};

TEST_P(StartupCommandLine, ConnectsAfterwards) {
    WriteSettings("HOST=Near\n[Near]\nemulation=13\nnetwork=2\n");
    // Has to come before Create, because the command line is taken up while the window starts.
    SetProgramCommandLine(GetParam().commandLine);
    ASSERT_TRUE(Create());
    // The condition is never true, so this simply pumps messages for the full 200 ms and gives
    // commands posted during start-up time to be handled.
    PumpUntil([] { return false; }, 200);
    EXPECT_TRUE(SawCommand(CMD_CONNECT_HOST));
    if (*GetParam().box)
        EXPECT_TRUE(SawBox(GetParam().box));
    else
        EXPECT_FALSE(SawBox("Invalid command line option!"));
    EXPECT_STREQ(s->hostName, GetParam().currentHost);
}

// An unknown option gives the box yet still connects to "Near", and "-c" passes without that box.
// The address, with its scheme in capitals, replaces the stored host by "Telnet Default".
INSTANTIATE_TEST_SUITE_P(Lines, StartupCommandLine,
                         testing::Values(StartCase{{"-x"}, "Invalid command line option!", "Near"},
                                         StartCase{{"-c"}, "", "Near"},
                                         StartCase{
                                             {"TELNET://LocalHost:1/"}, "", "Telnet Default"}));

TEST_F(ShellCommandsTest, SendThisStringTypesTheWordUnderTheClick) {
    Peer peer;
    ConnectTo(peer);
    // The escape sequence puts the text on row 3, column 1, which is row 2 and column 0 when
    // counted from zero. "make-all" then covers columns 4 to 11.
    static unsigned char text[] = "\x1b[3;1Hrun make-all now";
    ShowReceivedData(hwnd, text, int(sizeof text - 1));
    // The click is passed as a packed pixel position: column 6 is the "k" of "make-all", and the
    // toolbar's height is added because the rows start below it. The extra pixel puts the point
    // inside the cell, not on its edge.
    s->broadcastParam = int(MAKELPARAM(unsigned(6 * ctx->charWidth + 1),
                                       unsigned(ctx->toolbarHeight + 2 * ctx->charHeight + 1)));
    SendMessage(hwnd, WM_COMMAND, 17001, 0);
    ASSERT_TRUE(PumpUntil([&] {
        peer.Drain();
        return peer.Has("make-all");
    }));
    EXPECT_FALSE(peer.Has("run"));
    // On a blank nothing is typed.
    peer.received.clear();
    s->broadcastParam = int(MAKELPARAM(unsigned(3 * ctx->charWidth + 1),
                                       unsigned(ctx->toolbarHeight + 2 * ctx->charHeight + 1)));
    SendMessage(hwnd, WM_COMMAND, 17002, 0);
    // There is no event to wait for when nothing should arrive, so the test allows 200 ms for
    // stray bytes before it drains the peer.
    PumpUntil([] { return false; }, 200);
    peer.Drain();
    EXPECT_EQ(peer.received, "");
}

// A program that writes its arguments beside itself and ends.
std::string Recorder(const TempDir& dir) {
    // Brackets around each argument show where one ends, so -n and "far host" give [-n][far host].
    // The touch creates the record even without arguments, and the rename makes args.txt appear
    // only when it is complete, so a test can wait for its existence.
    std::string path =
        dir.Write("prog.sh", "#!/bin/sh\nout=\"$(dirname \"$0\")/args.txt\"\n"
                             "for a in \"$@\"; do printf '[%s]' \"$a\" >> \"$out.tmp\"; done\n"
                             "touch \"$out.tmp\"; mv \"$out.tmp\" \"$out\"\n");
    chmod(path.c_str(), 0755);
    return path;
}

TEST_F(ShellCommandsTest, FtpClientGetsItsCommandWordsAsArguments) {
    TempDir dir;
    std::string prog = Recorder(dir);
    ASSERT_TRUE(Create());
    StartFtpClientCommand(ctx);
    EXPECT_TRUE(SawBox("This user program has not been defined!\n"
                       "See Options-Setup-Global Settings-Applications."));
    std::snprintf(s->ftpClientProgram, sizeof s->ftpClientProgram, "%s", prog.c_str());
    // The quotes group the two words and are not passed on: the program receives two arguments,
    // not three with stray quote marks.
    std::snprintf(s->ftpCommand, sizeof s->ftpCommand, "-n \"far host\"");
    StartFtpClientCommand(ctx);
    ASSERT_TRUE(PumpUntil([&] { return dir.Exists("args.txt"); }));
    EXPECT_EQ(dir.Read("args.txt"), "[-n][far host]");
}

TEST_F(ShellCommandsTest, UserPrinterGetsTheSmartPrintFileOnce) {
    TempDir dir;
    std::string prog = Recorder(dir);
    ASSERT_TRUE(Create());
    std::snprintf(s->printerProgram, sizeof s->printerProgram, "%s", prog.c_str());
    // The blank in the name checks that the path arrives as one argument. The name is cleared
    // after the start, so a second start would not hand over the same job again.
    std::snprintf(s->smartPrintFile, sizeof s->smartPrintFile, "/tmp/job 1.prn");
    StartUserPrinterCommand(ctx);
    ASSERT_TRUE(PumpUntil([&] { return dir.Exists("args.txt"); }));
    EXPECT_EQ(dir.Read("args.txt"), "[/tmp/job 1.prn]");
    EXPECT_STREQ(s->smartPrintFile, "");
}

TEST_F(ShellCommandsTest, FtpServerStartsWithTheSettingsFileAndStopsAgain) {
    TempDir dir;
    std::string prog = Recorder(dir);
    ASSERT_TRUE(Create());
    std::snprintf(s->ftpServerProgram, sizeof s->ftpServerProgram, "%s", prog.c_str());
    // The same command starts and stops the server: the first call sets hwndFtpServer, the second
    // clears it. The status picture follows, 322 while it is running and 323 afterwards.
    FtpServerCommand(ctx);
    ASSERT_TRUE(PumpUntil([&] { return dir.Exists("args.txt"); }));
    // The settings file, then the address to listen on (no session: the
    // machine's own).
    std::string args = dir.Read("args.txt");
    EXPECT_EQ(args.rfind("[" + std::string(s->iniPath) + "][", 0), 0u) << args;
    EXPECT_NE(s->hwndFtpServer, nullptr);
    EXPECT_EQ(s->ftpServerRunning, 1); // the broadcast reached this window too
    EXPECT_EQ(StatusPictureShown(2), 322);
    FtpServerCommand(ctx);
    EXPECT_EQ(s->hwndFtpServer, nullptr);
    EXPECT_EQ(StatusPictureShown(2), 323);
}

// The log and a new trace are files to be written: their choosers say
// "Save" and start in the user's directory; replaying a trace opens one.
TEST_F(ShellCommandsTest, LogAndTraceChoosersSaveInTheUsersDirectory) {
    ASSERT_TRUE(Create());
    // Each chooser is cancelled, so no log or trace is started and the three requests can be
    // compared side by side in the order of the commands.
    replyOk = false;
    SendMessage(hwnd, WM_COMMAND, CMD_SESSION_LOGGING, 0);
    SendMessage(hwnd, WM_COMMAND, CMD_ASCII_TRACE, 0);
    SendMessage(hwnd, WM_COMMAND, CMD_SHOW_TRACE, 0);
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].title, "Select Log File Name");
    EXPECT_TRUE(requests[0].save);
    EXPECT_EQ(requests[0].initial, HomeDirectory() + "*.txt");
    EXPECT_EQ(requests[1].title, "Select Trace File Name");
    EXPECT_TRUE(requests[1].save);
    EXPECT_EQ(requests[1].initial, HomeDirectory() + "trace.txt") << "not in the root";
    EXPECT_FALSE(requests[2].save);
}

// The FTP command line is the host's: the prompt starts with what is
// stored and OK writes FTPCOMMAND at once.
TEST_F(ShellCommandsTest, FtpCommandPromptWritesTheHostsKey) {
    WriteSettings("HOST=Far\n[Far]\nPhone=10.0.0.9\nnetwork=2\nFTPCOMMAND=-n old\n");
    ASSERT_TRUE(Create());
    // Makes memory and file differ on purpose. The prompt must then start with "-n old" from the
    // file, which proves that the stored value is read and not the one in s->ftpCommand.
    std::snprintf(s->ftpCommand, sizeof s->ftpCommand, "changed in memory only");
    reply = "-v \"new host\"";
    ASSERT_EQ(EditFtpCommand(ctx), 1);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].title, "Enter FTP Command Line");
    EXPECT_EQ(requests[0].initial, "-n old");
    EXPECT_STREQ(s->ftpCommand, "-v \"new host\"");
    std::string text = ReadFile(SettingsPath());
    // The line end is part of the search, so leftovers of an older, longer value after the new one
    // would be noticed.
    EXPECT_NE(text.find("FTPCOMMAND=-v \"new host\"\n"), std::string::npos) << text;
    replyOk = false;
    EXPECT_EQ(EditFtpCommand(ctx), 0);
    EXPECT_STREQ(s->ftpCommand, "-v \"new host\"");
}

// Encode PIN asks with a masked entry; the PIN is kept with the (modem)
// host, scrambled, and the answer does not stay in the prompt's buffer.
TEST_F(ShellCommandsTest, EncodePinKeepsTheAnswerScrambledWithTheHost) {
    WriteSettings("HOST=Dial\n[Dial]\nPhone=555\nnetwork=1\n");
    ASSERT_TRUE(Create());
    ASSERT_TRUE(CommandAvailable(CMD_ENCODE_PIN));
    reply = "4711";
    SendMessage(hwnd, WM_COMMAND, CMD_ENCODE_PIN, 0);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].title, "Enter PIN Number");
    EXPECT_TRUE(requests[0].masked);
    EXPECT_EQ(requests[0].initial, "");
    // Memory holds the PIN in clear while the file must have the key without the digits, so both
    // searches below are needed: one for "PIN=" and one for the absence of "4711".
    EXPECT_STREQ(s->pin, "4711");
    EXPECT_STREQ(s->promptAnswer, "");
    std::string text = ReadFile(SettingsPath());
    EXPECT_NE(text.find("PIN="), std::string::npos) << text;
    EXPECT_EQ(text.find("4711"), std::string::npos) << text;
    replyOk = false;
    SendMessage(hwnd, WM_COMMAND, CMD_ENCODE_PIN, 0);
    EXPECT_STREQ(s->pin, "4711") << "Cancel changes nothing";
}

// The manual and the home page go to the browser: the settings' addresses,
// or the manual shipped in the program directory.
TEST_F(ShellCommandsTest, ManualAndHomePageOpenTheirAddresses) {
    TempDir dir;
    std::string prog = Recorder(dir);
    // Only the home page has an address here. The manual has none, so it falls back to index.html
    // in the help directory below programDir.
    WriteSettings("HomePageURL=https://example.org/kelvane/\n");
    ASSERT_TRUE(Create());
    std::snprintf(s->browserProgram, sizeof s->browserProgram, "%s", prog.c_str());
    ASSERT_TRUE(CommandAvailable(CMD_ONLINE_MANUAL));
    SendMessage(hwnd, WM_COMMAND, CMD_ONLINE_MANUAL, 0);
    ASSERT_TRUE(PumpUntil([&] { return dir.Exists("args.txt"); }));
    EXPECT_EQ(dir.Read("args.txt"), "[file://" + std::string(s->programDir) + "help/index.html]");
    // Without this the next wait would end at once on the record of the manual and compare the
    // wrong address.
    std::remove(dir.File("args.txt").c_str());
    SendMessage(hwnd, WM_COMMAND, CMD_HOME_PAGE, 0);
    ASSERT_TRUE(PumpUntil([&] { return dir.Exists("args.txt"); }));
    EXPECT_EQ(dir.Read("args.txt"), "[https://example.org/kelvane/]");
}

// An environment variable set (or unset) for one test.
struct EnvironmentValue {
    // A null value removes the variable for the lifetime of the object. Only the pointer to the
    // name is kept, so the name must outlive the object, as a literal does; the value is copied by
    // setenv and may be a temporary.
    EnvironmentValue(const char* name, const char* value) : name(name) {
        if (const char* old = std::getenv(name)) saved = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    // Objects in one scope are destroyed in reverse order, so nested changes to the same variable
    // unwind correctly to the value that was there first.
    ~EnvironmentValue() {
        if (saved)
            setenv(name, saved->c_str(), 1);
        else
            unsetenv(name);
    }
    const char* name;
    std::optional<std::string> saved;
};

// The configured editor first; when it is not there, the desktop's default
// text editor (its Exec line read by the rules), then $VISUAL, then $EDITOR.
TEST_F(ShellCommandsTest, EditorFallsBackToTheDesktopThenTheEnvironment) {
    PrivateDesktop desktop;
    // One directory for each editor, so the place where args.txt appears tells which of them was
    // started.
    TempDir editors, visual, environment;
    std::string entryEditor = editors.Write(
        "my editor.sh", "#!/bin/sh\nout=\"$(dirname \"$0\")/args.txt\"\n"
                        "for a in \"$@\"; do printf '[%s]' \"$a\" >> \"$out.tmp\"; done\n"
                        "touch \"$out.tmp\"; mv \"$out.tmp\" \"$out\"\n");
    chmod(entryEditor.c_str(), 0755);
    std::string entry = desktop.dir.File("data/applications/myed.desktop");
    std::filesystem::create_directories(desktop.dir.File("data/applications"));
    // The blank in "my editor.sh" makes the quotes in the Exec line necessary. %k stands for the
    // path of this entry and %f for the file to edit.
    desktop.dir.Write("data/applications/myed.desktop",
                      "[Desktop Entry]\nType=Application\nName=My Ed\nExec=\"" + entryEditor +
                          "\" --from %k %f\nMimeType=text/plain;\n");
    desktop.dir.Write("config/mimeapps.list", "[Default Applications]\ntext/plain=myed.desktop\n");
    std::string visualEditor = Recorder(visual), environmentEditor = Recorder(environment);
    // $VISUAL and $EDITOR are terminal editors: they run in the desktop's
    // terminal emulator, here one that runs its -e command as it is.
    TempDir terminal;
    // Exits with 9 unless its first argument is -e, so a terminal editor leaves a record only if
    // it was started in the expected form. Its directory is put first in PATH below, ahead of an
    // emulator the machine may have.
    std::string emulator = terminal.Write(
        "x-terminal-emulator", "#!/bin/sh\n[ \"$1\" = -e ] || exit 9\nshift\nexec \"$@\"\n");
    chmod(emulator.c_str(), 0755);
    EnvironmentValue path("PATH", (terminal.path + ":" + std::getenv("PATH")).c_str());
    EnvironmentValue visualValue("VISUAL", (visualEditor + " -x").c_str());
    EnvironmentValue editorValue("EDITOR", environmentEditor.c_str());
    ASSERT_TRUE(Create());
    ASSERT_STREQ(s->editorProgram, "notepad");

    // Started without a file, the editor gets no argument for %f, not an empty one: the record
    // ends after the entry's path.
    SendMessage(hwnd, WM_COMMAND, CMD_START_EDITOR, 0);
    ASSERT_TRUE(PumpUntil([&] { return editors.Exists("args.txt"); }));
    EXPECT_EQ(editors.Read("args.txt"), "[--from][" + entry + "]");
    std::remove(editors.File("args.txt").c_str());
    ASSERT_EQ(EditFile(ctx, "/tmp/some file.txt"), 1);
    ASSERT_TRUE(PumpUntil([&] { return editors.Exists("args.txt"); }));
    EXPECT_EQ(editors.Read("args.txt"), "[--from][" + entry + "][/tmp/some file.txt]");

    // Takes away the default and the entry it names, leaving the environment as the next choice.
    // The "-x" in the record below shows that $VISUAL is split into program and arguments.
    std::filesystem::remove(desktop.dir.File("config/mimeapps.list"));
    std::filesystem::remove(entry);
    ASSERT_EQ(EditFile(ctx, "/tmp/v.txt"), 1);
    ASSERT_TRUE(PumpUntil([&] { return visual.Exists("args.txt"); }));
    EXPECT_EQ(visual.Read("args.txt"), "[-x][/tmp/v.txt]");

    {
        EnvironmentValue noVisual("VISUAL", nullptr);
        ASSERT_EQ(EditFile(ctx, "/tmp/e.txt"), 1);
        ASSERT_TRUE(PumpUntil([&] { return environment.Exists("args.txt"); }));
        EXPECT_EQ(environment.Read("args.txt"), "[/tmp/e.txt]");
        // Now none of the fallbacks is left, and the box names the configured editor, "notepad",
        // not the last one tried. Both variables come back at the end of this block.
        EnvironmentValue noEditor("EDITOR", nullptr);
        boxes.clear();
        EXPECT_EQ(EditFile(ctx, "/tmp/e.txt"), 0);
        EXPECT_TRUE(SawBox("Cannot launch notepad"));
    }

    // A configured editor that is there comes before all of them.
    std::remove(visual.File("args.txt").c_str());
    std::snprintf(s->editorProgram, sizeof s->editorProgram, "%s", visualEditor.c_str());
    // The desktop's editor is put back and $VISUAL is set again, so the configured one really has
    // rivals. The record has no "-x", which tells this start from one through $VISUAL.
    desktop.dir.Write("data/applications/myed.desktop",
                      "[Desktop Entry]\nType=Application\nName=My Ed\nExec=\"" + entryEditor +
                          "\" --from %k %f\nMimeType=text/plain;\n");
    desktop.dir.Write("config/mimeapps.list", "[Default Applications]\ntext/plain=myed.desktop\n");
    ASSERT_EQ(EditFile(ctx, "/tmp/c.txt"), 1);
    ASSERT_TRUE(PumpUntil([&] { return visual.Exists("args.txt"); }));
    EXPECT_EQ(visual.Read("args.txt"), "[/tmp/c.txt]");
}

// Every part of the program is in the build: the items that were grayed
// while theirs was missing are offered, and they run.
TEST_F(ShellCommandsTest, ItemsOfEveryFeatureAreOffered) {
    ASSERT_TRUE(Create());
    HMENU bar = static_cast<HMENU>(s->hMenu);
    for (int command : {int(CMD_FTP_SERVER), int(CMD_FTP_CLIENT), int(CMD_FTP_CLIENT_TOOLBAR),
                        int(CMD_START_PRINTER), int(CMD_MODEM_SETUP)}) {
        EXPECT_TRUE(CommandAvailable(command)) << command;
        int state = GetMenuState(bar, unsigned(command), MF_BYCOMMAND);
        // GetMenuState gives -1 for a command that is not in this menu. Such a command is checked
        // by CommandAvailable alone, because testing the gray bit of -1 would always find it set.
        if (state != -1) {
            EXPECT_FALSE(state & MF_GRAYED) << command;
        }
    }
}

} // namespace

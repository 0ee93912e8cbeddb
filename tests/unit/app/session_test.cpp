// The session controller without a network: receive file rule, local echo,
// dialling string, the connect sequence's special hosts and scripts.
#include "app/net/net.h"
#include "app/net/session_log.h"
#include "app/net/trace.h"
#include "app/session/session_control.h"
#include "platform/window.h"
#include "tests/unit/app/session_fixture.h"
#include "video/context.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

// Reads back through the stream the session wrote to, as a file from tmpfile has no name to
// reopen. The position is left at the end.
std::string ReadAll(std::FILE* f) {
    std::fflush(f);
    std::rewind(f);
    std::string out;
    // An int, so that a 0xff byte stays distinct from EOF.
    int c;
    while ((c = std::fgetc(f)) != EOF)
        out += char(c);
    return out;
}

struct CaptureCase {
    int addCr;
    std::string expected;
};

// The input mixes a tab, CR, 0x80, 0xff and 0x01 with plain text. The file keeps only printable
// ASCII and the line ends, so a, tab, b, CR, LF becomes ab and LF. With bit 6 of transferOptions
// set, LF is written as CR LF, even for the last line, which arrived without a CR.
TEST(SessionCapture, ReceiveFileKeepsTextAndLineEnds) {
    const CaptureCase cases[] = {{0, "ab\nc~\n"}, {1, "ab\r\nc~\r\n"}};
    for (const CaptureCase& c : cases) {
        TestSession t;
        t.s->asciiCapture = std::tmpfile();
        t.s->transferOptions = c.addCr ? (1 << 6) : 0;
        std::string in = "a\tb\r\nc\x80~\xff\x01\n";
        ShowReceivedData(t.window, reinterpret_cast<const unsigned char*>(in.data()),
                         int(in.size()));
        EXPECT_EQ(ReadAll(t.s->asciiCapture), c.expected) << c.addCr;
        std::fclose(t.s->asciiCapture);
        // Cleared before t is destroyed, so that teardown cannot meet a closed stream.
        t.s->asciiCapture = nullptr;
    }
}

// The bar in the searched text ties the match to the start of a dumped row, so this also checks
// that CR LF put world in the first column.
TEST(SessionCapture, ReceivedDataReachesTheScreen) {
    TestSession t;
    std::string in = "hello\r\nworld";
    ShowReceivedData(t.window, reinterpret_cast<const unsigned char*>(in.data()), int(in.size()));
    EXPECT_NE(t.Screen().find("|hello"), std::string::npos);
    EXPECT_NE(t.Screen().find("|world"), std::string::npos);
}

// The host name LocalNet is enough to count as connected: the address is empty, and netSocket
// keeps the -1 the fixture gave it. Other tests here use this name to get an open connection
// without any network.
TEST(SessionLocalNet, ConnectsWithoutTrafficAndEchoesTyping) {
    TestSession t;
    t.TelnetHost("LocalNet", "", 23);
    EXPECT_EQ(ConnectCurrentHost(t.window, t.ctx), 1);
    EXPECT_EQ(t.ctx->connected, 1);
    EXPECT_EQ(t.s->netSocket, -1);
    EXPECT_TRUE(t.boxes.empty());
    t.ctx->localEcho = 1;
    for (char c : std::string("typed"))
        SendHostByte(t.ctx, (unsigned char)c); // the keyboard path
    EXPECT_NE(t.Screen().find("|typed"), std::string::npos);
}

// In new line mode a typed CR goes out as CR LF and is echoed the same way. After ab, CR, c the
// cursor stands in row 1, column 1: one line down, then one past the c. A second echo of the LF
// would leave it in row 2.
TEST(SessionLocalEcho, CrInNewLineModeEchoesCrLfOnce) {
    TestSession t;
    FakeModem modem;
    // Must follow the TestSession, whose constructor installs the standard transports and would
    // displace the fake line.
    modem.Install();
    const std::string& sent = modem.sent;
    std::snprintf(t.s->hostName, sizeof t.s->hostName, "modem host");
    t.ctx->connectionType = CONNECTION_MODEM;
    ASSERT_EQ(ConnectCurrentHost(t.window, t.ctx), 1);
    t.ctx->localEcho = 1;
    t.ctx->emulator->newLineMode = 1;
    t.Type("ab\rc");
    EXPECT_EQ(sent, "ab\r\nc");
    EXPECT_EQ(t.ctx->emulator->curRow, 1);
    EXPECT_EQ(t.ctx->emulator->curCol, 1);
}

// With this name and no address, connecting gives up with 0 and sends the window a single
// WM_COMMAND, 10002. The pump gives a posted command time to arrive before the count is checked.
TEST(SessionConnect, TelnetDefaultWithoutPhoneOpensPhoneDirectory) {
    TestSession t;
    t.TelnetHost("Telnet Default", "", 23);
    EXPECT_EQ(ConnectCurrentHost(t.window, t.ctx), 0);
    PumpMessages();
    EXPECT_EQ(t.ctx->connected, 0);
    ASSERT_EQ(t.commands.size(), 1u);
    EXPECT_EQ(t.commands[0], 10002u);
}

struct DialCase {
    const char* prefix;
    const char* phone;
    const char* suffix;
    int pinFlag;
    const char* pin;
    const char* expected;
};

// The string is prefix, phone and suffix in that order. When pinFlag is set and the pin is not
// empty, each P in the suffix is replaced by the whole pin, so PP# with pin 42 gives 4242#. With
// the flag off or no pin the letters stay as they are, and an empty suffix leaves the pin with no
// place to go.
TEST(SessionDial, DialStringAssembly) {
    const DialCase cases[] = {
        {"9", "5551234", "PP#", 1, "42",
         "95551234"
         "4242#"},
        {"9", "5551234", "PP#", 0, "42", "95551234PP#"},
        {"9", "5551234", "PP#", 1, "", "95551234PP#"},
        {"", "123", "", 1, "77", "123"},
    };
    for (const DialCase& c : cases) {
        TestSession t;
        std::snprintf(t.s->dialPrefix, sizeof t.s->dialPrefix, "%s", c.prefix);
        std::snprintf(t.s->phone, sizeof t.s->phone, "%s", c.phone);
        std::snprintf(t.s->dialSuffix, sizeof t.s->dialSuffix, "%s", c.suffix);
        std::snprintf(t.s->pin, sizeof t.s->pin, "%s", c.pin);
        t.s->pinFlag = c.pinFlag;
        char out[600];
        BuildDialString(t.ctx, out, sizeof out);
        EXPECT_STREQ(out, c.expected);
    }
}

// Both fields are filled to one byte short of their size, and the zeroed record supplies the
// terminator. Every P would expand to the full pin, far more than out can take, so the result must
// stop at 63 digits plus the terminating zero.
TEST(SessionDial, LongPinIsCutNotOverflowed) {
    TestSession t;
    std::memset(t.s->pin, '7', sizeof t.s->pin - 1);
    std::memset(t.s->dialSuffix, 'P', sizeof t.s->dialSuffix - 1);
    t.s->pinFlag = 1;
    char out[64];
    BuildDialString(t.ctx, out, sizeof out);
    EXPECT_EQ(std::string(out), std::string(63, '7'));
}

// An open modem line counts as connected even when there is no number to dial.
TEST(SessionModem, EmptyPhoneConnectsWithoutDialling) {
    TestSession t;
    FakeModem calls;
    calls.Install();
    std::snprintf(t.s->hostName, sizeof t.s->hostName, "bbs");
    t.ctx->connectionType = CONNECTION_MODEM;
    EXPECT_EQ(ConnectCurrentHost(t.window, t.ctx), 1);
    EXPECT_EQ(calls.dials, 0);
}

// The number is tried once. A dial result of 0 must undo the half-made connection: connected
// returns to 0, and port reading is not left suspended, which would block the next session.
TEST(SessionModem, FailedDialClosesTheConnection) {
    TestSession t;
    FakeModem calls;
    calls.dialResult = 0;
    calls.Install();
    std::snprintf(t.s->hostName, sizeof t.s->hostName, "bbs");
    std::snprintf(t.s->phone, sizeof t.s->phone, "5550000");
    t.ctx->connectionType = CONNECTION_MODEM;
    EXPECT_EQ(OpenConnection(t.window, t.ctx), 0);
    EXPECT_EQ(calls.dials, 1);
    EXPECT_EQ(calls.number, "5550000");
    EXPECT_EQ(t.ctx->connected, 0);
    EXPECT_EQ(t.ctx->portReadSuspended, 0);
}

// A result of 0 does not mean disconnected here: the missing script is reported in a box, but the
// line stays up. Callers have to look at ctx->connected to know.
TEST(SessionScript, MissingScriptReportsFileAndConnectionStaysOpen) {
    TestSession t;
    t.TelnetHost("LocalNet", "", 23);
    std::snprintf(t.s->loginScript, sizeof t.s->loginScript, "/nonexistent/login.scr");
    EXPECT_EQ(OpenConnection(t.window, t.ctx), 0);
    EXPECT_TRUE(
        t.SawBox("An error occurred processing the following file!\n/nonexistent/login.scr"));
    EXPECT_EQ(t.ctx->connected, 1);
}

// An aborted script (-1) still returns 1, as the connection itself succeeded, and shows up only in
// the status bar. The result 2 is handed through unchanged.
TEST(SessionScript, ScriptResults) {
    struct Case {
        int result;
        int returned;
        const char* status;
    };
    const Case cases[] = {{1, 1, ""}, {-1, 1, "Script aborted"}, {2, 2, ""}};
    char path[] = "/tmp/kelvane-script-XXXXXX";
    // mkstemp creates the file, and it has to exist: a missing script is reported as an error
    // instead of being run.
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    ::close(fd);
    for (const Case& c : cases) {
        TestSession t;
        // Static so that the lambda can read it without a capture. It is assigned on a separate
        // line because a static initialiser would run for the first case only.
        static int scriptResult;
        scriptResult = c.result;
        SessionHooks h{};
        h.runScript = [](HWND, TerminalContext* ctx, const char*) {
            // Received data must be held back while the script runs. The check after
            // OpenConnection makes sure that reading resumes whatever the script returned.
            EXPECT_EQ(ctx->portReadSuspended, 1);
            return scriptResult;
        };
        SetSessionHooks(h);
        t.TelnetHost("LocalNet", "", 23);
        std::snprintf(t.s->loginScript, sizeof t.s->loginScript, "%s", path);
        EXPECT_EQ(OpenConnection(t.window, t.ctx), c.returned);
        EXPECT_EQ(t.statusTexts.back(), c.status);
        EXPECT_EQ(t.ctx->portReadSuspended, 0);
        EXPECT_EQ(t.s->connecting, 0);
    }
    std::remove(path);
}

// With the firewall on, the connection goes to firewallName, here the local machine, so a refused
// port gives a quick and certain failure. The real target has to survive in targetName, its script
// in savedHostScript, and phone must hold the target again after the failure.
TEST(SessionConnect, TisFirewallKeepsTargetAndHostScript) {
    TestSession t;
    t.TelnetHost("Telnet Default", "real.example", 23);
    t.s->firewallTis = 1;
    std::snprintf(t.s->firewallName, sizeof t.s->firewallName, "127.0.0.1");
    int port = 1; // nothing listens on port 1
    std::snprintf(t.s->firewallPort, sizeof t.s->firewallPort, "%d", port);
    std::snprintf(t.s->loginScript, sizeof t.s->loginScript, "host.scr");
    EXPECT_EQ(OpenConnection(t.window, t.ctx), 0);
    EXPECT_STREQ(t.s->targetName, "real.example");
    EXPECT_STREQ(t.s->savedHostScript, "host.scr");
    EXPECT_STREQ(t.s->phone, "real.example");
    EXPECT_TRUE(t.SawStatus("Connecting to "));
    EXPECT_EQ(t.statusTexts.back(), "Error on connect request: Connection refused");
    EXPECT_EQ(t.ctx->connected, 0);
}

// While quickFlags is 2 the command only shows a box and the connection stays up. Once the flags
// are 0 the same command disconnects.
TEST(SessionConnect, DisconnectRefusedWhileQuickHoldsTheLine) {
    TestSession t;
    t.TelnetHost("LocalNet", "", 23);
    ASSERT_EQ(ConnectCurrentHost(t.window, t.ctx), 1);
    t.s->quickFlags = 2;
    DisconnectCommand(t.window, t.ctx);
    EXPECT_TRUE(t.SawBox("You are still connected to the host, please loggof first!"));
    EXPECT_EQ(t.ctx->connected, 1);
    t.s->quickFlags = 0;
    DisconnectCommand(t.window, t.ctx);
    EXPECT_EQ(t.ctx->connected, 0);
}

// The underline belongs to the message alone: the first cell carries it, while the emulator's
// current attribute must be back without it, or host text that follows would be underlined too.
TEST(SessionStatus, LocalMessageIsShownUnderlined) {
    TestSession t;
    ShowLocalMessage("NO CARRIER %d", 3);
    EXPECT_NE(t.Screen().find("|NO CARRIER 3"), std::string::npos);
    EXPECT_TRUE(t.ctx->attrs[0] & ATTR_UNDERLINE);
    EXPECT_FALSE(t.ctx->emulator->attr & ATTR_UNDERLINE);
}

// 1024 counts characters without the terminator, so the buffer behind it needs one byte more.
TEST(SessionStatus, StatusTextIsCutAt1024) {
    TestSession t;
    std::string longText(2000, 'x');
    SetStatusText("%s", longText.c_str());
    EXPECT_EQ(t.statusTexts.back().size(), 1024u);
}

// An empty port, 0 and 99999, which is beyond the 65535 limit of a TCP port, all fall back to
// 1080. A dotted address needs four numbers that each fit a byte, so three parts or a 400 make it
// a name.
TEST(NetHelpers, FirewallPortAndDottedAddress) {
    EXPECT_EQ(NetFirewallPort(""), 1080);
    EXPECT_EQ(NetFirewallPort("0"), 1080);
    EXPECT_EQ(NetFirewallPort("1081"), 1081);
    EXPECT_EQ(NetFirewallPort("99999"), 1080);
    EXPECT_TRUE(NetIsDottedAddress("127.0.0.1"));
    EXPECT_FALSE(NetIsDottedAddress("127.0.0"));
    EXPECT_FALSE(NetIsDottedAddress("localhost"));
    EXPECT_FALSE(NetIsDottedAddress("1.2.3.400"));
    EXPECT_FALSE(NetIsDottedAddress(""));
}

} // namespace

namespace {

// A file that cannot be opened reads as empty text, so the result does not tell a missing file
// from an empty one.
std::string FileText(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return "";
    std::string out;
    int c;
    while ((c = std::fgetc(f)) != EOF)
        out += char(c);
    std::fclose(f);
    return out;
}

void Feed(TestSession& t, const std::string& text) {
    ShowReceivedData(t.window, reinterpret_cast<const unsigned char*>(text.data()),
                     int(text.size()));
}

// Mode 2 logs to the file named in the session record without asking. Each call flips the log, so
// the four calls make two logging periods. Finding the first line at offset 0 and the second batch
// after it shows that reopening appends.
TEST(SessionLog, TurningOnTwiceAppendsToTheSameFile) {
    std::string path = "/tmp/kelvane-log-" + std::to_string(getpid()) + ".txt";
    // Since the log appends, a file left by an earlier run with the same process id would push the
    // first line away from offset 0.
    std::remove(path.c_str());
    TestSession t;
    std::snprintf(t.s->sessionLogFile, sizeof t.s->sessionLogFile, "%s", path.c_str());
    SessionLogToggle(t.window, t.ctx, 2);
    ASSERT_NE(t.ctx->captureFile, nullptr);
    // Lines reach the log as they scroll off the top of the screen.
    for (int i = 0; i < 30; ++i)
        Feed(t, "first " + std::to_string(i) + "\r\n");
    SessionLogToggle(t.window, t.ctx, 2);
    EXPECT_EQ(t.ctx->captureFile, nullptr);
    SessionLogToggle(t.window, t.ctx, 2);
    for (int i = 0; i < 30; ++i)
        Feed(t, "second " + std::to_string(i) + "\r\n");
    SessionLogToggle(t.window, t.ctx, 2);
    std::string log = FileText(path);
    EXPECT_EQ(log.find("first 0\r\n"), 0u) << log;
    EXPECT_NE(log.find("second 0\r\n"), std::string::npos) << log;
    std::remove(path.c_str());
}

// Mode 1 asks for the name through chooseFile. An empty answer plays the cancelled dialog, which
// must leave no log open, and an accepted name is copied to sessionLogFile.
TEST(SessionLog, AskedNameIsRememberedAndCancelDoesNothing) {
    TestSession t;
    static std::string answer;
    SessionHooks h{};
    h.chooseFile = [](HWND, int title, char* path, int size) {
        EXPECT_EQ(title, 3005);
        if (answer.empty()) return false;
        std::snprintf(path, size_t(size), "%s", answer.c_str());
        return true;
    };
    SetSessionHooks(h);
    answer = "";
    SessionLogToggle(t.window, t.ctx, 1);
    EXPECT_EQ(t.ctx->captureFile, nullptr);
    answer = "/tmp/kelvane-asked-" + std::to_string(getpid()) + ".txt";
    SessionLogToggle(t.window, t.ctx, 1);
    EXPECT_NE(t.ctx->captureFile, nullptr);
    EXPECT_EQ(std::string(t.s->sessionLogFile), answer);
    // Turns the log off again, so the file is no longer in use when it is removed.
    SessionLogToggle(t.window, t.ctx, 1);
    std::remove(answer.c_str());
}

// Unlike the session log, a trace starts from an empty file, so the stale line must be gone.
// Closing the connection also ends the trace, with no second toggle.
TEST(SessionTrace, ToggleCreatesTheFileAnewAndDisconnectClosesIt) {
    TestSession t;
    static std::string tracePath;
    tracePath = "/tmp/kelvane-toggle-" + std::to_string(getpid()) + ".txt";
    {
        std::FILE* f = std::fopen(tracePath.c_str(), "w");
        std::fputs("stale\n", f);
        std::fclose(f);
    }
    SessionHooks h{};
    h.chooseFile = [](HWND, int title, char* path, int size) {
        EXPECT_EQ(title, 3000);
        std::snprintf(path, size_t(size), "%s", tracePath.c_str());
        return true;
    };
    SetSessionHooks(h);
    t.TelnetHost("LocalNet", "", 23);
    ASSERT_EQ(ConnectCurrentHost(t.window, t.ctx), 1);
    TraceToggle(t.window, t.ctx);
    EXPECT_TRUE(TraceIsOpen());
    EXPECT_EQ(FileText(tracePath), "");
    CloseConnection(t.window, t.ctx);
    EXPECT_FALSE(TraceIsOpen());
    std::remove(tracePath.c_str());
}

TEST(SessionTrace, ReplayOfAModemTraceGoesStraightToTheScreen) {
    TestSession t;
    std::string path = "/tmp/kelvane-modem-trace-" + std::to_string(getpid()) + ".txt";
    ASSERT_TRUE(TraceOpen(path.c_str()));
    // The literal is split after the 0xff escape because C is a hex digit and would be read as
    // part of it.
    std::string in = "ATDT\r\n\xff"
                     "CONNECT 9600\r\n";
    // The direction mark decides what is replayed: data marked < reaches the screen, data marked >
    // does not. With the modem type the 0xff is plain data, while a telnet connection would take
    // it as the start of a command.
    TraceDump('<', reinterpret_cast<const unsigned char*>(in.data()), int(in.size()));
    TraceDump('>', reinterpret_cast<const unsigned char*>("sent"), 4);
    TraceClose();
    t.ctx->connectionType = CONNECTION_MODEM;
    ASSERT_EQ(TracePlayFile(t.window, t.ctx, path.c_str(), 0), 1);
    EXPECT_NE(t.Screen().find("|ATDT"), std::string::npos);
    EXPECT_NE(t.Screen().find("CONNECT 9600"), std::string::npos);
    EXPECT_EQ(t.Screen().find("sent"), std::string::npos);
    EXPECT_TRUE(t.SawStatus("Trace line = 3"));
    EXPECT_EQ(TracePlayFile(t.window, t.ctx, "/nonexistent/trace.txt", 0), 0);
    EXPECT_TRUE(
        t.SawBox("An error occurred processing the following file!\n/nonexistent/trace.txt"));
    std::remove(path.c_str());
}

} // namespace

namespace {

// Pausing sends XOFF (0x13) to the host and releasing sends XON (0x11). Data that arrives in
// between is kept, not lost: held is absent from the screen during the pause and appears on
// release. Before a connection exists the call must send nothing.
TEST(SessionPause, HoldAndReleaseOnAModemLine) {
    TestSession t;
    FakeModem modem;
    modem.Install();
    const std::string& sent = modem.sent;
    std::snprintf(t.s->hostName, sizeof t.s->hostName, "bbs");
    t.ctx->connectionType = CONNECTION_MODEM;
    PauseDisplay(t.window, t.ctx, 1); // not connected: nothing happens
    EXPECT_EQ(sent, "");
    ASSERT_EQ(ConnectCurrentHost(t.window, t.ctx), 1);
    PauseDisplay(t.window, t.ctx, 1);
    EXPECT_EQ(sent, "\x13");
    EXPECT_EQ(t.ctx->portReadSuspended, 1);
    EXPECT_EQ(t.ctx->emulator->hold, 1);
    Feed(t, "\r\nheld");
    EXPECT_EQ(t.Screen().find("|held"), std::string::npos);
    PauseDisplay(t.window, t.ctx, 0);
    EXPECT_EQ(sent, "\x13\x11");
    EXPECT_EQ(t.ctx->portReadSuspended, 0);
    EXPECT_EQ(t.ctx->emulator->hold, 0);
    EXPECT_NE(t.Screen().find("|held"), std::string::npos);
}

} // namespace

// The modem connection end to end: a session window dials the Hayes modem
// fixture (tests/peers/hayes_modem.py) on a pseudo-terminal, which relays
// the call to a real shell.
#include "app/modem/modem.h"
#include "app/modem/modem_line.h"
#include "app/modem/tapi.h"
#include "app/net/trace.h"
#include "app/script/script.h"
#include "app/session/session.h"
#include "app/session/session_control.h"
#include "libs/zel500/serial_port.h"
#include "platform/window.h"
#include "tests/support/peers.h"
#include "tests/unit/app/session_fixture.h"
#include "video/context.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace {

constexpr int kWaitMs = 20000; // generous: the machine is shared
// The tests further down spell this number out, as COM6 in their settings text and "Port 6" in an
// expected box, so a change here has to be made there too.
constexpr int kComPort = 6;

// The count includes "." and "..", and for /proc/self/fd also the descriptor that opendir itself
// holds. These extras are the same on each call, so results are only good for comparing before
// with after. A directory that cannot be opened counts as 0.
int Entries(const char* dir) {
    int n = 0;
    if (DIR* d = opendir(dir)) {
        while (readdir(d))
            ++n;
        closedir(d);
    }
    return n;
}
int OpenDescriptors() {
    return Entries("/proc/self/fd");
}
// Linux keeps one entry per live thread in /proc/self/task, so a reader thread that was not joined
// shows up as one more.
int Threads() {
    return Entries("/proc/self/task");
}

// A file that cannot be opened reads as an empty string. A check that some text is absent
// therefore also passes when the file is missing.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Each test calls Start first, through START. It then either lets ConnectCurrentHost run the whole
// connection, or calls OpenLine, Dial and ModemHangUp itself to look at one step. What the modem
// was sent is read back from its log, what the user sees from the session's screen, boxes and
// status texts.
class ModemLineTest : public testing::Test {
  protected:
    // The fixture with options, its line as COM6 of a settings file of our own.
    bool Start(std::vector<std::string> options) {
        log = modem.Directory() + "/modem.log";
        options.insert(options.end(), {"--log", log});
        if (!modem.StartHayesModem(options)) return false;
        ini = modem.Directory() + "/kelvane.ini";
        // The temporary stream is closed at the end of this statement, so the file is complete
        // before the session looks up its port. Opening it also truncates, which gives a second
        // Start in the same test a clean file with the new device name.
        std::ofstream(ini) << "[Ports]\nCOM" << kComPort << "=" << modem.PtyB() << "\n";
        SessionRecord* s = t.s;
        std::snprintf(s->iniPath, sizeof s->iniPath, "%s", ini.c_str());
        std::snprintf(s->hostName, sizeof s->hostName, "dial-up host");
        std::snprintf(s->phone, sizeof s->phone, "5551234");
        // The modem's log shows this string in lower case, as "cmd ate1v1q0", while the reset
        // before it stays "cmd ATZ". The tests rely on that to tell the two apart.
        std::snprintf(s->modemSetup, sizeof s->modemSetup, "ATE1V1Q0");
        t.ctx->connectionType = CONNECTION_MODEM;
        t.ctx->port = kComPort;
        t.ctx->baud = 19200;
        t.ctx->byteSize = 8;
        // Tone dialling puts the T before the number: the log then holds "dial T5551234" and the
        // command echoed is ATDT5551234.
        t.ctx->toneDial = 1;
        t.ctx->dialTime = 20;
        return true;
    }
    // Opens the port and the reader as the session controller does, for
    // calling ModemDial directly.
    bool OpenLine() {
        // Set by hand because the session controller is bypassed. For the same reason, tests that
        // go on to another case after OpenLine put it back to 0 themselves.
        t.ctx->connected = 1;
        return ModemOpenConnection(t.window, t.ctx);
    }
    int Dial() {
        // ModemDial is called directly here, so the flag that suspends port reads has to be raised
        // around it. It is cleared before the result is returned, for a busy line or a time-out as
        // much as for a connection.
        t.ctx->portReadSuspended = 1;
        int r = ModemDial(t.ctx, t.s->phone);
        t.ctx->portReadSuspended = 0;
        return r;
    }
    TestSession t;
    TestPeer modem;
    std::string ini, log;
};

// This has to be a macro: GTEST_SKIP returns from the function it stands in, so inside a helper it
// would leave only the helper and the test would run on without a modem. It is variadic because
// the preprocessor splits a braced list at its commas, and __VA_ARGS__ joins the pieces again.
#define START(...)                                                                                 \
    if (!Start(__VA_ARGS__)) GTEST_SKIP() << modem.Problem() << modem.Log()

TEST_F(ModemLineTest, ADialUpSessionReachesARealShellAndHangsUpClean) {
    // Counted before the fixture starts, while the modem is still running at the final comparison.
    // Equality therefore demands that neither the session nor the test peer leaves a descriptor or
    // thread behind in this process.
    int before = OpenDescriptors(), threadsBefore = Threads();
    START({"-e", "/bin/sh", "--speed", "28800/ARQ", "--delay", "0.3"});
    ASSERT_EQ(ConnectCurrentHost(t.window, t.ctx), 1) << modem.Log();
    EXPECT_TRUE(t.WaitForScreen("CONNECT 28800/ARQ", kWaitMs)) << t.Screen();
    ASSERT_TRUE(t.WaitForScreen("modem$ ", kWaitMs)) << t.Screen();
    // The echoed command line contains sum=$((40+2)), not sum=42, so the text awaited next can
    // only come from a shell that worked out the expression.
    t.Type("echo sum=$((40+2))\r");
    EXPECT_TRUE(t.WaitForScreen("sum=42", kWaitMs)) << t.Screen();
    EXPECT_NE(t.ctx->portHandle, 0);
    CloseConnection(t.window, t.ctx);
    EXPECT_EQ(t.ctx->portHandle, 0);
    EXPECT_FALSE(TheModemLine().readerThread.joinable());
    EXPECT_EQ(TheModemLine().readerThreadId.load(), 0);
    EXPECT_EQ(OpenDescriptors(), before);
    EXPECT_EQ(Threads(), threadsBefore);
    std::string commands = ReadFile(log);
    EXPECT_NE(commands.find("cmd ATZ\n"), std::string::npos) << commands;
    EXPECT_NE(commands.find("cmd ate1v1q0\n"), std::string::npos) << commands;
    EXPECT_NE(commands.find("dial T5551234\n"), std::string::npos) << commands;
}

// Nothing here closes the connection. The window itself has to notice the lost carrier, close the
// port and join the reader thread.
TEST_F(ModemLineTest, CarrierLossDisconnectsTheWindow) {
    START({"-e", "/bin/sh", "--delay", "0.2", "--drop-after", "2"});
    ASSERT_EQ(ConnectCurrentHost(t.window, t.ctx), 1);
    ASSERT_TRUE(t.WaitFor([&] { return !t.ctx->connected; }, kWaitMs)) << t.Screen();
    EXPECT_TRUE(t.WaitFor([&] { return t.SawStatus("Network Connection Closed!"); }, kWaitMs));
    EXPECT_EQ(t.ctx->portHandle, 0);
    EXPECT_FALSE(TheModemLine().readerThread.joinable());
}

// A successful dial returns the number at the head of the modem's CONNECT speed: "28800/ARQ" gives
// 28800, the suffix being ignored. A modem that reports ringing first must still end in the
// connect result, here 9600.
TEST_F(ModemLineTest, DialResultsFromTheModemsLines) {
    struct Case {
        const char* dial;
        const char* speed;
        int result;
    } cases[] = {{"connect", "28800/ARQ", 28800},
                 {"connect", "115200", 115200},
                 {"ringing", "9600", 9600},
                 {"busy", "-", MODEM_DIAL_BUSY}};
    for (const Case& c : cases) {
        modem.Stop();
        START({"--dial", c.dial, "--speed", c.speed, "--delay", "0.2"});
        ASSERT_TRUE(OpenLine()) << t.boxes.size();
        EXPECT_EQ(Dial(), c.result) << c.dial << " " << c.speed;
        ModemHangUp(t.window, t.ctx);
        t.ctx->connected = 0;
        modem.Stop();
    }
}

TEST_F(ModemLineTest, NoConnectWithinTheDialTimeIsATimeOutWithTheLastLineShown) {
    START({"--dial", "silent"});
    // Replaces the fixture's 20 so that the silent modem is given up on quickly.
    t.ctx->dialTime = 3;
    ASSERT_TRUE(OpenLine());
    long start = ElapsedTime();
    EXPECT_EQ(Dial(), MODEM_DIAL_TIMEOUT);
    EXPECT_LT(ElapsedTime() - start, 15000);
    // The modem's echo of the dial command was its last line.
    EXPECT_EQ(t.statusTexts.back(), "ATDT5551234");
    ModemHangUp(t.window, t.ctx);
}

TEST_F(ModemLineTest, SetupStringEscapes) {
    START({});
    std::snprintf(t.s->modemSetup, sizeof t.s->modemSetup, "%s", "AT&F\\rATZ\\p\\\\X\\q");
    ASSERT_TRUE(OpenLine());
    t.ctx->portReadSuspended = 1;
    long start = ElapsedTime();
    EXPECT_TRUE(ModemInitialise(t.ctx));
    EXPECT_GE(ElapsedTime() - start, 100);
    std::string commands = ReadFile(log);
    // Reset, then the two commands in lower case; \\ is one backslash and
    // an unknown escape is dropped.
    EXPECT_NE(commands.find("cmd ATZ\ncmd at&f\ncmd atz\\x\n"), std::string::npos) << commands;
    EXPECT_EQ(t.statusTexts.back(), " ");
    ModemHangUp(t.window, t.ctx);
}

TEST_F(ModemLineTest, LineSettingsReachTheDevice) {
    START({});
    t.ctx->baud = 128000;
    t.ctx->parity = 1; // odd
    t.ctx->byteSize = 7;
    t.ctx->stopBits = 2;
    // Both bits are set at once, and the device must then show hardware flow control (CRTSCTS) as
    // well as software flow control (IXON and IXOFF).
    t.ctx->flowControl = 2 | 4;
    ASSERT_TRUE(OpenLine());
    // Terminal settings belong to the device, not to a descriptor, so a second open sees what the
    // session has set. O_NOCTTY keeps the terminal from becoming the test's controlling one, and
    // O_NONBLOCK keeps open from waiting for a carrier.
    int fd = open(modem.PtyB().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(fd, 0);
    termios tio{};
    ASSERT_EQ(tcgetattr(fd, &tio), 0);
    close(fd);
    EXPECT_EQ(cfgetospeed(&tio), speed_t(B115200)); // 128000 opens at 115200
    EXPECT_TRUE(tio.c_cflag & CSTOPB);
    EXPECT_TRUE(tio.c_cflag & PARODD);
    EXPECT_TRUE(tio.c_cflag & CRTSCTS);
    EXPECT_EQ(tio.c_iflag & (IXON | IXOFF), tcflag_t(IXON | IXOFF));
    // A pseudo-terminal keeps eight bits and no parity whatever is asked.
    EXPECT_EQ(TheModemLine().port->lineFlags & CSIZE, tcflag_t(CS7));
    EXPECT_TRUE(TheModemLine().port->lineFlags & PARENB);
    ModemHangUp(t.window, t.ctx);
}

TEST_F(ModemLineTest, ModemTestTalksToTheModemItself) {
    START({});
    std::snprintf(t.s->hostName, sizeof t.s->hostName, "Modem Test");
    // With this host name and no phone number nothing is dialled, yet the setup string is still
    // sent. The OK awaited below is the modem's own answer to ATI3, as no shell is involved.
    t.s->phone[0] = 0;
    ASSERT_EQ(ConnectCurrentHost(t.window, t.ctx), 1);
    EXPECT_NE(ReadFile(log).find("cmd ate1v1q0"), std::string::npos);
    t.Type("ATI3\r");
    EXPECT_TRUE(t.WaitForScreen("OK", kWaitMs)) << t.Screen();
    EXPECT_TRUE(t.ctx->connected);
}

TEST_F(ModemLineTest, PortsThatCannotOpenSayWhy) {
    START({});
    std::string plain = modem.Directory() + "/plain.txt";
    std::ofstream(plain) << "untouched";
    // Overwrites the file that Start wrote, so COM6 now names an ordinary file and COM7 a path
    // that does not exist. Port 0 needs no entry, since it is refused as not defined.
    std::ofstream(ini) << "[Ports]\nCOM6=" << plain << "\nCOM7=/nonexistent/ttyX\n";
    const std::string bad = "Modem is already in use or communication port is bad!\n";
    struct Case {
        int port;
        long baud;
        std::string box;
    } cases[] = {
        {0, 9600, "Port not defined! Refer to help (Modem Setup)"},
        {6, 9600, bad + plain + " is not a serial device."},
        {7, 9600, bad + "/nonexistent/ttyX does not exist."},
    };
    for (const Case& c : cases) {
        t.boxes.clear();
        t.ctx->port = std::uint8_t(c.port);
        t.ctx->baud = c.baud;
        EXPECT_FALSE(OpenLine());
        ASSERT_EQ(t.boxes.size(), 1u) << c.port;
        EXPECT_EQ(t.boxes[0].text, c.box);
        t.ctx->connected = 0;
    }
    // The ordinary file must be turned down before any modem command is written to it.
    EXPECT_EQ(ReadFile(plain), "untouched");
}

TEST_F(ModemLineTest, ABaudRateTermiosCannotSetIsNamed) {
    START({});
    // Unlike 128000, which is opened at 115200, this rate gets no substitute: opening fails and
    // the box names the rate and the port.
    t.ctx->baud = 56000;
    EXPECT_FALSE(OpenLine());
    EXPECT_TRUE(t.SawBox("Invalid Baud rate (56000) on Port 6"));
    t.ctx->connected = 0;
}

TEST_F(ModemLineTest, AFloodingModemLeavesTheWindowAnswering) {
    START({"--flood", "1000000", "--long-lines", "-e", "/bin/sh"});
    ASSERT_TRUE(OpenLine());
    long start = ElapsedTime();
    // The outcome of the dial is left open, because the flood may hide the modem's answer. What
    // counts is that it returns in bounded time and that the window still handles a posted message
    // afterwards.
    int dial = Dial();
    EXPECT_LT(ElapsedTime() - start, 90000) << dial;
    bool answered = false;
    t.onTestMessage = [&] { answered = true; };
    PostMessage(t.window, TestSession::kTestMessage, 0, 0);
    EXPECT_TRUE(t.WaitFor([&] { return answered; }, kWaitMs));
    ModemHangUp(t.window, t.ctx);
    t.ctx->connected = 0;
}

} // namespace

namespace {

TEST_F(ModemLineTest, DiscoveryKeepsWhatTheModemAccepts) {
    struct Case {
        std::vector<std::string> refuse;
        const char* found;
        const char* refusalShown;
    } cases[] = {
        {{}, "AT E1 Q V1 &B1 &C1 &D2 &H1 &R2 &N0 S11=50 S7=60 &K1", nullptr},
        {{"--refuse", "&H1", "--refuse", "&R2"},
         "AT E1 Q V1 &B1 &C1 &D2 &N0 S11=50 S7=60 &K1",
         "Modem did not like &R2"},
    };
    for (const Case& c : cases) {
        modem.Stop();
        START(c.refuse);
        std::snprintf(t.s->modemSetup, sizeof t.s->modemSetup, "ATZ");
        t.s->phone[0] = 0;
        ModemDiscoverStart(t.window, t.ctx);
        EXPECT_STREQ(t.s->hostName, "Modem Test");
        EXPECT_EQ(t.s->modemTestMode, 0);
        EXPECT_STREQ(t.s->modemSetup, c.found);
        EXPECT_NE(t.Screen().find("The Modem Initialize String has been determined!"),
                  std::string::npos)
            << t.Screen();
        if (c.refusalShown) {
            EXPECT_NE(t.Screen().find(c.refusalShown), std::string::npos);
        }
        // The setup string itself was not sent while discovering.
        EXPECT_EQ(ReadFile(log).find("cmd atz\n"), std::string::npos);
        CloseConnection(t.window, t.ctx);
    }
}

TEST_F(ModemLineTest, ALineThatCannotBeResetStopsDiscovery) {
    START({});
    ASSERT_TRUE(OpenLine());
    TheModemLine().port->fromTapi = true; // a telephony line refuses the reset
    std::snprintf(t.s->modemSetup, sizeof t.s->modemSetup, "ATZ");
    EXPECT_FALSE(ModemDiscover(t.ctx));
    EXPECT_TRUE(t.SawBox("Modem Test is not supported in TAPI mode!"));
    EXPECT_STREQ(t.s->modemSetup, "ATZ");
    // Put back so that the line is torn down as the plain serial port it is. The checks above are
    // EXPECT and not ASSERT, so this is reached even when one of them fails.
    TheModemLine().port->fromTapi = false;
}

} // namespace

namespace {

TEST_F(ModemLineTest, ALoginScriptDialsLogsInAndHangsUp) {
    START({"-e", "/bin/sh", "--delay", "0.2"});
    std::string dir = modem.Directory();
    std::string sessionLog = dir + "/Session.log", trace = dir + "/trace.txt";
    std::string script = dir + "/dial.scr";
    // The shell drops the two quotes in lo''gged-in when it prints. The echo of the typed command
    // therefore does not match "logged-in", and the second EXPECT is met only by the command's
    // output. The same trick is used for "after" below and for "tapi-ok" in the telephony test.
    std::ofstream(script) << "DIAL \"5551234\"\n"
                             "EXPECT 20 \"modem$ \"\n"
                             "IF NOT EXPECT\n"
                             "ABORT\n"
                             "ENDIF\n"
                             "SET LOGGING "
                          << sessionLog
                          << "\n"
                             "OUTPUT \"echo lo''gged-in^M\"\n"
                             "EXPECT 20 logged-in\n"
                             "HANGUP\n"
                             "QUIT\n";
    t.s->phone[0] = 0; // the script dials
    std::snprintf(t.s->loginScript, sizeof t.s->loginScript, "%s", script.c_str());
    ASSERT_TRUE(TraceOpen(trace.c_str()));
    ASSERT_EQ(ConnectCurrentHost(t.window, t.ctx), 1) << t.Screen();
    EXPECT_NE(t.Screen().find("logged-in"), std::string::npos) << t.Screen();
    EXPECT_NE(ReadFile(log).find("dial T5551234\n"), std::string::npos);
    EXPECT_EQ(t.ctx->portReadSuspended, 0);
    // Once the script is done the window reads the line again.
    t.Type("echo af''ter\r");
    EXPECT_TRUE(t.WaitForScreen("after", kWaitMs)) << t.Screen();
    // Closing the capture file flushes what stdio still buffers, so the log can be read in full.
    // The pointer is cleared because the connection is still open and must not use the closed
    // file.
    if (t.ctx->captureFile) std::fclose(t.ctx->captureFile);
    t.ctx->captureFile = nullptr;
    EXPECT_NE(ReadFile(sessionLog).find("after"), std::string::npos) << ReadFile(sessionLog);
    CloseConnection(t.window, t.ctx);
    std::string traced = ReadFile(trace);
    EXPECT_NE(traced.find('<'), std::string::npos) << traced.substr(0, 400);
    EXPECT_NE(traced.find('>'), std::string::npos) << traced.substr(0, 400);
    FreeScriptState(t.s);
}

} // namespace

namespace {

// Calls through the telephony layer: its lines are the [Ports] modems.
class TapiLineTest : public ModemLineTest {
  protected:
    // Writes the settings file again after Start, with more placed straight after the COM6 line:
    // its entries extend [Ports] until it opens a section of its own. The session's telephony
    // fields are set before TapiStart, whose failure makes the test skip.
    bool StartTapi(const std::vector<std::string>& options, const std::string& more = "") {
        if (!Start(options)) return false;
        std::ofstream(ini) << "[Ports]\nCOM" << kComPort << "=" << modem.PtyB() << "\n" << more;
        t.s->useTapi = 1;
        t.s->tapiDevice = 0;
        return TapiStart(t.ctx, KELVANE_TAPI_LIBRARY);
    }
    // GoogleTest calls this after a skip or a failed ASSERT too, so the layer is stopped however
    // the test ends.
    void TearDown() override { TapiStop(t.ctx); }
};

#define START_TAPI(...)                                                                            \
    if (!StartTapi(__VA_ARGS__)) GTEST_SKIP() << modem.Problem() << modem.Log()

TEST_F(TapiLineTest, ACallThroughTheLayerReachesTheShell) {
    START_TAPI({"-e", "/bin/sh", "--delay", "0.2"});
    ASSERT_EQ(ConnectCurrentHost(t.window, t.ctx), 1) << t.Screen();
    ASSERT_TRUE(t.WaitForScreen("modem$ ", kWaitMs)) << t.Screen();
    // The modem's log looks the same for a call dialled directly, so this flag is what shows that
    // the call went through the layer.
    EXPECT_TRUE(TheModemLine().port->fromTapi);
    t.Type("echo ta''pi-ok\r");
    EXPECT_TRUE(t.WaitForScreen("tapi-ok", kWaitMs)) << t.Screen();
    EXPECT_NE(ReadFile(log).find("dial T5551234\n"), std::string::npos);
    CloseConnection(t.window, t.ctx);
    EXPECT_EQ(TheModemLine().port, nullptr);
    EXPECT_FALSE(TheModemLine().readerThread.joinable());
}

// Here a busy line is not reported as MODEM_DIAL_BUSY but as a hangup request from the layer, and
// the connection attempt returns 0.
TEST_F(TapiLineTest, ABusyRemoteEndsTheAttempt) {
    START_TAPI({"--dial", "busy", "--delay", "0.2"});
    EXPECT_EQ(ConnectCurrentHost(t.window, t.ctx), 0);
    EXPECT_TRUE(t.SawBox("Got TAPI hangup request!"));
    EXPECT_FALSE(t.ctx->connected);
}

TEST_F(TapiLineTest, OnlyDataModemLinesAreListedWithTheirDeviceIds) {
    // Device ids follow the order of the entries in [Ports]: COM6 is 0, COM7 is 1 and COM8 is 2.
    // The [Lines] section marks COM7 as voice, which removes it from the list without renumbering
    // COM8.
    START_TAPI({}, "COM7=/dev/null\nCOM8=/dev/ttyS1\n[Lines]\nCOM7=voice\n");
    std::vector<TapiLine> lines = TapiListLines(t.ctx);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].name, "COM" + std::to_string(kComPort) + " " + modem.PtyB());
    EXPECT_EQ(lines[0].device, 0);
    EXPECT_EQ(lines[1].name, "COM8 /dev/ttyS1");
    EXPECT_EQ(lines[1].device, 2); // the voice line is skipped, the id kept
}

TEST_F(TapiLineTest, ModemTestIsRefusedInTapiMode) {
    START_TAPI({});
    std::snprintf(t.s->hostName, sizeof t.s->hostName, "Modem Test");
    EXPECT_EQ(OpenConnection(t.window, t.ctx), 0);
    EXPECT_TRUE(t.SawBox("Modem Test is not supported in TAPI mode!"));
}

TEST_F(ModemLineTest, WithoutTheLayerCallsGoByHayesDialling) {
    START({"--delay", "0.2"});
    t.s->useTapi = 1;
    // A library that cannot be loaded switches useTapi off for the session, which sends the calls
    // below down the direct path. TapiStop at the end restores it, and is called by hand because
    // this fixture has no TearDown that does so.
    EXPECT_FALSE(TapiStart(t.ctx, "/nonexistent/libkelvane-tapi.so"));
    EXPECT_EQ(t.s->useTapi, 0);
    EXPECT_TRUE(t.boxes.empty()); // silently
    ASSERT_TRUE(OpenLine());
    EXPECT_EQ(Dial(), 28800);
    EXPECT_NE(ReadFile(log).find("dial T5551234\n"), std::string::npos);
    ModemHangUp(t.window, t.ctx);
    t.ctx->connected = 0;
    TapiStop(t.ctx);
    EXPECT_EQ(t.s->useTapi, 1); // the settings keep the user's choice
}

} // namespace

namespace {

TEST_F(ModemLineTest, APortThatVanishesEndsEvenModemTest) {
    START({});
    // Modem Test has no call whose carrier could drop, so the disconnect must come from the loss
    // of the device itself.
    std::snprintf(t.s->hostName, sizeof t.s->hostName, "Modem Test");
    t.s->phone[0] = 0;
    ASSERT_EQ(ConnectCurrentHost(t.window, t.ctx), 1);
    modem.Stop(); // the device goes, as a USB adapter pulled out
    ASSERT_TRUE(t.WaitFor([&] { return !t.ctx->connected; }, kWaitMs));
    EXPECT_TRUE(t.SawStatus("Network Connection Closed!"));
    EXPECT_FALSE(TheModemLine().readerThread.joinable()); // nothing left spinning
    EXPECT_EQ(TheModemLine().port, nullptr);
}

} // namespace

// The Hayes dialogue against the modem fixture on a pseudo-terminal.
#include "libs/zel500/hayes.h"
#include "libs/zel500/port_names.h"
#include "tests/support/peers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <unistd.h>

namespace {

// Words and single digits are both understood: "0" counts as OK and "4" as ERROR. CONNECT may
// carry a tail, but OK may not, so "OKAY" is an ordinary line, as are an empty line and the echo
// of a command.
TEST(HayesLines, ResultLinesByTheirText) {
    struct Case {
        const char* line;
        HayesResult kind;
    } cases[] = {{"OK", HAYES_OK},
                 {"0", HAYES_OK},
                 {"ERROR", HAYES_ERROR},
                 {"4", HAYES_ERROR},
                 {"CONNECT 28800/ARQ", HAYES_CONNECT},
                 {"CONNECT", HAYES_CONNECT},
                 {"BUSY", HAYES_BUSY},
                 {"NO CARRIER", HAYES_NO_CARRIER},
                 {"NO DIALTONE", HAYES_NO_DIALTONE},
                 {"RINGING", HAYES_RINGING},
                 {"OKAY", HAYES_OTHER},
                 {"", HAYES_OTHER},
                 {"ATDT555", HAYES_OTHER}};
    for (const Case& c : cases)
        EXPECT_EQ(HayesClassify(c.line), c.kind) << c.line;
}

// "CONNECT " fills eight characters, so the digits are read from index 8 and end at the first
// other character: "28800/ARQ" gives 28800. Without digits the speed is 0, and a number too large
// is held at 2147483647. The eighth character itself is not checked, so an X in its place still
// gives 1200.
TEST(HayesLines, TheConnectSpeedStartsAtTheNinthCharacter) {
    struct Case {
        const char* line;
        long speed;
    } cases[] = {{"CONNECT 28800/ARQ", 28800},
                 {"CONNECT 115200", 115200},
                 {"CONNECT", 0},
                 {"CONNECT ", 0},
                 {"CONNECT /ARQ", 0},
                 {"CONNECT 99999999999999999", 2147483647},
                 {"CONNECTX1200", 1200}};
    for (const Case& c : cases)
        EXPECT_EQ(HayesConnectSpeed(c.line), c.speed) << c.line;
}

// Lets the unique_ptr below close the port through PortClose instead of deleting it.
struct PortDeleter {
    void operator()(SerialPort* p) const { PortClose(p); }
};

class HayesModem : public testing::Test {
  protected:
    // Starts the fixture with options and opens its line as COM5.
    bool Start(const std::vector<std::string>& options) {
        if (!modem.StartHayesModem(options)) return false;
        // The process id in the name keeps test programs that run at the same time from sharing
        // the file.
        ini = "/tmp/kelvane-hayes-" + std::to_string(getpid()) + ".ini";
        // The temporary stream is closed at the end of this statement, so the file is complete
        // before the port settings are read.
        std::ofstream(ini) << "[Ports]\nCOM5=" << modem.PtyB() << "\n";
        SetPortSettingsFile(ini.c_str());
        // Ports are counted from zero here: 4 is COM5, the name given in the file.
        port.reset(PortOpenMSWin32(4, 115200, 'N', 8, 1));
        return port->status == PORT_OK;
    }
    void TearDown() override {
        // The port is closed while the modem at the other end still exists; modem is a member and
        // goes after TearDown.
        port.reset();
        SetPortSettingsFile("");
        if (!ini.empty()) unlink(ini.c_str());
    }
    TestPeer modem;
    std::string ini;
    std::unique_ptr<SerialPort, PortDeleter> port;
};

// A macro, because GTEST_SKIP returns from the function it stands in and that has to be the test
// body. A fixture that cannot start, or a port that does not open, skips the test with the modem's
// log.
#define START(...)                                                                                 \
    if (!Start(__VA_ARGS__)) GTEST_SKIP() << modem.Problem() << modem.Log()

TEST_F(HayesModem, CommandsAreAnsweredOkOrRefused) {
    START({"--refuse", "&H1"});
    EXPECT_EQ(HMReset(port.get()), 0);
    EXPECT_EQ(HMWaitForOK(port.get(), 4000, 0), 0);
    EXPECT_EQ(HMSendString(port.get(), "AT E1 Q V1"), 0);
    EXPECT_EQ(HMWaitForOK(port.get(), 4000, 0), 0); // the OK already came
    // A command may bring its own carriage return, as here, or leave it out, as in the other
    // calls.
    EXPECT_EQ(HMSendString(port.get(), "AT&H1\r"), HM_ERROR);
    EXPECT_EQ(HMSendString(port.get(), "at&b1"), 0);
    EXPECT_EQ(HMSendString(port.get(), "ATV0"), 0); // numeric results are understood
    // After ATV0 the refusal comes as a digit and must still give the same result as the word did.
    EXPECT_EQ(HMSendString(port.get(), "AT&H1"), HM_ERROR);
}

TEST_F(HayesModem, DialAnswersConnectWithItsSpeed) {
    START({"--speed", "28800/ARQ", "--delay", "0.2"});
    HMSetDialingMethod(port.get(), 1);
    EXPECT_EQ(HMDial(port.get(), "5551234"), 0);
    char line[81];
    std::string seen;
    // HMDial does not wait for the connection, so its result is read here line by line. The '|'
    // after each line lets the searches below prove where a line ends.
    for (int i = 0; i < 20 && seen.find("CONNECT") == std::string::npos; ++i)
        if (HMInputLine(port.get(), 1000, line, sizeof line) > 0) seen += std::string(line) + "|";
    EXPECT_NE(seen.find("ATDP5551234|"), std::string::npos) << seen; // echo: pulse dialling
    EXPECT_NE(seen.find("CONNECT 28800/ARQ|"), std::string::npos) << seen;
}

TEST_F(HayesModem, BusyAndASilentModemEndEveryWait) {
    START({"--dial", "busy", "--delay", "0.2"});
    EXPECT_EQ(HMDial(port.get(), "1"), 0);
    char line[81];
    bool busy = false;
    // Ten reads of at most a second each, so a modem that stays silent ends the loop too.
    for (int i = 0; i < 10 && !busy; ++i)
        busy = HMInputLine(port.get(), 1000, line, sizeof line) > 0 &&
               HayesClassify(line) == HAYES_BUSY;
    EXPECT_TRUE(busy);
}

TEST_F(HayesModem, AMuteModemTimesOut) {
    START({"--mute"});
    long start = ElapsedTime();
    EXPECT_EQ(HMSendString(port.get(), "AT"), HM_NO_ANSWER);
    EXPECT_EQ(HMWaitForOK(port.get(), 300, 0), HM_NO_ANSWER);
    // Filled beforehand, so that the check below shows that a timeout empties the buffer.
    char line[81] = "x";
    EXPECT_EQ(HMInputLine(port.get(), 300, line, sizeof line), 0);
    EXPECT_STREQ(line, "");
    EXPECT_LT(ElapsedTime() - start, 30000);
}

TEST_F(HayesModem, FloodsAndLongLinesAreCutNotOverflowed) {
    START({"--flood", "1000000", "--long-lines"});
    long start = ElapsedTime();
    HMSendString(port.get(), "AT"); // the answer is buried in garbage: any result
    // Room for 80 characters and the terminating zero; a longer line must come back cut to that,
    // with its length matching the text.
    char line[81];
    for (int i = 0; i < 5; ++i) {
        int n = HMInputLine(port.get(), 500, line, sizeof line);
        EXPECT_LE(n, 80);
        EXPECT_EQ(int(std::strlen(line)), n);
    }
    EXPECT_LT(ElapsedTime() - start, 60000);
}

TEST_F(HayesModem, ALineOfTheTelephonyLayerIsNotReset) {
    START({});
    // Set by hand on an ordinary port: the flag alone makes HMReset refuse.
    port->fromTapi = true;
    EXPECT_LT(HMReset(port.get()), 0);
}

} // namespace

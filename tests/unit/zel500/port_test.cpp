// The port library over real pseudo-terminals: device names, opening,
// line settings read back from the terminal, carrier.
#include "libs/zel500/port_names.h"
#include "libs/zel500/serial_port.h"
#include "tests/support/peers.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <fstream>
#include <memory>
#include <sstream>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace {

// A failed open still returns a port object that carries the status, so PortClose has to run for
// failed ports as well.
struct PortDeleter {
    void operator()(SerialPort* p) const { PortClose(p); }
};
using Port = std::unique_ptr<SerialPort, PortDeleter>;

// A settings file whose [Ports] section maps COM numbers to devices.
struct PortsFile {
    explicit PortsFile(const std::string& body) {
        path = "/tmp/kelvane-ports-" + std::to_string(getpid()) + ".ini";
        // The temporary stream is closed at the end of this statement, so the file is complete
        // before the library is told about it.
        std::ofstream(path) << "[Ports]\n" << body;
        SetPortSettingsFile(path.c_str());
    }
    ~PortsFile() {
        SetPortSettingsFile("");
        unlink(path.c_str());
    }
    std::string path;
};

// COM1 and COM4 have no entry here and fall back to /dev/ttyS with the number less one. COM5 has
// neither an entry nor a default, and it, 0, -3 and 255 give an empty path.
TEST(PortNames, ComNumbersComeFromThePortsSectionWithSerialDefaults) {
    PortsFile file("COM2=/dev/ttyUSB0\nCOM7=/tmp/x\n");
    struct Case {
        int com;
        const char* path;
    } cases[] = {{1, "/dev/ttyS0"}, {2, "/dev/ttyUSB0"},
                 {4, "/dev/ttyS3"}, {5, ""},
                 {7, "/tmp/x"},     {0, ""},
                 {-3, ""},          {255, ""}};
    for (const Case& c : cases)
        EXPECT_EQ(PortDevicePath(c.com), c.path) << "COM" << c.com;
}

TEST(PortOpen, WhatIsNotATerminalIsRefusedAndLeftAlone) {
    std::string plain = "/tmp/kelvane-not-a-tty-" + std::to_string(getpid());
    std::ofstream(plain) << "keep me";
    struct stat before {};
    // The time stamp is taken before any open, to be compared below.
    stat(plain.c_str(), &before);
    PortsFile file("COM1=" + plain + "\nCOM2=/dev/null\nCOM3=/nonexistent/tty\n");
    // index counts from 0, so index 0 is COM1. Index 5 is COM6, which the settings file does not
    // mention.
    struct Case {
        int index;
        int status;
    } cases[] = {
        {0, PORT_NOT_A_TTY}, {1, PORT_NOT_A_TTY}, {2, PORT_NO_DEVICE}, {5, PORT_NO_DEVICE}};
    for (const Case& c : cases) {
        Port p(PortOpenMSWin32(c.index, 9600, 'N', 8, 1));
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->status, c.status) << "COM" << c.index + 1;
        EXPECT_EQ(p->handle, -1);
        EXPECT_EQ(p->Write('x'), 0); // a failed port does nothing
    }
    struct stat after {};
    stat(plain.c_str(), &after);
    std::ifstream in(plain);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "keep me");
    EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    // The test can finish within one second, so only the nanoseconds would show a write that put
    // back the same text.
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    unlink(plain.c_str());
}

class PtyPort : public testing::Test {
  protected:
    void SetUp() override {
        if (!pair.StartPtyPair()) GTEST_SKIP() << pair.Problem();
        // The tests below open index 2, which is COM3, and so reach this pty.
        file = std::make_unique<PortsFile>("COM3=" + pair.PtyA() + "\n");
    }
    // The terminal settings of the port's device as another opener sees them.
    termios Settings() {
        // Terminal settings belong to the device and not to a descriptor, so a second open sees
        // what the port has set. O_NONBLOCK keeps that open from waiting for a carrier.
        termios t{};
        int fd = open(pair.PtyA().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        EXPECT_GE(fd, 0);
        tcgetattr(fd, &t);
        close(fd);
        return t;
    }
    TestPeer pair;
    std::unique_ptr<PortsFile> file;
};

TEST_F(PtyPort, LineSettingsReachTheDevice) {
    // 'M' and 'S' use CMSPAR, with which the parity bit is constant: 1 when PARODD is set too
    // (mark), 0 when it is not (space).
    struct Case {
        long baud;
        char parity;
        int data, stop;
        speed_t speed;
        tcflag_t size, parityBits;
        bool twoStops;
    } cases[] = {
        {9600, 'N', 8, 1, B9600, CS8, 0, false},
        {19200, 'E', 7, 1, B19200, CS7, PARENB, false},
        {2400, 'O', 7, 2, B2400, CS7, PARENB | PARODD, true},
        {115200, 'M', 8, 1, B115200, CS8, PARENB | PARODD | CMSPAR, false},
        {300, 'S', 5, 2, B300, CS5, PARENB | CMSPAR, true},
    };
    for (const Case& c : cases) {
        Port p(PortOpenMSWin32(2, c.baud, c.parity, c.data, c.stop));
        ASSERT_EQ(p->status, PORT_OK) << c.baud;
        termios t = Settings();
        EXPECT_EQ(cfgetospeed(&t), c.speed) << c.baud;
        EXPECT_EQ((t.c_cflag & CSTOPB) != 0, c.twoStops) << c.baud;
        // Linux pseudo-terminals force CS8 and clear PARENB; what they keep
        // is read back, the rest is what the port asked for.
        EXPECT_EQ(t.c_cflag & (PARODD | CMSPAR), c.parityBits & (PARODD | CMSPAR)) << c.baud;
        EXPECT_EQ(p->lineFlags & CSIZE, c.size) << c.baud;
        EXPECT_EQ(p->lineFlags & (PARENB | PARODD | CMSPAR), c.parityBits) << c.baud;
    }
}

TEST_F(PtyPort, FlowControlSwitchesReachTheDevice) {
    Port p(PortOpenMSWin32(2, 9600, 'N', 8, 1));
    ASSERT_EQ(p->status, PORT_OK);
    p->RtsCts(true);
    p->XonXoff(true);
    // Read while the port stays open, so the switches must act at once and not only on the next
    // open.
    termios t = Settings();
    EXPECT_TRUE(t.c_cflag & CRTSCTS);
    EXPECT_EQ(t.c_iflag & (IXON | IXOFF), tcflag_t(IXON | IXOFF));
    p->RtsCts(false);
    p->XonXoff(false);
    t = Settings();
    EXPECT_FALSE(t.c_cflag & CRTSCTS);
    EXPECT_EQ(t.c_iflag & (IXON | IXOFF), tcflag_t(0));
}

TEST_F(PtyPort, RatesTermiosCannotSetAreRefused) {
    // The first four rates have no constant in termios. 0 does have one, B0, but it means hang up,
    // so it must not be passed on as a speed.
    for (long baud : {128000L, 14400L, 56000L, 256000L, 0L, -1L}) {
        Port p(PortOpenMSWin32(2, baud, 'N', 8, 1));
        EXPECT_EQ(p->status, PORT_BAD_BAUD) << baud;
        EXPECT_EQ(p->handle, -1) << baud;
    }
}

TEST_F(PtyPort, BytesBothWaysAndTheCarrierGoesWithTheOtherEnd) {
    Port p(PortOpenMSWin32(2, 9600, 'N', 8, 1));
    ASSERT_EQ(p->status, PORT_OK);
    int far = open(pair.PtyB().c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(far, 0);
    // With -1 as the length the whole string goes out, up to its NUL: 5 bytes.
    EXPECT_EQ(WriteString(p.get(), "hello", -1), 5);
    char got[16] = {};
    EXPECT_EQ(read(far, got, 5), 5);
    EXPECT_STREQ(got, "hello");
    ASSERT_EQ(write(far, "abc", 3), 3);
    // The bytes pass through another process between the two ptys, so they may arrive late or in
    // pieces; wait for all three, at most 5 seconds.
    long end = ElapsedTime() + 5000;
    while (p->BytesWaiting() < 3 && ElapsedTime() < end)
        usleep(10000);
    unsigned char buf[8];
    // The buffer has room for 8, but Read returns with the 3 bytes that are there.
    EXPECT_EQ(p->Read(buf, sizeof buf), 3);
    EXPECT_EQ(p->lastCount, 3);
    EXPECT_EQ(GetCd(p.get()), 1);
    EXPECT_EQ(p->Dtr(false), 0); // a pseudo-terminal has no DTR line
    close(far);
    pair.Stop(); // the other end goes: hang-up
    end = ElapsedTime() + 10000;
    // The hang-up is not seen at once after Stop, so the carrier is polled for up to 10 seconds.
    while (GetCd(p.get()) && ElapsedTime() < end)
        usleep(20000);
    EXPECT_EQ(GetCd(p.get()), 0);
    // A lost line must be told apart from a wait that merely ran out.
    EXPECT_EQ(p->ReadByteWait(2000), PORT_HUNG_UP);
}

TEST_F(PtyPort, ABreakHoldsTheLineForItsLength) {
    Port p(PortOpenMSWin32(2, 9600, 'N', 8, 1));
    ASSERT_EQ(p->status, PORT_OK);
    // 1500 ms is longer than the quarter to half second of a standard tcsendbreak, so one such
    // call would not be enough. Only the lower bound is checked, as scheduling may add time.
    for (int ms : {0, 250, 1500}) {
        long start = ElapsedTime();
        p->Break(ms);
        EXPECT_GE(ElapsedTime() - start, ms) << ms;
    }
    EXPECT_EQ(p->Write('x'), 1); // the line works on afterwards
}

TEST_F(PtyPort, TheIdleFunctionCanEndAWait) {
    Port p(PortOpenMSWin32(2, 9600, 'N', 8, 1));
    ASSERT_EQ(p->status, PORT_OK);
    static int calls;
    calls = 0;
    // The idle function returns 0 twice, which lets the wait go on, and then a value other than 0,
    // which ends it and becomes the result of ReadByteWait. It has no capture, so the counter is
    // static.
    SetPortIdleFunctionPtr([](SerialPort*) { return ++calls >= 3 ? int(PORT_GAVE_UP) : 0; });
    long start = ElapsedTime();
    EXPECT_EQ(p->ReadByteWait(60000), PORT_GAVE_UP);
    // Well below the 60 seconds asked for, so it was the idle function and not the timeout that
    // ended the wait.
    EXPECT_LT(ElapsedTime() - start, 30000);
    EXPECT_EQ(calls, 3);
    // The idle function is set for the library and not for this port, so it would go on counting
    // in later tests.
    SetPortIdleFunctionPtr(nullptr);
}

} // namespace

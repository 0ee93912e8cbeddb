/*
 * Checks the test peers themselves by talking to them over plain sockets and ptys. Each test
 * starts a TestPeer, exchanges a few bytes through the small helpers at the top and leaves the
 * shutdown to the destructor, or calls Stop where that is the point. Most helpers return plain
 * values; those that assert are void, as gtest's ASSERT macros require. Where a needed program is
 * not installed, the tests skip.
 */
#include "tests/support/peers.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Limits each single wait in readSome, not the whole read, and also the polling for the hostile
// host's record.
constexpr int kTimeoutMs = 30000;

// Returns a connected descriptor that the caller closes, or -1, which the tests check with
// ASSERT_GE.
int connectLoopback(int port) {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(std::uint16_t(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// Reads until at least n bytes arrived or the time-out passed.
std::string readSome(int fd, size_t n) {
    std::string got;
    while (got.size() < n) {
        pollfd p{fd, POLLIN, 0};
        // Time-out, error and end of stream end the loop alike, and what came so far is returned.
        // Callers therefore check the size or content. The result may also exceed n, since a read
        // takes up to 512 bytes.
        if (poll(&p, 1, kTimeoutMs) <= 0) break;
        char buf[512];
        ssize_t r = read(fd, buf, sizeof buf);
        if (r <= 0) break;
        got.append(buf, size_t(r));
    }
    return got;
}

// Expects a single write to take everything, which suits the few bytes sent here. A failed ASSERT
// leaves this helper but not the test that called it.
void writeAll(int fd, const std::string& s) {
    ASSERT_EQ(write(fd, s.data(), s.size()), ssize_t(s.size()));
}

std::string socks4Connect(int port) {
    std::string r = {4, 1, char(port >> 8), char(port & 0xff), 127, 0, 0, 1};
    return r + "kelvane" + '\0';
}

// A telnet server opens with option negotiation: IAC (255) and a verb.
void expectNegotiation(int port) {
    int fd = connectLoopback(port);
    ASSERT_GE(fd, 0);
    std::string first = readSome(fd, 3);
    close(fd);
    ASSERT_GE(first.size(), 3u);
    EXPECT_EQ((unsigned char)first[0], 255u);
    EXPECT_GE((unsigned char)first[1], 251u); // WILL, WONT, DO or DONT
}

TEST(TestPeers, TelnetServerNegotiates) {
    TestPeer telnet;
    if (!telnet.StartTelnet()) {
        // A missing program is a reason to skip; a program that is there but did not come up is a
        // failure, shown with its log.
        if (FindProgram("socat").empty() || FindProgram("/usr/sbin/telnetd").empty())
            GTEST_SKIP() << telnet.Problem();
        FAIL() << telnet.Problem() << "\n" << telnet.Log();
    }
    expectNegotiation(telnet.Port());
}

TEST(TestPeers, BusyboxTelnetServerNegotiates) {
    TestPeer telnet;
    if (!telnet.StartBusyboxTelnet()) GTEST_SKIP() << telnet.Problem();
    expectNegotiation(telnet.Port());
}

TEST(TestPeers, Socks4ServerConnectsAndRefuses) {
    TestPeer socks;
    if (!socks.StartSocks4()) {
        if (FindProgram("danted").empty()) GTEST_SKIP() << socks.Problem();
        FAIL() << socks.Problem() << "\n" << socks.Log();
    }
    // A target that listens: the request is granted and bytes pass through.
    int target = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    // The port in a is 0, so the kernel picks one, and getsockname writes it back for the request
    // below.
    ASSERT_EQ(bind(target, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ASSERT_EQ(listen(target, 1), 0);
    ASSERT_EQ(getsockname(target, reinterpret_cast<sockaddr*>(&a), &len), 0);
    int fd = connectLoopback(socks.Port());
    ASSERT_GE(fd, 0);
    writeAll(fd, socks4Connect(ntohs(a.sin_port)));
    std::string reply = readSome(fd, 8);
    ASSERT_EQ(reply.size(), 8u);
    EXPECT_EQ(reply[0], 0);
    EXPECT_EQ(reply[1], 90); // granted
    // The proxy reports success once its own connection is made, so one is already queued here and
    // accept does not hang.
    int accepted = accept(target, nullptr, nullptr);
    ASSERT_GE(accepted, 0);
    writeAll(fd, "hello");
    EXPECT_EQ(readSome(accepted, 5), "hello");
    close(accepted);
    close(fd);
    close(target);

    // A target where nothing listens: rejected with status 91. The port is
    // held bound (and not listening) so that no other test can take it.
    int closed = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(closed, 0);
    sockaddr_in c{};
    c.sin_family = AF_INET;
    c.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(closed, reinterpret_cast<sockaddr*>(&c), sizeof c), 0);
    // getsockname overwrites len with the size it stored, so it is set again before the second
    // use.
    len = sizeof c;
    ASSERT_EQ(getsockname(closed, reinterpret_cast<sockaddr*>(&c), &len), 0);
    fd = connectLoopback(socks.Port());
    ASSERT_GE(fd, 0);
    writeAll(fd, socks4Connect(ntohs(c.sin_port)));
    reply = readSome(fd, 8);
    close(fd);
    close(closed);
    ASSERT_EQ(reply.size(), 8u);
    EXPECT_EQ(reply[1], 91);
}

TEST(TestPeers, PtyPairCarriesBytesBothWays) {
    TestPeer pty;
    if (!pty.StartPtyPair()) {
        if (FindProgram("socat").empty()) GTEST_SKIP() << pty.Problem();
        FAIL() << pty.Problem() << "\n" << pty.Log();
    }
    // O_NOCTTY keeps the pty from becoming the test's controlling terminal.
    int a = open(pty.PtyA().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    int b = open(pty.PtyB().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    // The explicit length 5 keeps the embedded NUL and what follows; built from the literal alone,
    // the string would stop after the carriage return.
    writeAll(a, std::string("AT\r\x00\xff", 5));
    EXPECT_EQ(readSome(b, 5), std::string("AT\r\x00\xff", 5)); // raw: nothing translated
    writeAll(b, "OK\r\n");
    EXPECT_EQ(readSome(a, 4), "OK\r\n");
    close(a);
    close(b);
}

// The hostile host plays its bytes unchanged (NUL, IAC and ESC included),
// records every byte the client sends, and hangs up when asked to.
TEST(TestPeers, HostileHostPlaysBytesAndRecordsTheClient) {
    const std::string bytes("\xff\xfb\x01\x1b[6i\x00\x9b]x\x1b[0*", 15);
    TestPeer host;
    if (!host.StartHostileHost(bytes)) {
        if (FindProgram("python3").empty()) GTEST_SKIP() << host.Problem();
        FAIL() << host.Problem() << "\n" << host.Log();
    }
    int fd = connectLoopback(host.Port());
    ASSERT_GE(fd, 0);
    EXPECT_EQ(readSome(fd, bytes.size()), bytes);
    const std::string answer("\xff\xfd\x01typed\r\x00", 10);
    writeAll(fd, answer);
    // The script writes its record in another process, some time after the send, so the file is
    // polled. The comparison after the loop shows the difference if time runs out.
    for (int waited = 0; waited < kTimeoutMs && host.Recorded() != answer; waited += 20)
        usleep(20000);
    EXPECT_EQ(host.Recorded(), answer);
    close(fd);

    TestPeer hangUp;
    // Hang up, one byte per send, 1 ms between sends: "bye" arrives in pieces, which readSome
    // joins.
    ASSERT_TRUE(hangUp.StartHostileHost("bye", {true, 1, 1})) << hangUp.Log();
    fd = connectLoopback(hangUp.Port());
    ASSERT_GE(fd, 0);
    EXPECT_EQ(readSome(fd, 100), "bye"); // the end of the stream ends the read
    close(fd);
}

TEST(TestPeers, StopEndsThePeerAndFreesThePort) {
    TestPeer telnet;
    if (!telnet.StartTelnet()) GTEST_SKIP() << telnet.Problem();
    // Taken before Stop, which sets the pid to 0. kill(0, 0) would address the test's own process
    // group and succeed.
    int pid = telnet.Pid(), port = telnet.Port();
    int fd = connectLoopback(port); // a forked connection handler must go too
    ASSERT_GE(fd, 0);
    // Waiting for the first negotiation bytes makes sure the forked handler is running when Stop
    // is called.
    readSome(fd, 3);
    telnet.Stop();
    EXPECT_FALSE(LoopbackPortListening(port));
    EXPECT_EQ(kill(pid, 0), -1); // gone, and reaped
    close(fd);
}

} // namespace

// A session against real peers on loopback: inetutils telnetd behind socat,
// danted as a SOCKS 4 firewall, and small in-process servers for the
// firewall answers a real server does not give.
#include "app/net/net.h"
#include "app/net/session_log.h"
#include "app/net/telnet.h"
#include "app/net/telnet_session.h"
#include "app/net/trace.h"
#include "app/session/session_control.h"
#include "platform/window.h"
#include "tests/support/peers.h"
#include "tests/unit/app/session_fixture.h"
#include "video/context.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <atomic>
#include <cstdio>
#include <fstream>
#include <netdb.h>
#include <netinet/in.h>
#include <sstream>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr int kWaitMs = 20000; // generous: the machine is shared

std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string TempPath(const char* stem) {
    return std::string("/tmp/kelvane-") + stem + "-" + std::to_string(getpid());
}

// The shell's prompt: telnetd runs /bin/sh as root.
bool WaitForPrompt(TestSession& t) {
    return t.WaitForScreen("# ", kWaitMs);
}

// Runs a command and waits for a marker the command prints.
bool RunCommand(TestSession& t, const std::string& command, const std::string& marker) {
    t.Type(command + "\r");
    return t.WaitForScreen(marker, kWaitMs);
}

class TelnetServerTest : public testing::Test {
  protected:
    void SetUp() override {
        if (!server.StartTelnet()) GTEST_SKIP() << server.Problem();
    }
    TestPeer server;
};

TEST_F(TelnetServerTest, SessionNegotiatesAndReachesTheShell) {
    TestSession t(13); // VT220: terminal type "vt220"
    std::string trace = TempPath("trace");
    ASSERT_TRUE(TraceOpen(trace.c_str()));
    t.TelnetHost("loopback", "127.0.0.1", server.Port());
    ASSERT_EQ(ConnectCurrentHost(t.window, t.ctx), 1);
    EXPECT_EQ(t.ctx->connected, 1);
    ASSERT_TRUE(WaitForPrompt(t)) << t.Screen();
    EXPECT_TRUE(RunCommand(t, "echo T=$TERM", "T=vt220")) << t.Screen();
    EXPECT_TRUE(RunCommand(t, "echo S=$(stty size)", "S=24 80")) << t.Screen();
    // The byte 255 crosses as IAC IAC and arrives as one byte.
    t.Type("head -c 1 | od -An -tu1\r");
    PumpFor(300);
    SendHostByte(t.ctx, 255);
    SendHostByte(t.ctx, '\r');
    EXPECT_TRUE(t.WaitForScreen(" 255", kWaitMs)) << t.Screen();

    // The server ends the session: the close event runs CloseConnection.
    t.Type("exit\r");
    EXPECT_TRUE(t.WaitFor([&] { return t.ctx->connected == 0; }, kWaitMs));
    EXPECT_EQ(t.s->netSocket, -1);
    EXPECT_FALSE(TraceIsOpen()); // the disconnect closes the trace

    std::string lines = ReadFile(trace);
    for (const char* expected :
         {"<RCVD DO TERMINAL TYPE\n", "SENT WILL TERMINAL TYPE\n", "<RCVD WILL AUTHENTICATION\n",
          "SENT DONT AUTHENTICATION\n", "<RCVD DO NAWS\n", "SENT WILL NAWS\n",
          "TERMINAL-TYPE SEND\n", "<RCVD DO TSPEED\n", "SENT WONT TSPEED\n", "<RCVD WILL ECHO\n",
          "SENT DO ECHO\n", "<RCVD DO LINEMODE\n", "SENT WONT LINEMODE\n"})
        EXPECT_NE(lines.find(expected), std::string::npos) << expected;
    EXPECT_NE(lines.find("> 0x0000   FF FA 18 00 76 74 32 32 30 FF F0"), std::string::npos);
    std::remove(trace.c_str());
}

TEST_F(TelnetServerTest, LongTermIdIsCutToThirteen) {
    TestSession t(11);
    std::snprintf(t.ctx->emulator->termId, sizeof t.ctx->emulator->termId, "%s",
                  "abcdefghijklmnopqrstu");
    t.TelnetHost("loopback", "127.0.0.1", server.Port());
    ASSERT_EQ(ConnectCurrentHost(t.window, t.ctx), 1);
    ASSERT_TRUE(WaitForPrompt(t)) << t.Screen();
    EXPECT_TRUE(RunCommand(t, "echo T=$TERM.", "T=abcdefghijklm.")) << t.Screen();
}

TEST_F(TelnetServerTest, DottedAddressConnectsWithoutLookup) {
    TestSession t;
    int before = NetGlobal().lookupHandle;
    t.TelnetHost("a name that is not looked up", "127.0.0.1", server.Port());
    ASSERT_EQ(ConnectCurrentHost(t.window, t.ctx), 1);
    EXPECT_EQ(NetGlobal().lookupHandle, before);
    for (const std::string& s : t.statusTexts)
        EXPECT_EQ(s.find("Attempting"), std::string::npos);
}

TEST_F(TelnetServerTest, HostNameIsLookedUpAsynchronously) {
    TestSession t;
    t.TelnetHost("localhost", "", server.Port());
    ASSERT_EQ(ConnectCurrentHost(t.window, t.ctx), 1);
    EXPECT_NE(NetGlobal().lookupHandle, 0);
    EXPECT_TRUE(WaitForPrompt(t)) << t.Screen();
}

TEST_F(TelnetServerTest, TraceReplaysTheScreen) {
    std::string trace = TempPath("replay");
    std::string screen;
    {
        TestSession t(11);
        ASSERT_TRUE(TraceOpen(trace.c_str()));
        t.TelnetHost("loopback", "127.0.0.1", server.Port());
        ASSERT_EQ(ConnectCurrentHost(t.window, t.ctx), 1);
        ASSERT_TRUE(WaitForPrompt(t));
        ASSERT_TRUE(
            RunCommand(t, "printf '\\033[1mbold\\033[0m\\tx\\r\\n%s\\n' end-$((6*7))", "end-42"));
        PumpFor(300);
        screen = HeadlessDump(t.term, DumpFlags{true});
        CloseConnection(t.window, t.ctx);
    }
    TestSession replay(11);
    replay.ctx->connectionType = CONNECTION_TCPIP;
    ASSERT_EQ(TracePlayFile(replay.window, replay.ctx, trace.c_str(), 0), 1);
    EXPECT_EQ(HeadlessDump(replay.term, DumpFlags{true}), screen);
    EXPECT_EQ(replay.ctx->connected, 0);
    std::remove(trace.c_str());
}

TEST_F(TelnetServerTest, OutputHoldDropsWhatArrives) {
    TestSession t;
    t.TelnetHost("loopback", "127.0.0.1", server.Port());
    ASSERT_EQ(ConnectCurrentHost(t.window, t.ctx), 1);
    ASSERT_TRUE(WaitForPrompt(t));
    t.s->outputHold = 1;
    t.Type("echo held-$((1+1))\r");
    PumpFor(1500);
    t.s->outputHold = 0;
    EXPECT_TRUE(RunCommand(t, "echo after-$((2+2))", "after-4")) << t.Screen();
    EXPECT_EQ(t.Screen().find("held-2"), std::string::npos) << t.Screen();
}

TEST_F(TelnetServerTest, AbortOutputStopsAFloodAndTheSessionGoesOn) {
    TestSession t;
    t.TelnetHost("loopback", "127.0.0.1", server.Port());
    ASSERT_EQ(ConnectCurrentHost(t.window, t.ctx), 1);
    ASSERT_TRUE(WaitForPrompt(t));
    // The flood keeps the read loop busy; the abort comes in as a key
    // press would, from a message dispatched inside that loop.
    bool aborted = false;
    t.onTimer = [&](UINT id) {
        KillTimer(t.window, id);
        TelnetAbortOutput(t.ctx);
        aborted = true;
    };
    SetTimer(t.window, 99, 1500);
    t.Type("yes flood-line\r");
    ASSERT_TRUE(t.WaitFor([&] { return aborted; }, kWaitMs));
    PumpFor(500);
    // The server turns the abort into signals; whatever it left on the
    // shell's input line is ended first.
    t.Type("\r");
    PumpFor(500);
    EXPECT_TRUE(RunCommand(t, "echo ok-$((3+3))", "ok-6")) << t.Screen();
    EXPECT_EQ(TelnetOf(t.ctx)->abortReceive, 0);
}

// The screen's rows from the one that holds marker on, each cut at its
// last non-blank, joined by "|".
std::string RowsFrom(TestSession& t, const std::string& marker) {
    std::string screen = t.Screen();
    std::size_t at = screen.rfind(marker);
    if (at == std::string::npos) return "<no " + marker + ">";
    at = screen.rfind('\n', at);
    std::stringstream in(screen.substr(at == std::string::npos ? 0 : at + 1));
    std::string row, out;
    while (std::getline(in, row)) {
        if (row.size() < 2 || row.front() != '|' || row.back() != '|') continue;
        row = row.substr(1, row.size() - 2);
        row.erase(row.find_last_not_of(' ') + 1);
        if (!row.empty()) out += row + "|";
    }
    return out;
}

// After "sleep 30" was typed: the server's echoes of the control
// characters (each row "^" and a letter), then a new prompt, and nothing
// else on the rows.
bool EchoesThenPrompt(const std::string& rows) {
    const std::string head = "# sleep 30|", tail = "#|";
    if (rows.size() < head.size() + tail.size() || rows.compare(0, head.size(), head) != 0 ||
        rows.compare(rows.size() - tail.size(), tail.size(), tail) != 0)
        return false;
    std::stringstream middle(rows.substr(head.size(), rows.size() - head.size() - tail.size()));
    for (std::string row; std::getline(middle, row, '|');)
        if (row.empty() || row[0] != '^') return false;
    return true;
}

// The server answers Interrupt and Abort Output with a Synch (urgent data
// ending in IAC DM): what it sent before the mark is dropped, what follows
// (the echo of the control characters and a new prompt) is shown.
TEST_F(TelnetServerTest, AbortShowsTheEchoAndANewPrompt) {
    TestSession t;
    t.TelnetHost("loopback", "127.0.0.1", server.Port());
    ASSERT_EQ(ConnectCurrentHost(t.window, t.ctx), 1);
    ASSERT_TRUE(WaitForPrompt(t));
    t.Type("sleep 30\r");
    ASSERT_TRUE(t.WaitForScreen("sleep 30", kWaitMs));
    PumpFor(500);
    TelnetAbortOutput(t.ctx);
    EXPECT_TRUE(t.WaitFor([&] { return EchoesThenPrompt(RowsFrom(t, "sleep 30")); }, kWaitMs))
        << RowsFrom(t, "sleep 30");
    EXPECT_NE(RowsFrom(t, "sleep 30").find('^'), std::string::npos) << RowsFrom(t, "sleep 30");
    EXPECT_EQ(TelnetOf(t.ctx)->synch, 0);
    // Abort Output leaves its own control character on the shell's input line.
    t.Type("\r");
    EXPECT_TRUE(RunCommand(t, "echo ok-$((3+3))", "ok-6")) << t.Screen();
}

TEST_F(TelnetServerTest, BreakLeavesNoStrayCharacter) {
    TestSession t;
    t.TelnetHost("loopback", "127.0.0.1", server.Port());
    ASSERT_EQ(ConnectCurrentHost(t.window, t.ctx), 1);
    ASSERT_TRUE(WaitForPrompt(t));
    t.Type("sleep 30\r");
    ASSERT_TRUE(t.WaitForScreen("sleep 30", kWaitMs));
    PumpFor(500);
    TelnetSendBreak(t.ctx);
    EXPECT_TRUE(t.WaitFor([&] { return EchoesThenPrompt(RowsFrom(t, "sleep 30")); }, kWaitMs))
        << RowsFrom(t, "sleep 30");
    ASSERT_TRUE(RunCommand(t, "echo ok-$((3+3))", "ok-6")) << t.Screen();
    EXPECT_EQ(t.Screen().find('\xf2'), std::string::npos) << t.Screen();
}

TEST_F(TelnetServerTest, SshHostConnectsToTheLocalForward) {
    TestSession t;
    t.s->sshEnabled = 1;
    // The forward's local end is TELNETPORT on 127.0.0.1; the server stands in for it.
    t.TelnetHost("remote", "far.example", server.Port());
    ASSERT_EQ(ConnectCurrentHost(t.window, t.ctx), 1);
    EXPECT_TRUE(t.SawBox("F-Secure client could not be started!"));
    EXPECT_TRUE(WaitForPrompt(t)) << t.Screen();
}

TEST_F(TelnetServerTest, BinaryRequestHandsTheSocketToTheTransfer) {
    TestSession t;
    static int opened;
    opened = 0;
    SetTelnetTransferOpen([](HWND, int socket) { opened = socket; });
    t.TelnetHost("loopback", "127.0.0.1", server.Port());
    ASSERT_EQ(ConnectCurrentHost(t.window, t.ctx), 1);
    ASSERT_TRUE(WaitForPrompt(t));
    TelnetGlobal().transferWaitsForBinary = 1;
    TelnetRequestBinary(t.ctx);
    EXPECT_TRUE(t.WaitFor([&] { return t.s->binaryTransferActive == 1; }, kWaitMs));
    EXPECT_EQ(opened, t.s->netSocket);
    EXPECT_TRUE(TelnetGlobal().binaryOn);
    TelnetGlobal().transferWaitsForBinary = 0;
    SetTelnetTransferOpen(nullptr);
}

TEST(NetResolve, UnknownNameTriesSixTimesThenReports) {
    TestSession t;
    t.TelnetHost("no-such-host.invalid", "", 23);
    EXPECT_EQ(ConnectCurrentHost(t.window, t.ctx), 0);
    for (int i = 0; i < 6; ++i) {
        std::string text =
            "Attempting to resolve no-such-host.invalid (trys=" + std::to_string(i) + ")";
        EXPECT_TRUE(t.SawStatus(text)) << text;
    }
    EXPECT_FALSE(t.SawStatus("Attempting to resolve no-such-host.invalid (trys=6)"));
    ASSERT_EQ(t.boxes.size(), 1u);
    EXPECT_EQ(t.boxes[0].text, "Error (11001) getting address for no-such-host.invalid");
    // The system's own words for the failed lookup follow the message, and
    // the message is the last one: nothing clears it.
    addrinfo hints{}, *found = nullptr;
    hints.ai_family = AF_INET;
    int gai = ::getaddrinfo("no-such-host.invalid", nullptr, &hints, &found);
    if (found) ::freeaddrinfo(found);
    ASSERT_NE(gai, 0);
    EXPECT_EQ(t.statusTexts.back(),
              std::string("Error on connect request: ") + ::gai_strerror(gai));
    EXPECT_EQ(t.ctx->connected, 0);
}

TEST(NetResolve, ExitDuringLookupClosesWhenTheLookupReportsBack) {
    TestSession t;
    t.TelnetHost("localhost", "", 1);
    t.onTestMessage = [] { NetCancel(); }; // the user exits meanwhile
    PostMessage(t.window, TestSession::kTestMessage, 0, 0);
    EXPECT_EQ(OpenConnection(t.window, t.ctx), 0);
    EXPECT_TRUE(t.WaitFor([&] { return t.closeMessages > 0; }, kWaitMs));
    EXPECT_EQ(t.s->networkCallActive, 0);
}

// A listener whose accept queue is full: connects to it neither succeed nor fail.
struct SilentListener {
    int fd = -1, port = 0;
    std::vector<int> fillers;
    SilentListener() {
        fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(fd, 0);
        socklen_t len = sizeof a;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
        port = ntohs(a.sin_port);
        for (int i = 0; i < 3; ++i) {
            int c = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
            ::connect(c, reinterpret_cast<sockaddr*>(&a), sizeof a);
            fillers.push_back(c);
        }
        usleep(200000);
    }
    ~SilentListener() {
        for (int c : fillers)
            ::close(c);
        ::close(fd);
    }
};

TEST(NetConnectTimeout, CountsDownDialTimeAndGivesUp) {
    SilentListener silent;
    TestSession t;
    t.ctx->dialTime = 2;
    t.TelnetHost("silent", "127.0.0.1", silent.port);
    EXPECT_EQ(ConnectCurrentHost(t.window, t.ctx), 0);
    EXPECT_TRUE(t.SawStatus("Connecting..., Timeout=2"));
    EXPECT_TRUE(t.SawStatus("Connecting..., Timeout=1"));
    EXPECT_EQ(NetLastError(), 10060);
    EXPECT_TRUE(t.boxes.empty());
}

TEST(NetConnectTimeout, DisconnectDuringConnectStopsIt) {
    SilentListener silent;
    TestSession t;
    t.ctx->dialTime = 60;
    t.TelnetHost("silent", "127.0.0.1", silent.port);
    t.onTestMessage = [&] { DisconnectCommand(t.window, t.ctx); };
    // The posted message stands in for the user's Disconnect.
    PostMessage(t.window, TestSession::kTestMessage, 0, 0);
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(OpenConnection(t.window, t.ctx), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
    EXPECT_EQ(t.ctx->connected, 0);
}

class SocksTest : public testing::Test {
  protected:
    void SetUp() override {
        if (!telnet.StartTelnet()) GTEST_SKIP() << telnet.Problem();
        if (!socks.StartSocks4()) GTEST_SKIP() << socks.Problem();
    }
    void UseFirewall(TestSession& t, int port) {
        t.s->firewallSocks = 1;
        std::snprintf(t.s->firewallName, sizeof t.s->firewallName, "127.0.0.1");
        std::snprintf(t.s->firewallPort, sizeof t.s->firewallPort, "%d", port);
        std::snprintf(t.s->firewallUser, sizeof t.s->firewallUser, "kelvane");
    }
    TestPeer telnet, socks;
};

TEST_F(SocksTest, GrantedConnectionReachesTheShell) {
    TestSession t;
    UseFirewall(t, socks.Port());
    t.TelnetHost("loopback", "127.0.0.1", telnet.Port());
    ASSERT_EQ(ConnectCurrentHost(t.window, t.ctx), 1) << socks.Log();
    EXPECT_EQ(t.s->firewallSocks, 1);
    EXPECT_TRUE(WaitForPrompt(t)) << t.Screen();
    EXPECT_TRUE(RunCommand(t, "echo via-$((40+2))", "via-42")) << t.Screen();
}

TEST_F(SocksTest, RefusedConnectionClosesTheSocket) {
    TestSession t;
    UseFirewall(t, socks.Port());
    t.TelnetHost("outside", "10.255.0.1", 23); // danted allows loopback targets only
    ASSERT_TRUE(NetLoadLibrary(t.ctx));
    t.ctx->connected = 1; // as the connect sequence has it by now
    EXPECT_EQ(NetConnect(t.window, t.ctx, "outside", "10.255.0.1", 23), 0);
    EXPECT_TRUE(t.SawBox("SOCKS Error: Server rejected request!"));
    EXPECT_EQ(t.s->netSocket, -1);
    EXPECT_EQ(t.s->firewallSocks, 1);
}

TEST_F(SocksTest, ExcludedHostGoesDirect) {
    TestSession t;
    UseFirewall(t, 1); // no firewall listens there
    t.ctx->firewall = 1;
    t.TelnetHost("loopback", "127.0.0.1", telnet.Port());
    ASSERT_EQ(ConnectCurrentHost(t.window, t.ctx), 1);
    EXPECT_TRUE(WaitForPrompt(t));
}

// A firewall of our own that answers as told, then greets like a host.
struct FakeFirewall {
    int fd = -1, port = 0;
    std::thread thread;
    std::atomic<bool> stop{false};
    std::string request;
    explicit FakeFirewall(std::function<void(int)> answer, int wantedPort = 0) {
        fd = ::socket(AF_INET, SOCK_STREAM, 0);
        int one = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(std::uint16_t(wantedPort));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) return;
        ::listen(fd, 1);
        socklen_t len = sizeof a;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
        port = ntohs(a.sin_port);
        thread = std::thread([this, answer] {
            int c = ::accept(fd, nullptr, nullptr);
            if (c < 0) return;
            char buf[256];
            ssize_t n = ::recv(c, buf, sizeof buf, 0);
            if (n > 0) request.assign(buf, size_t(n));
            answer(c);
            while (!stop)
                usleep(20000);
            ::close(c);
        });
    }
    ~FakeFirewall() {
        stop = true;
        ::shutdown(fd, SHUT_RDWR);
        ::close(fd);
        if (thread.joinable()) thread.join();
    }
};

TEST(SocksReply, SplitOneThenSevenBytesIsGranted) {
    FakeFirewall fw([](int c) {
        ::send(c, "\x00", 1, 0);
        usleep(300000);
        ::send(c, "\x5a\x00\x17\x7f\x00\x00\x01", 7, 0);
        usleep(300000);
        ::send(c, "hello from host", 15, 0);
    });
    TestSession t;
    t.s->firewallSocks = 1;
    std::snprintf(t.s->firewallName, sizeof t.s->firewallName, "127.0.0.1");
    std::snprintf(t.s->firewallPort, sizeof t.s->firewallPort, "%d", fw.port);
    std::snprintf(t.s->firewallUser, sizeof t.s->firewallUser, "me");
    t.TelnetHost("target", "127.0.0.1", 2323);
    ASSERT_EQ(ConnectCurrentHost(t.window, t.ctx), 1);
    EXPECT_TRUE(t.WaitForScreen("hello from host", kWaitMs)) << t.Screen();
    // Version 4, CONNECT, port 2323, 127.0.0.1, the user and a NUL.
    EXPECT_EQ(fw.request, std::string("\x04\x01\x09\x13\x7f\x00\x00\x01me\x00", 11));
}

// A relay may put the grant and the host's first bytes in one segment; those
// bytes are the session's start and must reach the screen.
TEST(SocksReply, HostDataInTheGrantSegmentIsKept) {
    FakeFirewall fw([](int c) {
        ::send(c,
               "\x00\x5a\x00\x17\x7f\x00\x00\x01"
               "first words",
               19, 0);
    });
    TestSession t;
    t.s->firewallSocks = 1;
    std::snprintf(t.s->firewallName, sizeof t.s->firewallName, "127.0.0.1");
    std::snprintf(t.s->firewallPort, sizeof t.s->firewallPort, "%d", fw.port);
    t.TelnetHost("target", "127.0.0.1", 2323);
    ASSERT_EQ(ConnectCurrentHost(t.window, t.ctx), 1);
    EXPECT_TRUE(t.WaitForScreen("first words", kWaitMs)) << t.Screen();
}

TEST(SocksReply, FirewallPortZeroUses1080) {
    FakeFirewall fw(
        [](int c) {
            ::send(c, "\x00\x5a\x00\x00\x00\x00\x00\x00", 8, 0);
            usleep(300000);
            ::send(c, "ready", 5, 0);
        },
        1080);
    if (fw.port != 1080) GTEST_SKIP() << "port 1080 is taken on this machine";
    TestSession t;
    t.s->firewallSocks = 1;
    std::snprintf(t.s->firewallName, sizeof t.s->firewallName, "127.0.0.1");
    std::snprintf(t.s->firewallPort, sizeof t.s->firewallPort, "0");
    t.TelnetHost("target", "127.0.0.1", 23);
    ASSERT_EQ(ConnectCurrentHost(t.window, t.ctx), 1);
    EXPECT_TRUE(t.WaitForScreen("ready", kWaitMs)) << t.Screen();
}

TEST(SocksReply, NoAnswerGivesUpAfterTheWait) {
    FakeFirewall fw([](int) {});
    TestSession t;
    NetGlobal().socksWaitSeconds = 2; // the real wait is 30 s
    t.s->firewallSocks = 1;
    std::snprintf(t.s->firewallName, sizeof t.s->firewallName, "127.0.0.1");
    std::snprintf(t.s->firewallPort, sizeof t.s->firewallPort, "%d", fw.port);
    t.TelnetHost("target", "127.0.0.1", 23);
    EXPECT_EQ(ConnectCurrentHost(t.window, t.ctx), 0);
    EXPECT_TRUE(t.SawStatus("Waiting 1 seconds for firewall"));
    EXPECT_TRUE(t.SawBox("SOCKS Error: No answer from server!"));
    EXPECT_EQ(t.s->netSocket, -1);
}

} // namespace

namespace {

// Full-screen programs against the real shell: with the alternate screen
// the shell's lines come back when the program exits; without it the
// program's screen stays behind, as before.
class AlternateScreenTest : public TelnetServerTest, public testing::WithParamInterface<bool> {
  protected:
    // Runs program on a file of one marker line, quits it with quit and
    // returns the screen the shell is left with.
    std::string RunAndQuit(const std::string& program, const std::string& quit) {
        bool option = GetParam();
        TestSession t(13);
        t.ctx->emulator->altScreenAllowed = option ? 1 : 0;
        t.TelnetHost("loopback", "127.0.0.1", server.Port());
        EXPECT_EQ(ConnectCurrentHost(t.window, t.ctx), 1);
        EXPECT_TRUE(WaitForPrompt(t)) << t.Screen();
        EXPECT_TRUE(RunCommand(t, "echo before-$((6*7))", "before-42")) << t.Screen();
        std::string file = TempPath("full-screen");
        t.Type("printf 'in-file-%s\\n' 42 >" + file + "\r");
        // The shell answers only once the program has gone.
        t.Type("TERM=xterm " + program + " " + file + "; echo after-$((6*7))\r");
        EXPECT_TRUE(t.WaitForScreen("in-file-42", kWaitMs)) << t.Screen();
        EXPECT_EQ(t.ctx->emulator->altScreenActive, option ? 1 : 0);
        EXPECT_TRUE(RunCommand(t, quit, "after-42")) << t.Screen();
        EXPECT_EQ(t.ctx->emulator->altScreenActive, 0);
        std::remove(file.c_str());
        return t.Screen();
    }
};

TEST_P(AlternateScreenTest, VimLeavesTheShellScreenAsItWas) {
    if (FindProgram("vim").empty()) GTEST_SKIP() << "no vim";
    std::string screen = RunAndQuit("vim -u NONE -N -i NONE", ":q");
    EXPECT_EQ(screen.find("|~ ") != std::string::npos, !GetParam()) << screen;
    EXPECT_EQ(screen.find("before-42") != std::string::npos, GetParam()) << screen;
}

TEST_P(AlternateScreenTest, LessLeavesTheShellScreenAsItWas) {
    if (FindProgram("less").empty()) GTEST_SKIP() << "no less";
    std::string screen = RunAndQuit("LESS= less", "q");
    // Without the alternate screen less draws below what was there.
    if (GetParam()) {
        EXPECT_NE(screen.find("before-42"), std::string::npos) << screen;
    }
    EXPECT_EQ(screen.find("|in-file-42") != std::string::npos, !GetParam()) << screen;
}

INSTANTIATE_TEST_SUITE_P(Option, AlternateScreenTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& i) {
                             return i.param ? std::string("On") : std::string("Off");
                         });

} // namespace

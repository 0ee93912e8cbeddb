// The finger client against a real finger server (efingerd behind socat)
// and our own server for the answers a real one does not give (a flood,
// NUL bytes, silence); Resolve against the machine's resolver; the local
// address typed to a real telnet server's shell.
#include "app/net/net.h"
#include "app/net/socket_layer.h"
#include "app/session/session_control.h"
#include "app/tools/finger.h"
#include "app/tools/resolve.h"
#include "app/tools/skey.h"
#include "otp.h"
#include "platform/bounded.h"
#include "platform/clipboard.h"
#include "platform/window.h"
#include "tests/support/peers.h"
#include "tests/unit/app/session_fixture.h"
#include "video/context.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int kWaitMs = 20000; // generous: the machine is shared

struct RecordingPanel : FingerPanel {
    std::vector<std::string> statuses;
    std::string answer = "(previous answer)";
    void SetStatus(const char* text) override { statuses.push_back(text); }
    void SetAnswer(const std::string& text) override { answer = text; }
    std::string Last() const { return statuses.empty() ? "" : statuses.back(); }
    bool Saw(const std::string& text) const {
        for (const std::string& s : statuses)
            if (s == text) return true;
        return false;
    }
};

std::string TenLines() {
    std::string text;
    for (int i = 1; i <= 10; ++i)
        text += "line " + std::to_string(i) + "\n";
    return text;
}

std::string WithCrLf(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

// FingerQuery on a chosen port: port 79 is not ours to listen on, so the
// tests reach their servers through the context's port override.
int FingerAt(TestSession& t, RecordingPanel* panel, const std::string& user, int port) {
    SetFingerPortForTests(port);
    int r = FingerQuery(t.ctx, panel, user.c_str(), "127.0.0.1");
    SetFingerPortForTests(0);
    return r;
}

TEST(Finger, ChunkExpansionCountsLineFeedsAndStopsAtNul) {
    struct Case {
        std::string chunk;
        std::string copy;
        long added;
    } cases[] = {
        {"a\nb\n", "a\r\nb\r\n", 2},
        {"\r\n", "\r\r\n", 1},
        {std::string("ab\0\ncd", 6), "ab", 0},
        {"", "", 0},
    };
    for (const Case& c : cases) {
        long count = 0;
        std::string copy = FingerExpandChunk(reinterpret_cast<const unsigned char*>(c.chunk.data()),
                                             int(c.chunk.size()), &count);
        EXPECT_EQ(copy, c.copy) << c.chunk;
        EXPECT_EQ(count, c.added) << c.chunk;
    }
    EXPECT_EQ(FingerHistoryKey(0), "Finger00");
    EXPECT_EQ(FingerHistoryKey(98), "Finger98");
}

TEST(Finger, TenLinesArriveWithCrLfAndTheStatusCountsTheLineFeeds) {
    TestPeer server;
    std::string lines = TenLines();
    if (!server.StartFingerServer(lines, {})) GTEST_SKIP() << server.Problem();
    TestSession t;
    ASSERT_TRUE(NetLoadLibrary(t.ctx));
    RecordingPanel panel;
    EXPECT_EQ(FingerAt(t, &panel, "alice", server.Port()), 0);
    EXPECT_EQ(panel.answer, WithCrLf(lines));
    EXPECT_EQ(server.Recorded(), "alice\r\n");
    // The count shown after a chunk holds the chunk's bytes; the LFs of
    // the earlier chunks were added to it.
    ASSERT_GE(panel.statuses.size(), 2u);
    EXPECT_EQ(panel.statuses.front(),
              "Receiving, Count = " + std::to_string(lines.size()) + " bytes");
    EXPECT_EQ(panel.Last(), "");
}

TEST(Finger, ARealServersAnswerToTheEmptyQueryComesBackWithCrLf) {
    TestPeer server;
    if (!server.StartEfingerd()) GTEST_SKIP() << server.Problem();
    TestSession t;
    ASSERT_TRUE(NetLoadLibrary(t.ctx));
    RecordingPanel panel;
    SetFingerPortForTests(server.Port());
    EXPECT_TRUE(FingerLookup(&panel, t.ctx, "@127.0.0.1"));
    SetFingerPortForTests(0);
    EXPECT_EQ(panel.statuses.front(), "Connecting...");
    // efingerd answers the empty query with at least a line end; its LF
    // comes back as CR LF and the status is cleared at the end.
    EXPECT_NE(panel.answer, "(previous answer)");
    EXPECT_NE(panel.answer.find("\r\n"), std::string::npos);
    EXPECT_EQ(panel.answer.find("\n"), panel.answer.find("\r\n") + 1);
    EXPECT_EQ(panel.Last(), "");
}

TEST(Finger, QueryToOurServerBeginningWithAtSendsCrLfAlone) {
    TestPeer server;
    if (!server.StartFingerServer("ok\n", {})) GTEST_SKIP() << server.Problem();
    TestSession t;
    ASSERT_TRUE(NetLoadLibrary(t.ctx));
    RecordingPanel panel;
    SetFingerPortForTests(server.Port());
    EXPECT_TRUE(FingerLookup(&panel, t.ctx, "@127.0.0.1"));
    SetFingerPortForTests(0);
    EXPECT_EQ(server.Recorded(), "\r\n");
    EXPECT_EQ(panel.answer, "ok\r\n");
}

TEST(Finger, AFloodStopsAtTheLimitWithWhatArrivedShown) {
    TestPeer server;
    std::string line(99, 'x');
    line += '\n';
    // 40 KB, and 10 MB: both stop at the first chunk past the limit.
    for (int repeat : {400, 100000}) {
        if (!server.StartFingerServer(line, {repeat, false})) GTEST_SKIP() << server.Problem();
        TestSession t;
        ASSERT_TRUE(NetLoadLibrary(t.ctx));
        RecordingPanel panel;
        FingerAt(t, &panel, "flood", server.Port());
        EXPECT_EQ(panel.Last(), "Buffer maximum exceeded");
        EXPECT_GT(panel.answer.size(), size_t(kFingerCountLimit) - 600);
        EXPECT_LT(panel.answer.size(), size_t(kFingerBufferSize));
        EXPECT_EQ(panel.answer.substr(0, 101), std::string(99, 'x') + "\r\n");
        server.Stop();
    }
}

TEST(Finger, NulBytesEndEachChunksCopy) {
    TestPeer server;
    std::string answer = std::string("before\0after\n", 13);
    if (!server.StartFingerServer(answer, {})) GTEST_SKIP() << server.Problem();
    TestSession t;
    ASSERT_TRUE(NetLoadLibrary(t.ctx));
    RecordingPanel panel;
    FingerAt(t, &panel, "nul", server.Port());
    EXPECT_EQ(panel.answer.substr(0, 6), "before");
    EXPECT_EQ(panel.answer.find('\0'), std::string::npos);
}

// A silent server: the read ends after its ticks, the previous answer stays
// and the status is cleared. Abort Connect is not needed for that.
TEST(Finger, ASilentServerLeavesThePreviousAnswer) {
    TestPeer server;
    if (!server.StartFingerServer("", {1, true})) GTEST_SKIP() << server.Problem();
    TestSession t;
    ASSERT_TRUE(NetLoadLibrary(t.ctx));
    RecordingPanel panel;
    FingerAt(t, &panel, "quiet", server.Port());
    EXPECT_EQ(panel.answer, "(previous answer)");
    EXPECT_EQ(panel.Last(), "");
}

// Abort Connect also ends the wait for an answer that does not come.
TEST(Finger, AbortEndsTheWaitForASilentServer) {
    TestPeer server;
    if (!server.StartFingerServer("", {1, true})) GTEST_SKIP() << server.Problem();
    TestSession t;
    ASSERT_TRUE(NetLoadLibrary(t.ctx));
    RecordingPanel panel;
    t.onTimer = [](UINT) { NetSetCancel(1); };
    SetTimer(t.window, 79, 1500);
    auto start = std::chrono::steady_clock::now();
    FingerAt(t, &panel, "quiet", server.Port());
    auto took = std::chrono::steady_clock::now() - start;
    KillTimer(t.window, 79);
    NetSetCancel(0);
    EXPECT_EQ(panel.answer, "(previous answer)");
    // Far below the 31 seconds of the unanswered wait.
    EXPECT_LT(took, std::chrono::seconds(20));
}

TEST(Finger, FailuresBeforeTheExchangeSayWhy) {
    TestSession t;
    ASSERT_TRUE(NetLoadLibrary(t.ctx));
    RecordingPanel panel;
    EXPECT_FALSE(FingerLookup(&panel, t.ctx, "no-at-sign"));
    EXPECT_EQ(panel.Last(), "Finger format is user@host");
    // Everything after the first '@' is the host: it does not resolve.
    EXPECT_TRUE(FingerLookup(&panel, t.ctx, "a@b@c.invalid"));
    EXPECT_EQ(panel.Last(), "Invalid Host");
    // Nothing listens: the connect fails.
    int port = FreeLoopbackPort();
    EXPECT_EQ(FingerAt(t, &panel, "x", port), -3);
    EXPECT_EQ(panel.Last(), "Connect aborted");
}

// Abort Connect while a connect waits: a listener whose queue is full and
// which never accepts leaves further connects unanswered.
TEST(Finger, AbortStopsAConnectToASilentPort) {
    int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&at), sizeof at), 0);
    ASSERT_EQ(::listen(listener, 0), 0);
    socklen_t length = sizeof at;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&at), &length);
    std::vector<int> fillers;
    for (int i = 0; i < 4; ++i) {
        int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        ::connect(fd, reinterpret_cast<sockaddr*>(&at), sizeof at);
        fillers.push_back(fd);
    }
    TestSession t;
    ASSERT_TRUE(NetLoadLibrary(t.ctx));
    t.ctx->dialTime = 60;
    RecordingPanel panel;
    SetFingerPortForTests(ntohs(at.sin_port));
    // A timer posted beside the wait presses Abort Connect after a tick.
    t.onTimer = [](UINT) { NetSetCancel(1); };
    SetTimer(t.window, 77, 1500);
    int r = FingerQuery(t.ctx, &panel, "x", "127.0.0.1");
    KillTimer(t.window, 77);
    NetSetCancel(0);
    SetFingerPortForTests(0);
    for (int fd : fillers)
        ::close(fd);
    ::close(listener);
    EXPECT_EQ(r, -3);
    EXPECT_EQ(panel.Last(), "Connect aborted");
}

TEST(Resolve, TheThreeCasesAgainstTheLocalResolver) {
    TestSession t;
    ASSERT_TRUE(NetLoadLibrary(t.ctx));
    char address[kResolveTextSize] = "127.0.0.1", name[256] = {};
    // A dotted address: used directly, its name found by reverse lookup.
    ASSERT_TRUE(ResolveLookup(t.ctx, "", address, name, sizeof name));
    EXPECT_STREQ(address, "127.0.0.1");
    EXPECT_STRNE(name, "");
    // A name in the address field: looked up at once.
    std::snprintf(address, sizeof address, "localhost");
    ASSERT_TRUE(ResolveLookup(t.ctx, "", address, name, sizeof name));
    EXPECT_STREQ(address, "127.0.0.1");
    // Only a host name: looked up with its attempts.
    address[0] = 0;
    ASSERT_TRUE(ResolveLookup(t.ctx, "localhost", address, name, sizeof name));
    EXPECT_STREQ(address, "127.0.0.1");
    // A name that does not exist: the attempts end in the box.
    address[0] = 0;
    EXPECT_FALSE(ResolveLookup(t.ctx, "no-such-host.invalid", address, name, sizeof name));
    EXPECT_STREQ(address, "");
    bool box = false;
    for (const MessageBoxRecord& b : t.boxes)
        box = box || b.text.find("getting address for no-such-host.invalid") != std::string::npos;
    EXPECT_TRUE(box);
}

// Connected, the interface of the session socket and the name found for
// it; not connected, the machine's own name.
TEST(LocalHostIdentity, ConnectedAndNot) {
    TestSession t;
    char host[256] = {};
    ASSERT_EQ(::gethostname(host, sizeof host - 1), 0);
    std::string name = "before", address = "before";
    LocalHostIdentity(t.ctx, &name, &address);
    EXPECT_EQ(name, host);

    int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&at), sizeof at), 0);
    ASSERT_EQ(::listen(listener, 1), 0);
    socklen_t length = sizeof at;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&at), &length);
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in near{};
    near.sin_family = AF_INET;
    near.sin_addr.s_addr = htonl(0x7f000003);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&near), sizeof near), 0);
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&at), sizeof at), 0);
    t.s->netSocket = fd;
    name = "kept";
    LocalHostIdentity(t.ctx, &name, &address);
    t.s->netSocket = -1;
    EXPECT_EQ(address, "127.0.0.3");
    char found[256] = {};
    if (SocketReverseLookup(htonl(0x7f000003), found, sizeof found) == 0 && found[0])
        EXPECT_EQ(name, found);
    else
        EXPECT_EQ(name, "kept");
    ::close(fd);
    ::close(listener);
}

TEST(PasteLocalAddress, WithoutASocketTheStatusBarSaysSo) {
    TestSession t;
    ASSERT_TRUE(NetLoadLibrary(t.ctx));
    PasteLocalAddress(t.ctx, 1);
    bool saw = false;
    for (const std::string& s : t.statusTexts)
        saw = saw || s.find("getting local socket name") != std::string::npos;
    EXPECT_TRUE(saw);
}

TEST(PasteLocalAddress, TheFtpRequestReachesTheHostsShell) {
    TestPeer server;
    if (!server.StartTelnet()) GTEST_SKIP() << server.Problem();
    TestSession t;
    t.TelnetHost("loopback", "127.0.0.1", server.Port());
    ASSERT_EQ(ConnectCurrentHost(t.window, t.ctx), 1);
    ASSERT_TRUE(t.WaitForScreen("# ", kWaitMs)) << t.Screen();
    t.Type("read a b; echo \"got=$a,$b.\"\r");
    PumpFor(500);
    PasteLocalAddress(t.ctx, 0);
    EXPECT_TRUE(t.WaitForScreen("got=ftp,127.0.0.1.", kWaitMs)) << t.Screen();
    t.Type("read a; echo \"ip=$a.\"\r");
    PumpFor(500);
    PasteLocalAddress(t.ctx, 1);
    SendHostByte(t.ctx, '\r');
    EXPECT_TRUE(t.WaitForScreen("ip=127.0.0.1.", kWaitMs)) << t.Screen();
}

TEST(Skey, TheChallengeIsFoundOnTheLine) {
    struct Case {
        const char* line;
        int column;
        const char* challenge;
    } cases[] = {
        {"login: s/key 99 ke1234 more", 0, "99 ke1234"},
        {"Response: otp-md5 499 ke1234 ext", 3, "otp-md5 499 ke1234"},
        {"  99 ab1234  ", 2, "99 ab1234"},
        {"    ", 2, ""},
        {"short", 9, ""},
        {"s/key", 0, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SkeyChallengeAt(c.line, c.column), c.challenge) << c.line;
}

// The host shows an OTP challenge; the calculator (a stand-in that records
// its argument while the test answers on the clipboard, as the real one
// does when it closes) gets the challenge and the response reaches the
// host's shell followed by CR.
TEST(Skey, TheResponseIsTypedToTheHost) {
    TestPeer server;
    if (!server.StartTelnet()) GTEST_SKIP() << server.Problem();
    std::string dir = server.Directory() + "/prog";
    ASSERT_EQ(::mkdir(dir.c_str(), 0700), 0);
    std::string args = dir + "/args.txt";
    {
        std::ofstream script(dir + "/winkey");
        script << "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" << args << "'\nsleep 2\n";
    }
    ::chmod((dir + "/winkey").c_str(), 0700);
    OtpChallenge c{OtpHash::Md5, 499, "ke1234"};
    OtpValue value{};
    ASSERT_TRUE(OtpCompute(c, "This is a test.", &value));
    std::string response = OtpSixWords(value);

    TestSession t;
    CopyBounded(t.s->programDir, sizeof t.s->programDir, (dir + "/").c_str());
    t.TelnetHost("loopback", "127.0.0.1", server.Port());
    ASSERT_EQ(ConnectCurrentHost(t.window, t.ctx), 1);
    ASSERT_TRUE(t.WaitForScreen("# ", kWaitMs)) << t.Screen();
    t.Type("read r; echo \"got=$r.\"\r");
    PumpFor(500);
    std::string clipboardAtStart;
    t.onTimer = [&](UINT) {
        if (clipboardAtStart.empty()) clipboardAtStart = GetClipboardText();
        SetClipboardText(response);
    };
    SetTimer(t.window, 78, 500);
    EXPECT_TRUE(SkeyRespond(t.ctx, "otp-md5 499 ke1234 ext", 0));
    KillTimer(t.window, 78);
    EXPECT_EQ(clipboardAtStart, "otp-md5 499 ke1234");
    std::ifstream in(args);
    std::string argument;
    std::getline(in, argument);
    EXPECT_EQ(argument, "otp-md5 499 ke1234");
    EXPECT_TRUE(t.WaitForScreen("got=" + response + ".", kWaitMs)) << t.Screen();
    // No challenge on the line: the box, and nothing started.
    EXPECT_FALSE(SkeyRespond(t.ctx, "      ", 2));
    bool box = false;
    for (const MessageBoxRecord& b : t.boxes)
        box = box || b.text == "Could not find the challenge";
    EXPECT_TRUE(box);
}

} // namespace

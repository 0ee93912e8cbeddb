// Login scripts run by the connect sequence against a real telnet server
// with a shell, directly and through a TIS-style firewall (our fixture in
// tests/peers/tis_firewall.py).
#include "app/net/net.h"
#include "app/script/script.h"
#include "app/script/script_services.h"
#include "app/session/session.h"
#include "app/session/session_control.h"
#include "platform/process.h"
#include "platform/window.h"
#include "tests/support/peers.h"
#include "tests/unit/app/session_fixture.h"
#include "video/context.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

// Runs login scripts, written to a scratch directory, against a telnet server on loopback and
// judges them by the screen, the status texts and the session's state. The fixture starts the
// server and installs a prompt reply before each test, and takes both down afterwards. Two tests
// let ConnectCurrentHost run the scripts as part of the connect. The other connects first and then
// calls RunScript itself, so it must also keep the window from reading the connection meanwhile.
constexpr int kWaitMs = 20000; // generous: the machine is shared

// Answers the USERNAME prompt at once with "tester", which ^U then stands for in the script.
int answerTester(HWND, TerminalContext* ctx) {
    std::snprintf(ctx->session->promptAnswer, sizeof ctx->session->promptAnswer, "tester");
    return 1;
}

// The search resumes one character after each hit, so overlapping matches count: "aa" is found
// twice in "aaa".
int Occurrences(const std::string& text, const std::string& word) {
    int n = 0;
    for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1))
        ++n;
    return n;
}

class ScriptServerTest : public testing::Test {
  protected:
    void SetUp() override {
        // A skip here leaves dir empty and firewallPid 0. TearDown still runs after a skip, hence
        // its two guards.
        if (!server.StartTelnet()) GTEST_SKIP() << server.Problem();
        // mkdtemp writes the chosen name over the X's, so this has to be a writable array.
        char scratch[] = "/tmp/kelvane-script-login-XXXXXX";
        ASSERT_NE(mkdtemp(scratch), nullptr);
        dir = scratch;
        ScriptServices io{};
        io.reply = answerTester; // no dialog in a test
        SetScriptServices(io);
    }
    void TearDown() override {
        // The services are set outside the fixture object, so the defaults go back before another
        // test can meet this test's reply function.
        SetScriptServices(DefaultScriptServices());
        if (firewallPid > 0) {
            TerminateProcess(firewallPid);
            WaitForProcess(firewallPid, 5000, nullptr);
        }
        // With an error_code a failed removal does not throw out of the teardown.
        std::error_code ec;
        if (!dir.empty()) std::filesystem::remove_all(dir, ec);
    }
    std::string File(const std::string& name, const std::string& text) {
        std::string path = dir + "/" + name;
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // the path is handed out.
        std::ofstream(path) << text;
        return path;
    }
    bool StartFirewall() {
        int port = FreeLoopbackPort();
        std::string fixture = std::string(KELVANE_PEERS_DIR) + "/tis_firewall.py";
        if (!StartProcess("/usr/bin/python3",
                          {fixture, "--port", std::to_string(port), "--target-port",
                           std::to_string(server.Port())},
                          SW_HIDE, &firewallPid))
            return false;
        // At most 200 polls of 50 ms, about ten seconds, ending early once the port listens. After
        // a timeout the last check returns false, and firewallPid is set by then, so TearDown
        // still ends the process.
        for (int i = 0; i < 200 && !LoopbackPortListening(port); ++i)
            usleep(50000);
        firewallPort = port;
        return LoopbackPortListening(port);
    }
    TestPeer server;
    std::string dir;
    int firewallPid = 0;
    int firewallPort = 0;
};

TEST_F(ScriptServerTest, LoginScriptDrivesTheShell) {
    std::string log = dir + "/Session.log";
    // The '' inside a word vanishes when the shell runs the command: the echoed line shows
    // hel''lo- and only the output shows hello-tester. Each EXPECT and each screen search can
    // therefore match nothing but real output. The first EXPECT takes either prompt, and the ELSE
    // branch would print "missing" if the match result were lost.
    std::string script = File("login.scr", "# log in to the shell\n"
                                           "EXPECT 20 \"# \" \"$ \"\n"
                                           "IF NOT EXPECT\n"
                                           "STATUSLINE \"no prompt\"\n"
                                           "ABORT\n"
                                           "ENDIF\n"
                                           "USERNAME\n"
                                           "OUTPUT \"echo hel''lo-^U^M\"\n"
                                           "EXPECT 20 hello-tester\n"
                                           "IF EXPECT\n"
                                           "OUTPUT \"echo fo''und^M\"\n"
                                           "ELSE\n"
                                           "OUTPUT \"echo mis''sing^M\"\n"
                                           "ENDIF\n"
                                           "EXPECT 20 found\n"
                                           "COUNT 3\n"
                                           "again:\n"
                                           "IF COUNT\n"
                                           "OUTPUT \"echo ti''ck^M\"\n"
                                           "EXPECT 20 tick\n"
                                           "GOTO again\n"
                                           "ENDIF\n"
                                           "SET LOGGING " +
                                               log +
                                               "\n"
                                               "STATUSLINE \"Logged in as ^U\"\n"
                                               "QUIT\n");
    TestSession t;
    t.TelnetHost("loopback", "127.0.0.1", server.Port());
    std::snprintf(t.s->loginScript, sizeof t.s->loginScript, "%s", script.c_str());
    ASSERT_EQ(ConnectCurrentHost(t.window, t.ctx), 1) << t.Screen();
    // Read without waiting: the script runs to its end inside ConnectCurrentHost, so its output
    // must be on the screen already.
    std::string screen = t.Screen();
    EXPECT_NE(screen.find("hello-tester"), std::string::npos) << screen;
    EXPECT_NE(screen.find("found"), std::string::npos) << screen;
    EXPECT_EQ(screen.find("missing"), std::string::npos) << screen;
    // COUNT 3 lets the loop body run twice, not three times: the third IF COUNT is expected to
    // fail and end the loop.
    EXPECT_EQ(Occurrences(screen, "tick"), 2) << screen;
    // The status text the script set is left standing.
    EXPECT_EQ(t.statusTexts.back(), "Logged in as tester");
    EXPECT_NE(t.ctx->captureFile, nullptr);
    EXPECT_TRUE(std::filesystem::exists(log));
    EXPECT_EQ(t.ctx->portReadSuspended, 0);
    // QUIT's close request is only counted here. The connection stays up, which the typing below
    // relies on.
    EXPECT_TRUE(t.WaitFor([&] { return t.closeMessages == 1; }, kWaitMs));
    // The window reads the connection again once the script is done.
    t.Type("echo af''ter\r");
    EXPECT_TRUE(t.WaitForScreen("after", kWaitMs)) << t.Screen();
    // SET LOGGING leaves the log open after the script ends, so the test closes it and clears the
    // pointer to leave no stale handle.
    if (t.ctx->captureFile) std::fclose(t.ctx->captureFile);
    t.ctx->captureFile = nullptr;
    FreeScriptState(t.s);
}

TEST_F(ScriptServerTest, ExpectOnShellOutput) {
    // The first two cases show that either word is enough and that case is ignored. In the third
    // the shell prints "aab", and "ab" starting at the second of two equal letters is expected not
    // to match.
    const struct {
        const char* command; // quoted against the echo of the command line
        const char* expect;
        bool matched;
    } cases[] = {
        {"echo PASS''WORD:", "EXPECT 10 login: password:", true},
        {"echo LOG''IN:", "EXPECT 10 login: password:", true},
        {"echo aa''b", "EXPECT 3 ab", false},
    };
    TestSession t;
    t.TelnetHost("loopback", "127.0.0.1", server.Port());
    ASSERT_EQ(ConnectCurrentHost(t.window, t.ctx), 1);
    // The shell must be at its prompt before the first OUTPUT is sent, since these scripts do not
    // wait for one.
    ASSERT_TRUE(t.WaitForScreen("# ", kWaitMs)) << t.Screen();
    for (const auto& c : cases) {
        std::string script =
            File("case.scr", std::string("OUTPUT \"") + c.command + "^M\"\n" + c.expect + "\n");
        // What the caller does around a run.
        PrepareScriptRun(t.ctx, SCRIPT_KIND_TCPIP);
        // Window events are off and reading is suspended during the run, so that the bytes EXPECT
        // waits for are not taken by the window. Both are undone in reverse order afterwards.
        NetSelectEvents(t.ctx, 0);
        t.ctx->portReadSuspended = 1;
        // An EXPECT that runs out of time is no script error: the third case also ends with
        // SCRIPT_DONE, and only expectMatched tells the outcomes apart.
        EXPECT_EQ(RunScript(t.window, t.ctx, script.c_str(), ""), SCRIPT_DONE);
        t.ctx->portReadSuspended = 0;
        NetSelectEvents(t.ctx, 1);
        EXPECT_EQ(ScriptStateOf(t.ctx)->expectMatched, c.matched ? 1 : 0) << c.command;
    }
    FreeScriptState(t.s);
}

TEST_F(ScriptServerTest, TisFirewallScriptThenTheHostsOwnScript) {
    ASSERT_TRUE(StartFirewall());
    // ^T gives the host's address, so the shell prints via-firewall-127.0.0.1. The status text is
    // set only if that line was seen.
    std::string host = File("host.scr", "EXPECT 20 \"# \"\n"
                                        "OUTPUT \"echo via-fire''wall-^T^M\"\n"
                                        "EXPECT 20 via-firewall-127.0.0.1\n"
                                        "IF EXPECT\n"
                                        "STATUSLINE \"through the firewall\"\n"
                                        "ENDIF\n");
    std::string gateway = File("firewall.scr", "EXPECT 20 tn-gw->\n"
                                               "OUTPUT \"c ^T^M\"\n"
                                               "EXPECT 20 \"Connected to\"\n"
                                               "IF NOT EXPECT\n"
                                               "ABORT\n"
                                               "ENDIF\n"
                                               "TRANSFER ^V\n");
    TestSession t;
    t.TelnetHost("Telnet Default", "127.0.0.1", server.Port());
    t.s->firewallTis = 1;
    std::snprintf(t.s->firewallName, sizeof t.s->firewallName, "127.0.0.1");
    std::snprintf(t.s->firewallPort, sizeof t.s->firewallPort, "%d", firewallPort);
    std::snprintf(t.s->firewallScript, sizeof t.s->firewallScript, "%s", gateway.c_str());
    std::snprintf(t.s->loginScript, sizeof t.s->loginScript, "%s", host.c_str());
    ASSERT_EQ(ConnectCurrentHost(t.window, t.ctx), 1) << t.Screen();
    // Only the host's script sets this text, so it proves that the second script ran after the
    // first.
    EXPECT_EQ(t.statusTexts.back(), "through the firewall") << t.Screen();
    EXPECT_NE(t.Screen().find("via-firewall-127.0.0.1"), std::string::npos) << t.Screen();
    EXPECT_EQ(t.ctx->connected, 1);
    FreeScriptState(t.s);
}

} // namespace

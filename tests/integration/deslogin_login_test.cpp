// The encrypted login against the deslogin server fixture: the program
// logs in, runs commands through the enciphered connection, and ends the
// exchange where the server misbehaves.
#include "app/net/des_library.h"
#include "app/net/trace.h"
#include "app/session/session_control.h"
#include "platform/window.h"
#include "tests/unit/app/session_fixture.h"
#include "video/context.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

// Runs the program's encrypted login against a spawned server process and checks the outcome from
// both ends. Deslogind starts the server in a scratch directory and learns its port from a file.
// LoginSession prepares a client that reads joe's phrase from a file of its own. A test needs the
// server first, because its port goes into the host entry, and then pumps the session until the
// screen, a message box or the connection state changes. The server's log and wire capture show
// what the client really sent.
extern char** environ;

namespace {

constexpr int kWaitMs = 20000; // generous: the machine is shared

// A file that does not exist yet reads as an empty string, which the polling for the port and the
// log relies on.
std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The fixture in a scratch directory, stopped with the object.
class Deslogind {
  public:
    explicit Deslogind(std::vector<std::string> extra) {
        char pattern[] = "/tmp/kelvane-deslogind-XXXXXX";
        if (!mkdtemp(pattern)) return;
        dir = pattern;
        // The space after "sesame" belongs to joe's phrase, so the tests that log in pass "open
        // sesame " with it. The temporary stream closes at the end of the statement, so the table
        // is complete before the server starts.
        std::ofstream(dir + "/table") << "joe open sesame \nann other\n";
        std::vector<std::string> args = {KELVANE_DESLOGIND, "--phrases",   dir + "/table",
                                         "--port-file",     dir + "/port", "--wire",
                                         dir + "/wire"};
        args.insert(args.end(), extra.begin(), extra.end());
        // The pointers refer into the strings of args, so args must not change from here until the
        // spawn.
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 2, (dir + "/log").c_str(),
                                         O_WRONLY | O_CREAT | O_APPEND, 0600);
        posix_spawnattr_t attr;
        posix_spawnattr_init(&attr);
        // With no group set, the child leads a new process group whose id is its own pid; the
        // destructor signals that whole group.
        posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
        // Zero marks a failed start: the wait below is skipped, port stays 0 and the destructor
        // signals nothing.
        if (posix_spawn(&pid, argv[0], &actions, &attr, argv.data(), environ) != 0) pid = 0;
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attr);
        // Waits at most 500 × 20 ms = 10 s. A missing or empty port file converts to 0 and keeps
        // the loop going.
        for (int i = 0; pid && i < 500 && port == 0; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            port = std::atoi(readAll(dir + "/port").c_str());
        }
    }
    ~Deslogind() {
        if (pid > 0) {
            kill(-pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
        // rmdir removes only an empty directory, so a test that adds another file there, such as
        // the trace, has to delete it itself.
        for (const char* name : {"table", "port", "wire", "log"})
            std::remove((dir + "/" + name).c_str());
        rmdir(dir.c_str());
    }
    std::string Log() const { return readAll(dir + "/log"); }
    std::string Wire() const { return readAll(dir + "/wire"); }
    std::string dir;
    pid_t pid = 0;
    int port = 0;
};

// A session with the library, a Deslogin host and a phrase file for joe.
struct LoginSession {
    // A constructor cannot use ASSERT, so the library's result is kept in ok for the test to
    // check. The file name holds only the process id, so two of these must not be alive at once.
    explicit LoginSession(const std::string& phrase) {
        ok = DesLibraryLoad(t.ctx) == 1;
        path = "/tmp/kelvane-login-phrases-" + std::to_string(getpid());
        std::ofstream(path) << "# test\njoe " << phrase << "\n";
        std::snprintf(t.s->phraseFile, sizeof t.s->phraseFile, "%s", path.c_str());
        std::snprintf(t.s->loginUser, sizeof t.s->loginUser, "joe");
        t.s->desloginEnabled = 1;
    }
    ~LoginSession() { std::remove(path.c_str()); }
    TestSession t;
    std::string path;
    bool ok = false;
};

TEST(DesloginServer, LogsInAndRunsCommandsEncipheredOnTheWire) {
    Deslogind server({});
    ASSERT_GT(server.port, 0) << server.Log();
    LoginSession login("open sesame ");
    ASSERT_TRUE(login.ok);
    TestSession& t = login.t;
    std::string trace = server.dir + "/trace";
    ASSERT_TRUE(TraceOpen(trace.c_str()));
    t.TelnetHost("deslogin", "127.0.0.1", server.port);
    ASSERT_EQ(ConnectCurrentHost(t.window, t.ctx), 1);
    ASSERT_TRUE(t.WaitForScreen("$ ", kWaitMs)) << t.Screen() << server.Log();
    EXPECT_EQ(t.s->loginState, 2);
    EXPECT_EQ(t.s->encryptedStatus, 1);
    EXPECT_STREQ(t.s->loginPhrase, "") << "wiped once the keys are made";
    EXPECT_NE(server.Log().find("greeting 1.00 Kelvane joe"), std::string::npos);
    // The echoed command line shows the unevaluated sum, so "round-42-trip" can only come from the
    // shell having run it.
    t.Type("echo round-$((6*7))-trip\r");
    EXPECT_TRUE(t.WaitForScreen("round-42-trip", kWaitMs)) << t.Screen();
    TraceClose();
    // The trace keeps the clear text; the wire carries none of it.
    EXPECT_NE(readAll(trace).find("round-"), std::string::npos);
    std::string wire = server.Wire();
    // An empty capture would pass the two searches below without proving anything.
    EXPECT_GT(wire.size(), 40u);
    EXPECT_EQ(wire.find("round-"), std::string::npos);
    EXPECT_EQ(wire.find("$ "), std::string::npos);
    std::remove(trace.c_str());
    CloseConnection(t.window, t.ctx);
    EXPECT_EQ(t.s->sendStream, nullptr);
    EXPECT_EQ(t.s->sessionSchedule, nullptr);
    EXPECT_EQ(t.s->encryptedStatus, 0);
}

TEST(DesloginServer, WrongPhraseIsRefusedByTheServer) {
    Deslogind server({});
    ASSERT_GT(server.port, 0);
    LoginSession login("not the phrase");
    ASSERT_TRUE(login.ok);
    TestSession& t = login.t;
    t.TelnetHost("deslogin", "127.0.0.1", server.port);
    ASSERT_EQ(ConnectCurrentHost(t.window, t.ctx), 1);
    // Connecting succeeds even with a wrong phrase; the refusal shows later, as a dropped
    // connection.
    EXPECT_TRUE(t.WaitFor([&] { return !t.ctx->connected; }, kWaitMs));
    EXPECT_NE(server.Log().find("refused wrong phrase for joe"), std::string::npos) << server.Log();
}

struct ExchangeCase {
    const char* name;
    std::vector<std::string> server;
    const char* box; // nullptr: the client keeps waiting
    int loginState;
};

TEST(DesloginServer, MisbehavingServersEndTheExchange) {
    const ExchangeCase cases[] = {
        {"version other than 1", {"--version", "2"}, "Deslogin version does not match", 0},
        {"9-byte challenge", {"--challenge-length", "9"}, "Deslogin failure on signature", 2},
        {"7-byte challenge", {"--challenge-length", "7"}, "Deslogin failure on signature", 2},
        {"version and challenge in one segment: the challenge is lost",
         {"--joined", "1"},
         nullptr,
         1},
    };
    // Each case gets a new server and session, so boxes and login state do not carry over.
    for (const ExchangeCase& c : cases) {
        Deslogind server(c.server);
        ASSERT_GT(server.port, 0) << c.name;
        LoginSession login("open sesame ");
        ASSERT_TRUE(login.ok);
        TestSession& t = login.t;
        t.TelnetHost("deslogin", "127.0.0.1", server.port);
        ASSERT_EQ(ConnectCurrentHost(t.window, t.ctx), 1) << c.name;
        if (c.box) {
            EXPECT_TRUE(t.WaitFor([&] { return t.SawBox(c.box); }, kWaitMs)) << c.name;
            EXPECT_EQ(t.ctx->connected, 0) << c.name;
        } else {
            // The greeting went out; the client still waits for a challenge.
            EXPECT_TRUE(t.WaitFor(
                [&] { return server.Log().find("greeting") != std::string::npos; }, kWaitMs))
                << c.name;
            // Leaves time for a late box or disconnect to appear before checking that neither
            // came.
            PumpFor(500);
            EXPECT_EQ(t.ctx->connected, 1) << c.name;
            EXPECT_TRUE(t.boxes.empty()) << c.name;
        }
        EXPECT_EQ(t.s->loginState, c.loginState) << c.name;
    }
}

} // namespace

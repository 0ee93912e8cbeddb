// The SSH forward: the configuration file the program writes for the
// client, and connections through kelvane-ssh and a real sshd on loopback
// to a real telnet server.
#include "app/net/net.h"
#include "app/net/ssh_client.h"
#include "app/session/session_control.h"
#include "app/settings/settings_file.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/windir.h"
#include "platform/window.h"
#include "tests/support/peers.h"
#include "tests/unit/app/session_fixture.h"
#include "video/context.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Checks the configuration file made for the ssh client, then whole sessions carried through the
// forward. The file tests call SshClientStart and SshClientStop directly with a client that does
// nothing. The forward tests use a real sshd and telnetd, mostly through ConnectCurrentHost. Both
// groups read the same session fields: the start fills sshConfigFile and encryptedStatus, and the
// stop deletes the file, so paths are copied before it.
constexpr int kWaitMs = 20000; // generous: the machine is shared

// A file that cannot be opened gives an empty string, the same as an empty file.
std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

bool exists(const std::string& path) {
    return ::access(path.c_str(), F_OK) == 0;
}

// A host reached through the client; the client is a program that does
// nothing, so only the file matters.
struct ConfigSession {
    // The directory name and the dotted address differ on purpose, so the forward line shows which
    // of them was used.
    ConfigSession() {
        t.TelnetHost("gate.example", "10.0.0.5", 2323);
        t.s->sshEnabled = 1;
        std::snprintf(t.s->sshHost, sizeof t.s->sshHost, "bastion");
        std::snprintf(t.s->sshPort, sizeof t.s->sshPort, "2222");
        std::snprintf(t.s->sshClientPath, sizeof t.s->sshClientPath, "/bin/true");
        // Done here because these tests start the client without going through ConnectCurrentHost.
        NetLoadLibrary(t.ctx);
    }
    TestSession t;
};

TEST(SshConfigurationFile, EntriesInOrderPrivateToTheUser) {
    // Ciphers 1 to 3 have names of their own, and values outside that range, such as 0 and 7, fall
    // back to Blowfish. A phone that is no dotted address is passed over for the directory name:
    // "inside.example" gives a forward to gate.example.
    struct Case {
        const char* name;
        int cipher;
        const char* phone;
        const char* cipherName;
        const char* target;
    } cases[] = {
        {"DES", 1, "10.0.0.5", "DES", "10.0.0.5"},
        {"3DES", 2, "10.0.0.5", "3DES", "10.0.0.5"},
        {"Blowfish", 3, "10.0.0.5", "Blowfish", "10.0.0.5"},
        {"cipher 0", 0, "10.0.0.5", "Blowfish", "10.0.0.5"},
        {"cipher 7", 7, "10.0.0.5", "Blowfish", "10.0.0.5"},
        {"Phone not dotted: the directory name", 3, "inside.example", "Blowfish", "gate.example"},
    };
    for (const Case& c : cases) {
        // A new session for each case, so no file name or status carries over from the one before.
        ConfigSession cs;
        TestSession& t = cs.t;
        t.s->sshCipher = c.cipher;
        std::snprintf(t.s->phone, sizeof t.s->phone, "%s", c.phone);
        SshClientStart(t.ctx);
        std::string file = t.s->sshConfigFile;
        ASSERT_FALSE(file.empty()) << c.name;
        EXPECT_EQ(DirectoryPart(file), TempDirectory()) << c.name;
        // rfind with position 0 looks at the start only, so this is a prefix test.
        EXPECT_EQ(FileNamePart(file).rfind("ssh", 0), 0u) << c.name;
        struct stat st {};
        ASSERT_EQ(stat(file.c_str(), &st), 0);
        // 077 picks out the group and other bits: mode 0600 gives 0 and passes, while 0644 would
        // give 044 and fail.
        EXPECT_EQ(st.st_mode & 077, 0u) << c.name;
        // The whole text is compared, so order and blank lines count too. 2323 appears twice in
        // the forward line, as the local port and as the port at the target.
        EXPECT_EQ(readAll(file), std::string("[Settings]\nStartMinimized=Yes\n\n"
                                             "[Connection]\nHostName=bastion\nPort=2222\nCipher=") +
                                     c.cipherName +
                                     "\n\n[Local Forwardings]\nNumForwardings=1\n"
                                     "Forward1=Secure Telnet Connection:2323:" +
                                     c.target + ":2323\n")
            << c.name;
        EXPECT_EQ(t.s->encryptedStatus, 1) << c.name;
        SshClientStop(t.ctx);
        EXPECT_FALSE(exists(file)) << c.name;
        EXPECT_EQ(t.s->encryptedStatus, 0) << c.name;
    }
}

TEST(SshConfigurationFile, TwoConnectionsUseTwoFilesEachDeletedAtItsEnd) {
    ConfigSession cs;
    SshClientStart(cs.t.ctx);
    std::string first = cs.t.s->sshConfigFile;
    SshClientStop(cs.t.ctx);
    SshClientStart(cs.t.ctx);
    std::string second = cs.t.s->sshConfigFile;
    // The first file is already deleted when the second is named, so a name must not be used again
    // even when it is free.
    EXPECT_NE(first, second);
    EXPECT_FALSE(exists(first));
    EXPECT_TRUE(exists(second));
    SshClientStop(cs.t.ctx);
    EXPECT_FALSE(exists(second));
}

TEST(SshConfigurationFile, ClientThatNeverStartedLeavesNoFile) {
    ConfigSession cs;
    std::snprintf(cs.t.s->sshClientPath, sizeof cs.t.s->sshClientPath, "/nonexistent/client");
    SshClientStart(cs.t.ctx);
    EXPECT_TRUE(cs.t.SawBox("F-Secure client could not be started!"));
    // The name is kept after the failed start, which lets the stop find and delete the file. It is
    // checked below to be non-empty, so that the last check looks at a real path.
    std::string file = cs.t.s->sshConfigFile;
    EXPECT_EQ(cs.t.s->encryptedStatus, 0);
    SshClientStop(cs.t.ctx);
    EXPECT_FALSE(file.empty());
    EXPECT_FALSE(exists(file));
}

TEST(SshConfigurationFile, ReadOnlySettingsGiveTheClientAnEmptyFile) {
    ConfigSession cs;
    // The setting is not part of the session, so it is on only for the start and off again before
    // anything is checked.
    SetSettingsReadOnly(true);
    SshClientStart(cs.t.ctx);
    SetSettingsReadOnly(false);
    EXPECT_EQ(readAll(cs.t.s->sshConfigFile), "");
    SshClientStop(cs.t.ctx);
}

// sshd on 127.0.0.1 and telnetd on 127.0.0.2 at the same port: the forward's
// local end is 127.0.0.1 at that port, as the client is told.
class SshForwardTest : public testing::Test {
  protected:
    void SetUp() override {
        if (!sshd.StartSshd()) GTEST_SKIP() << sshd.Problem() << sshd.Log();
        if (!telnet.StartTelnet("127.0.0.2")) GTEST_SKIP() << telnet.Problem();
        // The adapter inherits this variable when it is started, so it has to be set before the
        // connect.
        setenv("KELVANE_SSH_CONFIG", sshd.SshClientConfig().c_str(), 1);
        t.TelnetHost("through ssh", "127.0.0.2", telnet.Port());
        t.s->sshEnabled = 1;
        t.s->sshCipher = 3;
        std::snprintf(t.s->sshHost, sizeof t.s->sshHost, "127.0.0.1");
        std::snprintf(t.s->sshPort, sizeof t.s->sshPort, "%d", sshd.Port());
        // The adapter is found beside the program when FSECUREDIR is empty.
        std::snprintf(t.s->programDir, sizeof t.s->programDir, "%s", KELVANE_PROGRAM_DIR);
    }
    void TearDown() override { unsetenv("KELVANE_SSH_CONFIG"); }
    // Looks the window up afresh by process id on each call, so a caller can poll it while the
    // title changes.
    ProgramWindow Adapter() {
        ProgramWindow w;
        FindWindowOfProcess(int(t.s->sshProcess.process), &w);
        return w;
    }
    TestPeer sshd, telnet;
    TestSession t;
};

TEST_F(SshForwardTest, ConnectsThroughTheForwardToTheTelnetServer) {
    ASSERT_EQ(ConnectCurrentHost(t.window, t.ctx), 1) << sshd.Log();
    ASSERT_TRUE(t.WaitForScreen("# ", kWaitMs)) << t.Screen() << sshd.Log();
    EXPECT_EQ(t.s->encryptedStatus, 1);
    ProgramWindow adapter = Adapter();
    EXPECT_NE(adapter.title.find("ready"), std::string::npos) << adapter.title;
    // The shell does the sum: the echoed command holds $((40+2)), and "via-42" appears only in
    // output that came back through the forward.
    t.Type("echo via-$((40+2))\r");
    EXPECT_TRUE(t.WaitForScreen("via-42", kWaitMs)) << t.Screen();
    // Path and process id are copied now, because the close may clear them in the session.
    std::string file = t.s->sshConfigFile;
    int pid = int(t.s->sshProcess.process);
    EXPECT_TRUE(exists(file));
    CloseConnection(t.window, t.ctx);
    EXPECT_FALSE(exists(file));
    // The file must be gone as soon as the close returns, but the process may take a while to end,
    // so that is polled.
    EXPECT_TRUE(t.WaitFor([&] { return !ProcessRunning(pid); }, kWaitMs))
        << "the adapter closes with its window";
}

TEST_F(SshForwardTest, AdapterKilledMidSessionEndsTheSession) {
    ASSERT_EQ(ConnectCurrentHost(t.window, t.ctx), 1);
    ASSERT_TRUE(t.WaitForScreen("# ", kWaitMs)) << t.Screen();
    // SIGKILL leaves the adapter no chance to say goodbye, so the session has to notice the end
    // from the lost connection.
    kill(pid_t(t.s->sshProcess.process), SIGKILL);
    EXPECT_TRUE(t.WaitFor([&] { return !t.ctx->connected; }, kWaitMs));
}

TEST_F(SshForwardTest, RefusedLoginShowsWhyAndTheConnectFails) {
    // A client configuration without the key: sshd refuses the login.
    std::string bare = sshd.Directory() + "/bare_config";
    // BatchMode stops ssh from asking for a password, and the host key settings keep an unknown
    // host from being the cause, so the login itself is what fails.
    std::ofstream(bare) << "Host *\n  IdentityFile /nonexistent\n  IdentitiesOnly yes\n"
                        << "  UserKnownHostsFile /dev/null\n  StrictHostKeyChecking no\n"
                        << "  BatchMode yes\n";
    setenv("KELVANE_SSH_CONFIG", bare.c_str(), 1);
    EXPECT_EQ(ConnectCurrentHost(t.window, t.ctx), 0);
    // The forward is gone, so the connect to its local end is refused.
    EXPECT_TRUE(t.SawStatus("Error on connect request: Connection refused"));
    ProgramWindow adapter = Adapter();
    EXPECT_NE(adapter.title.find("closed"), std::string::npos) << adapter.title;
    // The first letter is left out so that either case of it matches.
    EXPECT_NE(adapter.title.find("ermission denied"), std::string::npos) << adapter.title;
    // A failed connect leaves the file to the next start or to the stop.
    std::string file = t.s->sshConfigFile;
    EXPECT_TRUE(exists(file));
    SshClientStop(t.ctx);
    EXPECT_FALSE(exists(file));
}

TEST_F(SshForwardTest, BusyLocalPortShowsWhyInTheAdaptersWindow) {
    TestPeer squatter;
    ASSERT_TRUE(squatter.StartTelnet()); // 127.0.0.1 at some port
    t.TelnetHost("through ssh", "127.0.0.2", squatter.Port());
    NetLoadLibrary(t.ctx);
    // Started directly: a full connect to the local end could reach the squatter, which is a
    // working telnet server.
    SshClientStart(t.ctx);
    ProgramWindow adapter;
    // Each poll stores the window it saw, so the checks below read the title that ended the wait.
    EXPECT_TRUE(t.WaitFor(
        [&] { return (adapter = Adapter()).title.find("closed") != std::string::npos; }, kWaitMs))
        << adapter.title;
    EXPECT_NE(adapter.title.find("in use"), std::string::npos) << adapter.title;
    EXPECT_NE(adapter.title.find("forward"), std::string::npos) << adapter.title;
    SshClientStop(t.ctx);
}

} // namespace

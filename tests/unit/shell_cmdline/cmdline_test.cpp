/*
 * Tests command line handling at three levels. ReadCommandLine is checked with tables that compare
 * its returned options with the expected ones, or look for the reason a line was refused.
 * ParseCommandLine is run on a session with a temporary settings file, and the tests read back the
 * written keys, the session's fields and the message boxes. The last suite starts the built
 * program in a child process. An unknown option makes a line invalid, while unacceptable content
 * makes it refused; these are separate results, and both leave the settings untouched.
 */
#include "app/session/session.h"
#include "app/settings/settings_file.h"
#include "app/shell/cmdline.h"
#include "platform/profile.h"
#include "tests/unit/app/session_fixture.h"
#include "tests/unit/shell_cmdline/shell_fixture.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

namespace {

using Args = std::vector<std::string>;

// Rows with valid false are checked for that flag alone, so their other fields are only fillers.
struct ReadCase {
    Args args;
    bool valid;
    // Counts every non-empty plain argument, and an option together with its value as one: -s, a
    // path and a host give 2. A bare -c, or -i with an empty or missing value, adds nothing.
    int arguments;
    const char* host;
    const char* port;
    const char* settings;
    const char* script;
    const char* target;
};

class ReadCommandLineTest : public testing::TestWithParam<ReadCase> {};

TEST_P(ReadCommandLineTest, Reads) {
    const ReadCase& c = GetParam();
    CommandLineOptions o = ReadCommandLine(c.args);
    EXPECT_EQ(o.valid, c.valid);
    if (!c.valid) return;
    EXPECT_EQ(o.refused, "");
    EXPECT_EQ(o.argumentCount, c.arguments);
    EXPECT_EQ(o.host, c.host);
    EXPECT_EQ(o.port, c.port);
    EXPECT_EQ(o.settingsFile, c.settings);
    EXPECT_EQ(o.script, c.script);
    EXPECT_EQ(o.targetName, c.target);
}

// Scheme and host are read without regard to case, and the host comes out in lower case. Percent
// codes are decoded, so h%6Fst is host, and ports lose leading zeros, so 0023 is 23. An empty port
// after the colon counts as none. Of several ports the last one wins: Host:23/ followed by 2525/
// gives 2525, and 1 2 3 gives 3. Option letters work in either case, with the value attached or in
// the next argument.
INSTANTIATE_TEST_SUITE_P(
    Lines, ReadCommandLineTest,
    testing::Values(ReadCase{{"TELNET://MyHost.Example.COM:2323/"},
                             true,
                             1,
                             "myhost.example.com",
                             "2323",
                             "",
                             "",
                             ""},
                    ReadCase{{"telnet://host/"}, true, 1, "host", "", "", "", ""},
                    ReadCase{{"telnet://host:/"}, true, 1, "host", "", "", "", ""},
                    ReadCase{{"telnet://h%6Fst:0023"}, true, 1, "host", "23", "", "", ""},
                    ReadCase{{"Host:23/", "2525/"}, true, 2, "host", "2525", "", "", ""},
                    ReadCase{{"host", "1", "2", "3"}, true, 4, "host", "3", "", "", ""},
                    ReadCase{{"-s", "/tmp/my scripts/a.scr", "box"},
                             true,
                             2,
                             "box",
                             "",
                             "",
                             "/tmp/my scripts/a.scr",
                             ""},
                    ReadCase{{"-S/x.scr", "-T", "target", "-I", "/a/b.ini"},
                             true,
                             3,
                             "",
                             "",
                             "/a/b.ini",
                             "/x.scr",
                             "target"},
                    // A host section's name may hold blanks: it is one argument.
                    ReadCase{{"My Host"}, true, 1, "my host", "", "", "", ""},
                    ReadCase{{"-c"}, true, 0, "", "", "", "", ""},
                    ReadCase{{"-c", "-c"}, true, 0, "", "", "", "", ""},
                    ReadCase{{"-i", ""}, true, 0, "", "", "", "", ""},
                    ReadCase{{"-i"}, true, 0, "", "", "", "", ""},
                    ReadCase{{"", "host"}, true, 1, "host", "", "", "", ""},
                    ReadCase{{"-x", "host"}, false, 0, "", "", "", "", ""},
                    ReadCase{{"--help"}, false, 0, "", "", "", "", ""},
                    ReadCase{{"host", "-q"}, false, 0, "", "", "", "", ""}));

// What the desktop or a host list hands over is refused whole when it is not
// a host and a port: nothing of it is kept, and no option comes out of it.
struct RefusedCase {
    Args args;
    // A fragment that has to appear in the message, so each row also proves which rule refused it.
    const char* why;
};

class RefusedCommandLineTest : public testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedCommandLineTest, KeepsNothingOfIt) {
    CommandLineOptions o = ReadCommandLine(GetParam().args);
    // Refused lines still count as valid; a caller has to look at refused as well before using the
    // options.
    EXPECT_TRUE(o.valid);
    EXPECT_NE(o.refused.find(GetParam().why), std::string::npos) << o.refused;
    EXPECT_EQ(o.settingsFile, "");
    EXPECT_EQ(o.script, "");
    EXPECT_EQ(o.host, "");
    EXPECT_EQ(o.port, "");
    // The message shows the text with its control bytes spelled out.
    for (char c : o.refused)
        EXPECT_TRUE(c == '\n' || static_cast<unsigned char>(c) >= 0x20) << o.refused;
}

// Ports run from 1 to 65535, so 0 and 65536 both fail. A slash begins the path, which is why the
// row with " -i /home" is refused for its path, while " -i" without a slash makes the port "1 -i",
// which is no number. Percent codes are judged after decoding: %0A is a line break and not allowed
// in a host. In the last row the script value alone is bad, yet the good host is dropped with it.
INSTANTIATE_TEST_SUITE_P(
    Attacks, RefusedCommandLineTest,
    testing::Values(
        RefusedCase{{"telnet://127.0.0.1:1;touch\tX\" -i /home/u/.bashrc \""}, "control"},
        RefusedCase{{"telnet://127.0.0.1:1;touch X\" -i /home/u/.bashrc \""}, "';'"},
        RefusedCase{{"telnet://127.0.0.1:1 -i /home/u/.bashrc"}, "path"},
        RefusedCase{{"telnet://127.0.0.1:1 -i"}, "port"},
        RefusedCase{{"telnet://host:65536"}, "port"}, RefusedCase{{"telnet://host:0"}, "port"},
        RefusedCase{{"telnet://host:telnet"}, "port"},
        RefusedCase{{"telnet://user:pw@host"}, "user information"},
        RefusedCase{{"telnet://host/-i/etc/passwd"}, "path"},
        RefusedCase{{"telnet://host?-i=x"}, "query"}, RefusedCase{{"telnet://-ihost"}, "'-'"},
        RefusedCase{{"telnet://ho st"}, "not allowed"},
        RefusedCase{{"telnet://ho%0Ast"}, "not allowed"},
        RefusedCase{{"telnet://ho%zzst"}, "percent"}, RefusedCase{{"telnet://[::1]:23"}, "IPv6"},
        RefusedCase{{"telnet://"}, "no host"}, RefusedCase{{"telnet://:23"}, "no host"},
        RefusedCase{{"host:1;id"}, "';'"}, RefusedCase{{"host\nPhone=x"}, "control"},
        RefusedCase{{"host:abc"}, "port"}, RefusedCase{{"host", "23;id"}, "port"},
        RefusedCase{{"host", "99999"}, "port"},
        RefusedCase{{"-s", "/x.scr\n[TERM]", "host"}, "control"}));

class ParseCommandLineTest : public testing::Test {
  protected:
    void SetUp() override {
        // The read-only state is not part of the session and outlives a test, so it is cleared
        // both before and after each one.
        SetSettingsReadOnly(false);
        ini = dir.Write("kelvane.ini",
                        "[TERM]\nHOST=oldhost\n\n[myhost]\nemulation=13\nPhone=10.0.0.9\n");
        std::snprintf(t.s->iniPath, sizeof t.s->iniPath, "%s", ini.c_str());
    }
    void TearDown() override { SetSettingsReadOnly(false); }
    std::string Get(const char* section, const char* key, const std::string& file = "") {
        char v[600];
        ProfileGetString(section, key, "<none>", v, sizeof v,
                         file.empty() ? ini.c_str() : file.c_str());
        return v;
    }
    TempDir dir;
    std::string ini;
    TestSession t;
};

TEST_F(ParseCommandLineTest, CapitalisedUrlMakesTelnetDefaultCurrent) {
    // The result is 1 when the line was accepted and 0 when it was invalid or refused.
    EXPECT_EQ(ParseCommandLine(t.ctx, {"TELNET://MyHost.Example.COM:2323/"}), 1);
    EXPECT_EQ(Get("Telnet Default", "Phone"), "myhost.example.com");
    EXPECT_EQ(Get("Telnet Default", "TELNETPORT"), "2323");
    EXPECT_EQ(Get("TERM", "HOST"), "Telnet Default");
}

TEST_F(ParseCommandLineTest, HostWithoutPortGetsTelnetPort23) {
    EXPECT_EQ(ParseCommandLine(t.ctx, {"other.example"}), 1);
    EXPECT_EQ(Get("Telnet Default", "Phone"), "other.example");
    // ReadCommandLine leaves the port empty for such a line; the default is filled in when the
    // settings are written.
    EXPECT_EQ(Get("Telnet Default", "TELNETPORT"), "23");
}

TEST_F(ParseCommandLineTest, ExistingHostSectionIsUsedAndItsPortIgnored) {
    // MyHost in lower case matches the section [myhost], so that section becomes current with its
    // own Phone. The 2525 is written nowhere, and no Telnet Default section appears.
    EXPECT_EQ(ParseCommandLine(t.ctx, {"MyHost", "2525"}), 1);
    EXPECT_EQ(Get("TERM", "HOST"), "myhost");
    EXPECT_EQ(Get("myhost", "Phone"), "10.0.0.9");
    EXPECT_EQ(Get("myhost", "TELNETPORT"), "<none>");
    EXPECT_EQ(Get("Telnet Default", "Phone"), "<none>");
}

// The script is stored in whichever section the line makes current: Telnet Default for a plain
// host, and the host's own section when there is one.
TEST_F(ParseCommandLineTest, QuotedScriptPathWithBlankGoesToTheTarget) {
    EXPECT_EQ(ParseCommandLine(t.ctx, {"-s", "/tmp/my scripts/login.scr", "plainhost"}), 1);
    EXPECT_EQ(Get("Telnet Default", "SCRIPT"), "/tmp/my scripts/login.scr");
    EXPECT_EQ(Get("Telnet Default", "Phone"), "plainhost");
    EXPECT_EQ(ParseCommandLine(t.ctx, {"-s", "/tmp/my scripts/other.scr", "myhost"}), 1);
    EXPECT_EQ(Get("myhost", "SCRIPT"), "/tmp/my scripts/other.scr");
    EXPECT_EQ(Get("TERM", "HOST"), "myhost");
}

TEST_F(ParseCommandLineTest, InvalidOptionShows3145AndWritesNothing) {
    std::string before = dir.Read("kelvane.ini");
    // The bad option comes first, and the -i behind it must have no effect either: the session
    // keeps its settings path.
    EXPECT_EQ(ParseCommandLine(t.ctx, {"-x", "-i", "/elsewhere.ini", "somehost"}), 0);
    ASSERT_EQ(t.boxes.size(), 1u);
    EXPECT_EQ(t.boxes[0].text, "Invalid command line option!");
    EXPECT_EQ(t.boxes[0].caption, "Kelvane");
    // The mask leaves only the icon bits, so the choice of buttons doesn't matter here.
    EXPECT_EQ(t.boxes[0].flags & MB_ICONMASK, unsigned(MB_ICONERROR));
    EXPECT_EQ(dir.Read("kelvane.ini"), before);
    EXPECT_EQ(std::string(t.s->iniPath), ini);
}

TEST_F(ParseCommandLineTest, RefusedUrlShowsWhyAndWritesNothing) {
    std::string before = dir.Read("kelvane.ini");
    EXPECT_EQ(ParseCommandLine(t.ctx, {"telnet://127.0.0.1:1;touch\tX\" -i " + ini + " \""}), 0);
    ASSERT_EQ(t.boxes.size(), 1u);
    // rfind with position 0 finds the text only at the very start, so this is a test for a prefix.
    // The rest holds the temporary path, which differs from run to run. The tab appears as \x09 in
    // the message.
    EXPECT_EQ(t.boxes[0].text.rfind("The command line was not used:\n"
                                    "the URL holds a control character or ';'\n"
                                    "(telnet://127.0.0.1:1;touch\\x09X\" -i ",
                                    0),
              0u)
        << t.boxes[0].text;
    EXPECT_EQ(t.boxes[0].flags & MB_ICONMASK, unsigned(MB_ICONERROR));
    EXPECT_EQ(dir.Read("kelvane.ini"), before);
}

TEST_F(ParseCommandLineTest, DashCChangesNothing) {
    std::string before = dir.Read("kelvane.ini");
    // The line has no counted argument, and still the call reports success without making Telnet
    // Default current.
    EXPECT_EQ(ParseCommandLine(t.ctx, {"-c"}), 1);
    EXPECT_EQ(dir.Read("kelvane.ini"), before);
    EXPECT_TRUE(t.boxes.empty());
}

TEST_F(ParseCommandLineTest, SettingsFileAloneMakesTelnetDefaultCurrentWithEmptyPhone) {
    std::string other = dir.Write("other.ini", "[TERM]\nHOST=x\n");
    // The session's path has to change before the keys are written, or they would land in the file
    // found earlier.
    EXPECT_EQ(ParseCommandLine(t.ctx, {"-i", other}), 1);
    EXPECT_EQ(std::string(t.s->iniPath), other);
    EXPECT_EQ(Get("TERM", "HOST", other), "Telnet Default");
    EXPECT_EQ(Get("Telnet Default", "Phone", other), "");
    EXPECT_EQ(Get("TERM", "HOST"), "oldhost"); // the located file is left alone
}

TEST_F(ParseCommandLineTest, WritesHappenEvenWhenTheFileIsMarkedReadOnly) {
    ini = dir.Write("kelvane.ini", "[TERM]\nREADONLYINI=1\nHOST=oldhost\n");
    EXPECT_EQ(ParseCommandLine(t.ctx, {"rohost:99"}), 1);
    EXPECT_EQ(Get("Telnet Default", "Phone"), "rohost");
    EXPECT_EQ(Get("TERM", "HOST"), "Telnet Default");
    // Read-only starts only now, after the command line.
    EXPECT_EQ(DecideReadOnly(t.ctx), 1);
    // From here on the write reports 0 and the old value stays.
    EXPECT_EQ(SettingsWrite("TERM", "HOST", "later", ini.c_str()), 0);
    EXPECT_EQ(Get("TERM", "HOST"), "Telnet Default");
}

TEST_F(ParseCommandLineTest, TargetNameIsKeptAndClearedByTheNextLine) {
    EXPECT_EQ(ParseCommandLine(t.ctx, {"-t", "main frame", "somehost"}), 1);
    EXPECT_STREQ(t.s->targetName, "main frame");
    // A line without -t empties the name, so a target given earlier can't carry over to the next
    // host.
    EXPECT_EQ(ParseCommandLine(t.ctx, {"somehost"}), 1);
    EXPECT_STREQ(t.s->targetName, "");
}

// --help and --version answer without a window: the program runs with no
// display at all and still exits 0.
struct InfoCase {
    const char* option;
    const char* expected;
};

class InformationOptionTest : public testing::TestWithParam<InfoCase> {};

// Runs the real program in a child and searches its captured output for the expected text.
TEST_P(InformationOptionTest, PrintsAndExitsWithoutAWindow) {
    TempDir dir;
    std::string out = dir.File("out.txt");
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        // An inherited platform such as offscreen would let a window open without a display, and
        // the test would then prove nothing.
        unsetenv("QT_QPA_PLATFORM");
        // The codes 99 and 98 tell a failed redirection from a failed start. _exit skips the exit
        // handlers and buffered output the child copied from the test process.
        if (!freopen(out.c_str(), "w", stdout)) _exit(99);
        execl(KELVANE_EXE, KELVANE_EXE, GetParam().option, static_cast<char*>(nullptr));
        _exit(98);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // The exit status means something only after a normal exit, so a child killed by a signal has
    // to be ruled out first.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_NE(TempDir::ReadPath(out).find(GetParam().expected), std::string::npos)
        << TempDir::ReadPath(out);
}

INSTANTIATE_TEST_SUITE_P(Options, InformationOptionTest,
                         testing::Values(InfoCase{"--help", "Usage: kelvane"},
                                         InfoCase{"--version", "kelvane 0."}));

} // namespace

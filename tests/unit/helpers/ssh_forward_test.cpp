// What kelvane-ssh accepts from the configuration file and the ssh
// command it builds: nothing from the file can become an option of ssh.
#include "ssh_forward.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <unistd.h>

namespace {

// A line is label:local port:target:port. The label is not fixed (x is accepted) but must be
// there, so 23:h:23 with three fields fails. Ports run from 1 to 65535 in bare digits: 0, 65536
// and +23 fail. The target may not be empty, hold a space or begin with a dash, which ssh would
// read as an option.
TEST(SshForwardLine, TakesLocalPortTargetAndPort) {
    struct Case {
        const char* line;
        bool ok;
        int local;
        const char* target;
        int port;
    } cases[] = {
        {"Secure Telnet Connection:23:10.0.0.5:23", true, 23, "10.0.0.5", 23},
        {"Secure Telnet Connection:2323:gate.example:2323", true, 2323, "gate.example", 2323},
        {"x:1:h:65535", true, 1, "h", 65535},
        {"Secure Telnet Connection:0:h:23", false, 0, "", 0},
        {"Secure Telnet Connection:23:h:65536", false, 0, "", 0},
        {"Secure Telnet Connection:23:-oProxyCommand=x:23", false, 0, "", 0},
        {"Secure Telnet Connection:23:h h:23", false, 0, "", 0},
        {"Secure Telnet Connection:23::23", false, 0, "", 0},
        {"Secure Telnet Connection:+23:h:23", false, 0, "", 0},
        {"23:h:23", false, 0, "", 0},
        {"", false, 0, "", 0},
    };
    for (const Case& c : cases) {
        SshForward f;
        EXPECT_EQ(ParseForwardLine(c.line, &f), c.ok) << c.line;
        // A refused line promises nothing about the contents of f.
        if (!c.ok) continue;
        EXPECT_EQ(f.localPort, c.local) << c.line;
        EXPECT_EQ(f.target, c.target) << c.line;
        EXPECT_EQ(f.targetPort, c.port) << c.line;
    }
}

// Each call rewrites one file named after the process id, so test processes running side by side
// do not collide; the caller removes it.
std::string writeConfig(const std::string& host, const std::string& port,
                        const std::string& cipher) {
    std::string path = "/tmp/kelvane-sshcfg-" + std::to_string(getpid()) + ".ini";
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before its path is returned.
    std::ofstream(path) << "[Settings]\nStartMinimized=Yes\n[Connection]\nHostName=" << host
                        << "\nPort=" << port << "\nCipher=" << cipher
                        << "\n[Local Forwardings]\nNumForwardings=1\n"
                           "Forward1=Secure Telnet Connection:2323:10.0.0.5:2323\n";
    return path;
}

TEST(SshForwardFile, RefusesServerNamesAndPortsThatAreNotPlain) {
    struct Case {
        const char* host;
        const char* port;
        bool ok;
    } cases[] = {{"bastion", "22", true},  {"-oProxyCommand=x", "22", false},
                 {"", "22", false},        {"bastion", "22x", false},
                 {"bastion", "-1", false}, {"bas tion", "22", false}};
    for (const Case& c : cases) {
        std::string path = writeConfig(c.host, c.port, "DES");
        SshForward f;
        std::string problem;
        EXPECT_EQ(ReadSshForward(path.c_str(), &f, &problem), c.ok) << c.host << " " << c.port;
        // The problem text must be filled on refusal and stay empty on success.
        EXPECT_EQ(problem.empty(), c.ok);
        std::remove(path.c_str());
    }
}

TEST(SshForwardFile, CommandForEachStoredCipher) {
    struct Case {
        const char* cipher;
        bool adds3des;
    } cases[] = {{"DES", false}, {"3DES", true}, {"Blowfish", false}, {"", false}};
    for (const Case& c : cases) {
        std::string path = writeConfig("bastion", "2222", c.cipher);
        SshForward f;
        std::string problem;
        ASSERT_TRUE(ReadSshForward(path.c_str(), &f, &problem)) << problem;
        std::vector<std::string> args = SshArguments(&f, "ssh", "");
        std::vector<std::string> tail(args.end() - 5, args.end());
        EXPECT_EQ(tail, (std::vector<std::string>{"-L", "127.0.0.1:2323:10.0.0.5:2323", "-p",
                                                  "2222", "bastion"}));
        EXPECT_EQ(args[1], "-N");
        // Only a stored 3DES needs an addition, the leading plus adding to ssh's default ciphers
        // instead of replacing them. DES, Blowfish and an empty name still give a command, and all
        // four cases leave one note.
        bool has3des = std::find(args.begin(), args.end(), "+3des-cbc") != args.end();
        EXPECT_EQ(has3des, c.adds3des) << c.cipher;
        ASSERT_EQ(f.notes.size(), 1u) << c.cipher;
        std::remove(path.c_str());
    }
}

} // namespace

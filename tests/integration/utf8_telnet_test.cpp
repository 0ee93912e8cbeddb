// A UTF-8 host against the real shell behind inetutils telnetd: BINARY both
// ways, real programs' UTF-8 output in the cells (ls, tree, vim), a typed
// character and a copied selection in UTF-8.
#include "app/keyboard/translate.h"
#include "app/net/telnet.h"
#include "app/net/telnet_session.h"
#include "app/net/trace.h"
#include "app/session/session_control.h"
#include "app/shell/screen_actions.h"
#include "platform/clipboard.h"
#include "platform/window.h"
#include "tests/support/peers.h"
#include "tests/unit/app/session_fixture.h"
#include "video/context.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

constexpr int kWaitMs = 20000; // generous: the machine is shared

// A program's standard output, run here from an argument vector. With
// detached, the output goes nowhere (a server the program leaves behind
// would otherwise hold it open).
std::string Output(std::vector<std::string> argv, bool detached = false) {
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) return {}; // nothing the program leaves behind keeps it
    std::vector<char*> cargv;
    for (std::string& a : argv)
        cargv.push_back(a.data());
    cargv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    if (detached)
        posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    else
        posix_spawn_file_actions_adddup2(&fa, out[1], 1);
    posix_spawn_file_actions_addclose(&fa, out[0]);
    std::string env = "LC_ALL=C.UTF-8";
    char* envp[] = {env.data(), nullptr};
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, cargv[0], &fa, nullptr, cargv.data(), envp);
    posix_spawn_file_actions_destroy(&fa);
    close(out[1]);
    std::string text;
    char buf[4096];
    ssize_t n;
    while (rc == 0 && (n = read(out[0], buf, sizeof buf)) > 0)
        text.append(buf, size_t(n));
    close(out[0]);
    if (rc == 0) waitpid(pid, nullptr, 0);
    return text;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) lines.push_back(line);
    return lines;
}

class Utf8HostTest : public testing::Test {
  protected:
    void SetUp() override {
        if (!server.StartTelnet()) GTEST_SKIP() << server.Problem();
        dir = std::filesystem::temp_directory_path() / ("kelvane-utf8-" + std::to_string(getpid()));
        std::filesystem::create_directories(dir);
    }
    void TearDown() override {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    // A session to the shell with the host's UTF8 setting as given.
    void Connect(TestSession& t, bool utf8) {
        t.ctx->emulator->utf8Mode = utf8 ? 1 : 0;
        t.TelnetHost("loopback", "127.0.0.1", server.Port());
        ASSERT_EQ(ConnectCurrentHost(t.window, t.ctx), 1);
        ASSERT_TRUE(t.WaitForScreen("# ", kWaitMs)) << t.Screen();
        t.Type("export LC_ALL=C.UTF-8; cd " + dir.string() + "; echo ready-$((6*7))\r");
        ASSERT_TRUE(t.WaitForScreen("ready-42", kWaitMs)) << t.Screen();
    }
    void Touch(const std::string& name) { std::ofstream(dir / name) << "x\n"; }

    TestPeer server;
    std::filesystem::path dir;
};

std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// We ask for BINARY both ways only for a UTF-8 host, and the server agrees
// (inetutils telnetd then withdraws its own side again while its terminal
// post-processes output, which a cooked shell does).
TEST_F(Utf8HostTest, BinaryIsAskedForBothWays) {
    std::string trace = (dir / "trace").string();
    for (bool utf8 : {false, true}) {
        SCOPED_TRACE(utf8 ? "UTF-8" : "code pages");
        TestSession t(13);
        ASSERT_TRUE(TraceOpen(trace.c_str()));
        Connect(t, utf8);
        EXPECT_TRUE(TelnetOf(t.ctx)->optionFlags[OPT_BINARY] & TF_LOCAL_ON);
        TraceClose();
        std::string lines = ReadFile(trace);
        for (const char* line : {"SENT DO BINARY\n", "<RCVD WILL BINARY\n"})
            EXPECT_EQ(lines.find(line) != std::string::npos, utf8) << line << lines;
        EXPECT_NE(lines.find("SENT WILL BINARY\n"), std::string::npos) << lines;
    }
}

// Names with accents as ls lists them, and a wide one as two cells each.
TEST_F(Utf8HostTest, LsShowsAccentedNames) {
    for (const char* name : {"café", "naïve", "Ærø-€", "日本"})
        Touch(name);
    TestSession t(13);
    Connect(t, true);
    t.Type("ls -1; echo listed-$((6*7))\r");
    ASSERT_TRUE(t.WaitForScreen("listed-42", kWaitMs)) << t.Screen();
    std::string screen = t.Screen();
    for (const char* row : {"|café ", "|naïve ", "|Ærø-€ ", "|\uFFFD \uFFFD  "})
        EXPECT_NE(screen.find(row), std::string::npos) << row << "\n" << screen;
}

// tree's box drawing: the rows hold what tree prints, line for line.
TEST_F(Utf8HostTest, TreeRowsMatchItsOutput) {
    if (FindProgram("tree").empty()) GTEST_SKIP() << "no tree";
    std::filesystem::create_directories(dir / "src" / "vidéo");
    Touch("src/vidéo/engine.cpp");
    Touch("src/main.cpp");
    Touch("README");
    std::vector<std::string> expected = Lines(Output({"tree", "--noreport", dir.string()}));
    ASSERT_GE(expected.size(), 5u);
    TestSession t(13);
    Connect(t, true);
    t.Type("tree --noreport " + dir.string() + "; echo drawn-$((6*7))\r");
    ASSERT_TRUE(t.WaitForScreen("drawn-42", kWaitMs)) << t.Screen();
    std::string screen = t.Screen();
    for (const std::string& line : expected)
        EXPECT_NE(screen.find("|" + line + " "), std::string::npos) << line << "\n" << screen;
    EXPECT_NE(screen.find("└── "), std::string::npos) << screen;
}

// vim on a UTF-8 file: the text where vim puts it, and its status line.
TEST_F(Utf8HostTest, VimShowsAUtf8File) {
    if (FindProgram("vim").empty()) GTEST_SKIP() << "no vim";
    std::ofstream(dir / "notes.txt") << "café ─┼─ naïve €\n┌──┐ ╔══╗ █▓▒░\nééé|x\n";
    TestSession t(13);
    Connect(t, true);
    t.Type("TERM=xterm vim -u NONE -N -i NONE -c 'set laststatus=2' notes.txt\r");
    ASSERT_TRUE(t.WaitForScreen("|café ─┼─ naïve €", kWaitMs)) << t.Screen();
    std::string screen = t.Screen();
    EXPECT_NE(screen.find("|┌──┐ ╔══╗ █▓▒░ "), std::string::npos) << screen;
    // Columns after multi-byte characters are where vim counted them.
    EXPECT_NE(screen.find("|ééé|x "), std::string::npos) << screen;
    EXPECT_NE(screen.find("notes.txt"), std::string::npos) << screen;
    t.Type(":q\r");
    EXPECT_TRUE(t.WaitForScreen("# ", kWaitMs));
}

// The screen rows of a dump, right-trimmed.
std::vector<std::string> DumpRows(const std::string& dump) {
    std::vector<std::string> rows;
    std::istringstream in(dump);
    for (std::string line; std::getline(in, line);) {
        if (line.size() < 2 || line.front() != '|' || line.back() != '|') continue;
        line = line.substr(1, line.size() - 2);
        while (!line.empty() && line.back() == ' ')
            line.pop_back();
        rows.push_back(line);
    }
    return rows;
}

// A row as we show it: each wide character as the stand-in and a blank.
std::string WithWideAsStandIn(const std::string& row) {
    std::string out;
    for (size_t i = 0; i < row.size();) {
        unsigned char b = static_cast<unsigned char>(row[i]);
        size_t n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        char32_t c =
            n == 3 ? char32_t((b & 0x0F) << 12 | (row[i + 1] & 0x3F) << 6 | (row[i + 2] & 0x3F))
                   : 0;
        bool wide = (c >= 0x2E80 && c <= 0xA4CF) || (c >= 0xAC00 && c <= 0xD7A3) ||
                    (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF00 && c <= 0xFF60);
        out += wide ? std::string("\xEF\xBF\xBD ") : row.substr(i, n);
        i += n;
    }
    return out;
}

// The same program in tmux, a terminal of its own on an 80 x 24 screen:
// its screen once marker shows, as tmux renders it.
std::vector<std::string> TmuxScreen(const std::filesystem::path& dir, const std::string& command,
                                    const std::string& marker) {
    std::filesystem::create_directories(dir / "tmux");
    std::string sock = (dir / "tmux" / "sock").string();
    Output({"tmux", "-S", sock, "new-session", "-d", "-x", "80", "-y", "24", "-c", dir.string(),
            "env LC_ALL=C.UTF-8 TERM=xterm " + command},
           true);
    std::vector<std::string> rows;
    for (int i = 0; i < 200; ++i) {
        std::string text = Output({"tmux", "-S", sock, "capture-pane", "-p"});
        if (text.find(marker) != std::string::npos) {
            usleep(800 * 1000); // let it finish drawing
            text = Output({"tmux", "-S", sock, "capture-pane", "-p"});
            std::istringstream in(text);
            for (std::string line; std::getline(in, line);) {
                while (!line.empty() && line.back() == ' ')
                    line.pop_back();
                rows.push_back(line);
            }
            break;
        }
        usleep(100 * 1000);
    }
    Output({"tmux", "-S", sock, "kill-server"}, true);
    return rows;
}

// Full-screen programs draw the same screen in a UTF-8 session as in tmux.
class SameScreenAsTmux : public Utf8HostTest {
  protected:
    // Rows in skip may differ from run to run (free space, a random hint).
    void Compare(const std::string& command, const std::string& marker, const std::string& quit,
                 const std::vector<size_t>& skip) {
        if (FindProgram("tmux").empty()) GTEST_SKIP() << "no tmux";
        std::vector<std::string> expected = TmuxScreen(dir, command, marker);
        ASSERT_EQ(expected.size(), 24u) << "tmux never showed " << marker;
        TestSession t(13);
        t.ctx->emulator->altScreenAllowed = 1;
        Connect(t, true);
        t.Type("clear; TERM=xterm " + command + "\r");
        ASSERT_TRUE(t.WaitForScreen(marker, kWaitMs)) << t.Screen();
        PumpFor(800);
        std::vector<std::string> rows = DumpRows(t.Screen());
        ASSERT_EQ(rows.size(), 24u);
        for (size_t r = 0; r < rows.size(); ++r) {
            if (std::find(skip.begin(), skip.end(), r) != skip.end()) continue;
            EXPECT_EQ(rows[r], WithWideAsStandIn(expected[r])) << "row " << r;
        }
        t.Type(quit);
        EXPECT_TRUE(t.WaitForScreen("# ", kWaitMs));
    }
};

TEST_F(SameScreenAsTmux, MidnightCommander) {
    if (FindProgram("mc").empty()) GTEST_SKIP() << "no mc";
    // Its own directory, so the parent's time it shows is ours to keep.
    std::filesystem::create_directories(dir / "panel");
    for (const char* name : {"panel/café", "panel/naïve", "panel/Ærø-€", "panel/日本"})
        Touch(name);
    std::string panel = (dir / "panel").string();
    Compare("mc -u --nocolor " + panel + " " + panel, "naïve",
            "\x1b"
            "0",
            {20, 21});
}

TEST_F(SameScreenAsTmux, VimWithAStatusLine) {
    if (FindProgram("vim").empty()) GTEST_SKIP() << "no vim";
    std::ofstream(dir / "notes.txt") << "café ─┼─ naïve €\n┌──┐ ╔══╗ █▓▒░ ←↑→↓\n日本|x\n";
    Compare("vim -u NONE -N -i NONE -c 'set laststatus=2 ruler' " + (dir / "notes.txt").string(),
            "naïve", ":q\r", {});
}

TEST_F(Utf8HostTest, TypedCharacterReachesTheHostAsUtf8) {
    TestSession t(13);
    Connect(t, true);
    t.Type("head -c 2 | od -An -tx1\r");
    PumpFor(300);
    SendTypedCharacter(t.ctx, 0xE9); // é, as the keyboard gives it
    SendTypedCharacter(t.ctx, '\r');
    EXPECT_TRUE(t.WaitForScreen(" c3 a9", kWaitMs)) << t.Screen();
}

TEST_F(Utf8HostTest, CopiedSelectionIsUtf8) {
    TestSession t(13);
    Connect(t, true);
    t.Type("printf 'x\\303\\251\\342\\224\\200y\\nnext\\n'\r");
    ASSERT_TRUE(t.WaitForScreen("|xé─y", kWaitMs)) << t.Screen();
    int row = -1;
    for (int r = 0; r < t.ctx->rows && row < 0; ++r)
        if (t.ctx->chars[CellIndex(r, 0)] == 'x' && t.ctx->chars[CellIndex(r + 1, 0)] == 'n')
            row = r;
    ASSERT_GE(row, 0);
    for (int r = row; r <= row + 1; ++r)
        for (int c = 0; c < 4; ++c)
            t.ctx->attrs[CellIndex(r, c)] |= ATTR_SELECTED;
    EXPECT_EQ(SelectedText(t.ctx), "x\xC3\xA9\xE2\x94\x80y\nnext");
    EXPECT_EQ(CopySelection(t.window, t.ctx), 1);
    EXPECT_EQ(GetClipboardUtf8(), "x\xC3\xA9\xE2\x94\x80y\nnext");
}

} // namespace

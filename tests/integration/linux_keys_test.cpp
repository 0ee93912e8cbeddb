// The shipped xterm key set in real sessions against telnetd: bash's
// readline, vim, less and the curses programs htop and mc act on the keys as
// they do in xterm.
#include "app/keyboard/keysets.h"
#include "app/keyboard/translate.h"
#include "app/net/net.h"
#include "app/session/session_control.h"
#include "platform/keys.h"
#include "platform/window.h"
#include "tests/support/peers.h"
#include "tests/unit/app/session_fixture.h"

#include <Qt>
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace {

constexpr int kWaitMs = 20000;

class LinuxKeysTest : public testing::Test {
  protected:
    void SetUp() override {
        if (!server.StartTelnet()) GTEST_SKIP() << server.Problem();
        t = std::make_unique<TestSession>(13);
        t->TelnetHost("loopback", "127.0.0.1", server.Port());
        ASSERT_EQ(ConnectCurrentHost(t->window, t->ctx), 1);
        ASSERT_TRUE(t->WaitForScreen("# ", kWaitMs)) << t->Screen();
        std::snprintf(t->s->iniPath, sizeof t->s->iniPath, "%s", KELVANE_SHIPPED_INI);
        SelectKeySet(t->ctx, "XTERM");
    }
    void TearDown() override { t.reset(); }

    // A key pressed and let go, as the terminal widget reports it.
    void Press(int qtKey, unsigned mods = 0) {
        VirtualKey down, up;
        ASSERT_TRUE(TranslateQtKey(qtKey, mods, 0, false, false, &down));
        RouteKeyboardMessage(t->window, t->ctx, WM_KEYDOWN, WPARAM(down.vk), LPARAM(down.keyData));
        TranslateQtKey(qtKey, mods, 0, true, false, &up);
        RouteKeyboardMessage(t->window, t->ctx, WM_KEYUP, WPARAM(up.vk), LPARAM(up.keyData));
        PumpFor(150);
    }
    // Alt and a character key, as the widget reports it.
    void PressAlt(int qtKey, char typed) {
        VirtualKey down;
        ASSERT_TRUE(TranslateQtKey(qtKey, KEYMOD_ALT, 0, false, false, &down));
        RouteKeyboardMessage(t->window, t->ctx, WM_SYSKEYDOWN, WPARAM(down.vk),
                             LPARAM(down.keyData));
        int ch = WindowsCharacter(down, KEYMOD_ALT, (unsigned char)typed);
        RouteKeyboardMessage(t->window, t->ctx, WM_SYSCHAR, WPARAM(ch), LPARAM(down.keyData));
        PumpFor(150);
    }
    void Type(const std::string& text) {
        t->Type(text);
        PumpFor(150);
    }
    std::string File(const std::string& name) {
        std::ifstream in(server.Directory() + "/" + name);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    std::string Path(const std::string& name) { return server.Directory() + "/" + name; }

    TestPeer server;
    std::unique_ptr<TestSession> t;
};

// Type a line with a stray letter, Home, Right twice, Delete, End, more
// text, Return: bash runs the edited line.
TEST_F(LinuxKeysTest, ReadlineEditsTheLineWithHomeEndAndDelete) {
    Type("TERM=xterm PS1='rl> ' exec bash --norc --noprofile -i\r");
    ASSERT_TRUE(t->WaitForScreen("rl> ", kWaitMs)) << t->Screen();
    Type("ecXho kel");
    Press(Qt::Key_Home);
    Press(Qt::Key_Right);
    Press(Qt::Key_Right);
    Press(Qt::Key_Delete);
    Press(Qt::Key_End);
    Type("vane-ok\r");
    EXPECT_TRUE(t->WaitForScreen("|kelvane-ok ", kWaitMs)) << t->Screen();
    // Ctrl+Left goes back a word, as xterm's CSI 1;5D does in readline.
    Type("echo wordB");
    Press(Qt::Key_Left, KEYMOD_CONTROL);
    Type("A\r");
    EXPECT_TRUE(t->WaitForScreen("|AwordB ", kWaitMs)) << t->Screen();
    // With Alt sends ESC, Alt+b is readline's M-b: back one word.
    t->s->altSendsEscape = 1;
    Type("echo xy zw");
    PressAlt(Qt::Key_B, 'b');
    Type("Q\r");
    EXPECT_TRUE(t->WaitForScreen("|xy Qzw ", kWaitMs)) << t->Screen();
}

// In insert mode: End, Home and Delete edit the line, then :w writes it.
TEST_F(LinuxKeysTest, VimInsertModeTakesEndHomeAndDelete) {
    std::string file = Path("vim.txt");
    Type("TERM=xterm vim -u NONE -N -i NONE -n " + file + "\r");
    ASSERT_TRUE(t->WaitForScreen("vim.txt", kWaitMs)) << t->Screen();
    PumpFor(1000);
    Type("iXworld");
    Press(Qt::Key_Home);
    Press(Qt::Key_Delete);
    Type("hello ");
    Press(Qt::Key_End);
    Type("!");
    Type("\x1b");
    PumpFor(1500); // vim tells a lone Escape from a key's sequence by time
    Type(":wq\r");
    EXPECT_TRUE(t->WaitFor([&] { return File("vim.txt") == "hello world!\n"; }, kWaitMs))
        << File("vim.txt") << "\n"
        << t->Screen();
}

// End shows the file's last line, Home its first, PgDn the next page.
TEST_F(LinuxKeysTest, LessMovesWithEndHomeAndPageDown) {
    {
        std::ofstream out(Path("lines.txt"));
        for (int i = 1; i <= 200; ++i)
            out << "line-" << i << "\n";
    }
    Type("TERM=xterm less " + Path("lines.txt") + "\r");
    ASSERT_TRUE(t->WaitForScreen("|line-1 ", kWaitMs)) << t->Screen();
    Press(Qt::Key_End);
    EXPECT_TRUE(t->WaitForScreen("|line-200 ", kWaitMs)) << t->Screen();
    Press(Qt::Key_Home);
    EXPECT_TRUE(t->WaitFor(
        [&] {
            std::string s = t->Screen();
            return s.find("|line-1 ") != std::string::npos &&
                   s.find("line-200") == std::string::npos;
        },
        kWaitMs))
        << t->Screen();
    Press(Qt::Key_PageDown);
    EXPECT_TRUE(t->WaitForScreen("|line-30 ", kWaitMs)) << t->Screen();
    Type("q");
}

// Curses programs know F10 only by the xterm entry's kf10: it ends them.
TEST_F(LinuxKeysTest, HtopAndMcQuitOnF10) {
    struct Case {
        const char* command;
        const char* shown;
    } cases[] = {
        {"TERM=xterm htop", "F10Quit"},
        {"TERM=xterm HOME=$PWD mc -u -X --nosubshell", "Quit"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        Type(std::string(c.command) + "\r");
        ASSERT_TRUE(t->WaitForScreen(c.shown, kWaitMs)) << t->Screen();
        PumpFor(1000);
        Press(Qt::Key_F10);
        Type("clear; echo \"back-$((6*7))\"\r");
        EXPECT_TRUE(t->WaitForScreen("|back-42 ", kWaitMs)) << t->Screen();
    }
}

} // namespace

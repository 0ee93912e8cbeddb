// htop and mc as an xterm user runs them, behind the real telnetd with
// TERM=xterm: with the xterm sequences on, the cells are what the programs
// meant to draw; off, the screen stays as the emulator drew it before.
#include "app/net/net.h"
#include "app/session/session_control.h"
#include "platform/window.h"
#include "tests/support/peers.h"
#include "tests/unit/app/session_fixture.h"
#include "video/context.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <unistd.h>

namespace {

constexpr int kWaitMs = 20000; // generous: the machine is shared
constexpr int kRows = 24;
constexpr int kCols = 80;

std::string RowText(const TestSession& t, int row) {
    std::string s;
    for (int c = 0; c < kCols; ++c) {
        unsigned char ch = t.ctx->chars[CellIndex(row, c)];
        s += ch == 0 ? ' ' : char(ch);
    }
    return s;
}

int Background(const TestSession& t, int row, int col) {
    return int((t.ctx->attrs[CellIndex(row, col)] & ATTR_BG_MASK) >> 4);
}

// The column where row's background first differs from column 0's; kCols
// when the whole row has one background.
int BackgroundEnd(const TestSession& t, int row) {
    for (int c = 1; c < kCols; ++c)
        if (Background(t, row, c) != Background(t, row, 0)) return c;
    return kCols;
}

// Each row's background colours, for a failure message.
std::string Backgrounds(const TestSession& t) {
    std::string s;
    for (int r = 0; r < kRows; ++r) {
        s += "bg |";
        for (int c = 0; c < kCols; ++c)
            s += "0123456789abcdef"[Background(t, r, c)];
        s += "|\n";
    }
    return s;
}

int FindRow(const TestSession& t, const std::regex& pattern) {
    for (int r = 0; r < kRows; ++r)
        if (std::regex_search(RowText(t, r), pattern)) return r;
    return -1;
}

class XtermProgramsTest : public testing::TestWithParam<bool> {
  protected:
    void SetUp() override {
        if (!server.StartTelnet()) GTEST_SKIP() << server.Problem();
        home = "/tmp/kelvane-xterm-home-" + std::to_string(getpid());
        std::filesystem::create_directories(home);
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(home, ignored);
    }
    // A VT220 session, as the shipped Linux hosts have it, at the shell.
    void Connect(TestSession& t) {
        t.ctx->emulator->xtermSequences = GetParam() ? 1 : 0;
        t.TelnetHost("loopback", "127.0.0.1", server.Port());
        ASSERT_EQ(ConnectCurrentHost(t.window, t.ctx), 1);
        ASSERT_TRUE(t.WaitForScreen("# ", kWaitMs)) << t.Screen();
    }
    void Run(TestSession& t, const std::string& program) {
        t.Type("HOME=" + home + " TERM=xterm " + program + "\r");
    }
    TestPeer server;
    std::string home;
};

// htop places its meters with CHA and VPA and draws its bars and gaps with
// REP; the column header is a coloured bar across the screen.
TEST_P(XtermProgramsTest, HtopDrawsItsHeaderAndKeysInPlace) {
    if (FindProgram("htop").empty()) GTEST_SKIP() << "no htop";
    TestSession t(13);
    Connect(t);
    if (HasFatalFailure()) return;
    Run(t, "htop");
    ASSERT_TRUE(t.WaitForScreen("Quit", kWaitMs)) << t.Screen();
    const std::regex header(
        R"(^ +PID USER +PRI +NI +VIRT +RES +SHR S +CPU%.?MEM% +TIME\+ +Command)");
    const std::regex keys(R"(^F1Help +F2Setup +F3Search ?F4Filter ?F5Tree +F6SortBy ?F7Nice)");
    const std::regex load(R"(Load average: [0-9.]+ [0-9.]+ [0-9.]+)");
    auto drawn = [&] {
        int row = FindRow(t, header);
        // The bar reaches the last column (the sort column has a colour of
        // its own).
        return row > 0 && Background(t, row, 0) != 14 &&
               Background(t, row, kCols - 1) == Background(t, row, 0) && FindRow(t, load) >= 0 &&
               std::regex_search(RowText(t, kRows - 1), keys);
    };
    if (GetParam()) {
        EXPECT_TRUE(t.WaitFor(drawn, kWaitMs)) << t.Screen() << Backgrounds(t);
        int row = FindRow(t, header);
        ASSERT_GT(row, 0) << t.Screen();
        // Meters are bracketed at both ends of their space.
        EXPECT_GE(FindRow(t, std::regex(R"(Mem\[.*\])")), 0) << t.Screen();
    } else {
        // The screen of before: the gaps htop leaves to REP and CHA close up.
        EXPECT_FALSE(t.WaitFor(drawn, 3000)) << t.Screen();
    }
    t.Type("q");
}

// mc colours its menu bar with SGR and fills the rest of the row with an
// erase: in the bar's colour only with back-colour erase.
TEST_P(XtermProgramsTest, McMenuBarSpansTheRow) {
    if (FindProgram("mc").empty()) GTEST_SKIP() << "no mc";
    TestSession t(13);
    Connect(t);
    if (HasFatalFailure()) return;
    Run(t, "mc -u");
    const std::regex menu(R"(^ +Left +File +Command +Options +Right)");
    ASSERT_TRUE(t.WaitFor([&] { return FindRow(t, menu) == 0; }, kWaitMs)) << t.Screen();
    PumpFor(500); // the rest of the first screen
    int bar = Background(t, 0, 1);
    EXPECT_NE(bar, 14) << "the menu bar has a colour of its own";
    if (GetParam()) {
        EXPECT_EQ(BackgroundEnd(t, 0), kCols) << "bar colour ends at " << BackgroundEnd(t, 0);
    } else {
        EXPECT_LT(BackgroundEnd(t, 0), kCols);
        EXPECT_EQ(Background(t, 0, kCols - 1), 14);
    }
    t.Type("\x1b[21~"); // F10
}

INSTANTIATE_TEST_SUITE_P(Option, XtermProgramsTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& i) {
                             return i.param ? std::string("On") : std::string("Off");
                         });

} // namespace

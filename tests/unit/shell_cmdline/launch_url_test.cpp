/*
 * Checks how a web address is picked out of a line of terminal text and handed to the browser, and
 * how a script door takes a network address from the clicked line. The tests go from the plain
 * text functions to mouse commands on a fed screen, where the click travels in broadcastParam and
 * must be set before the command is sent. The browser is a shell script that records its arguments
 * in a file, and the tests wait for that file because the script runs as a process of its own.
 */
#include "app/script/script.h"
#include "app/shell/mouse_menu.h"
#include "app/tools/launch_url.h"
#include "platform/window.h"
#include "tests/unit/shell_cmdline/screen_fixture.h"
#include "tests/unit/shell_cmdline/shell_fixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <sys/stat.h>
#include <thread>

namespace {

struct UrlCase {
    const char* line;
    int column;
    const char* word;
    const char* url;
};

class UrlInLine : public testing::TestWithParam<UrlCase> {};

// The address is searched in the word that was found, not in the expected one, so the two
// functions are checked as the chain they form.
TEST_P(UrlInLine, FindsTheWordAndItsUrl) {
    const UrlCase& c = GetParam();
    std::string word = WordAt(c.line, c.column);
    EXPECT_EQ(word, c.word);
    EXPECT_EQ(UrlInWord(word), c.url);
}

// Column 3 is the first letter of the address and column 10 lies within it; both give the same
// word. The word runs from blank to blank and keeps "<", ">" and ";rm", which the address then
// drops. A blank, the column just past the end and column -1 give an empty word.
INSTANTIATE_TEST_SUITE_P(
    Lines, UrlInLine,
    testing::Values(UrlCase{"go http://host.example/path?q=1 now", 10,
                            "http://host.example/path?q=1", "http://host.example/path?q=1"},
                    UrlCase{"go http://host.example/path?q=1 now", 3,
                            "http://host.example/path?q=1", "http://host.example/path?q=1"},
                    UrlCase{"<https://a.example/x_y~z>", 5, "<https://a.example/x_y~z>",
                            "https://a.example/x_y~z"},
                    UrlCase{"see:ftp://f.example/a;rm", 8, "see:ftp://f.example/a;rm",
                            "ftp://f.example/a"},
                    UrlCase{"x1http://h.example", 0, "x1http://h.example", "http://h.example"},
                    UrlCase{"no url here", 4, "url", ""}, UrlCase{"two  blanks", 4, "", ""},
                    UrlCase{"end", 3, "", ""}, UrlCase{"end", -1, "", ""}));

// A browser that writes its argument count and arguments beside itself.
class LaunchUrlTest : public testing::Test {
  protected:
    void SetUp() override {
        // The argument count is written first, so an address split at a blank would show as a 2 in
        // the record. The rename keeps a half-written file from being read.
        browser = dir.Write("browser.sh",
                            "#!/bin/sh\nout=\"$(dirname \"$0\")/args.txt\"\n"
                            "printf '%s\\n' \"$#\" > \"$out.tmp\"\n"
                            "for a in \"$@\"; do printf '[%s]\\n' \"$a\" >> \"$out.tmp\"; done\n"
                            "mv \"$out.tmp\" \"$out\"\n");
        chmod(browser.c_str(), 0755);
        std::snprintf(f.s->browserProgram, sizeof f.s->browserProgram, "%s", browser.c_str());
    }
    // The browser's record once it has run, "" after a generous wait.
    std::string Recorded() {
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!dir.Exists("args.txt") && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return dir.Exists("args.txt") ? dir.Read("args.txt") : "";
    }
    // Row and column count from zero, while the escape sequences in the fed text count from one.
    // No toolbar height is added here.
    void Click(int row, int col) {
        f.s->broadcastParam = int(MAKELPARAM(unsigned(col * f.ctx->charWidth + 1),
                                             unsigned(row * f.ctx->charHeight + 1)));
    }
    TempDir dir;
    ScreenFixture f;
    std::string browser;
};

TEST_F(LaunchUrlTest, LaunchThisUrlStartsTheBrowserWithTheUrlAsOneArgument) {
    f.Feed("\x1b[5;1Hsee <http://host.example/a b?x=1&y=$(id)> ok");
    // The word under the click runs to the blank: "<http://host.example/a".
    Click(4, 10);
    MouseMenuCommand(f.term->notifyWindow, f.ctx, 17000);
    EXPECT_EQ(Recorded(), "1\n[http://host.example/a]\n");
    EXPECT_TRUE(f.boxes.empty());
}

TEST_F(LaunchUrlTest, QueryCharactersStayInOneArgument) {
    // Column 3 lies in the address, which ends at the blank before "b;c".
    ASSERT_TRUE(LaunchUrlAt(f.ctx, "x http://h.example/p?q=a b;c", 3));
    EXPECT_EQ(Recorded(), "1\n[http://h.example/p?q=a]\n");
    // LaunchUrl passes what it is given untouched, blanks included.
    std::remove(dir.File("args.txt").c_str());
    ASSERT_TRUE(LaunchUrl(f.ctx, "http://h.example/two words;$(id)"));
    EXPECT_EQ(Recorded(), "1\n[http://h.example/two words;$(id)]\n");
}

TEST_F(LaunchUrlTest, AWordWithoutSchemeShows3132AndStartsNothing) {
    f.Feed("\x1b[2;1Hplain words only");
    Click(1, 2);
    MouseMenuCommand(f.term->notifyWindow, f.ctx, 17000);
    ASSERT_EQ(f.boxes.size(), 1u);
    EXPECT_EQ(f.boxes[0].text, "URL was not found");
    EXPECT_EQ(f.boxes[0].flags & MB_ICONMASK, unsigned(MB_ICONWARNING));
    // Gives a browser started by mistake time to leave its record before the absence of the file
    // is checked.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(dir.Exists("args.txt"));
}

TEST_F(LaunchUrlTest, AClickOnABlankAsksForTheUrl) {
    f.answers = {"please open telnet://bbs.example:2323/ now"};
    // Column 4 is the first of the two blanks, so there is no word to use. The prompt offers the
    // whole line, and the answer is searched for an address in turn, which drops "please open" and
    // "now".
    ASSERT_TRUE(LaunchUrlAt(f.ctx, "left  right", 4));
    ASSERT_EQ(f.requests.size(), 1u);
    EXPECT_EQ(f.requests[0].title, "Enter URL");
    EXPECT_EQ(f.requests[0].initial, "left  right");
    EXPECT_EQ(Recorded(), "1\n[telnet://bbs.example:2323/]\n");
}

TEST_F(LaunchUrlTest, NoBrowserShows3018) {
    f.s->browserProgram[0] = '\0';
    EXPECT_FALSE(LaunchUrl(f.ctx, "http://x.example"));
    ASSERT_EQ(f.boxes.size(), 1u);
    EXPECT_EQ(f.boxes[0].text.rfind("This user program has not been defined!", 0), 0u);
}

TEST_F(LaunchUrlTest, ABrowserThatCannotStartShowsCannotLaunch) {
    std::string missing = dir.File("no-such-browser");
    std::snprintf(f.s->browserProgram, sizeof f.s->browserProgram, "%s", missing.c_str());
    EXPECT_FALSE(LaunchUrl(f.ctx, "http://x.example"));
    ASSERT_EQ(f.boxes.size(), 1u);
    EXPECT_EQ(f.boxes[0].text, "Cannot launch " + missing);
}

struct DoorCase {
    int connectionType;
    int column;
    // The address expected in the script state after the command.
    const char* address; // "" when the door does not run
};

class BbsDoor : public testing::TestWithParam<DoorCase> {};

TEST_P(BbsDoor, TakesTheFirstAddressFromTheClickOnModemLinesOnly) {
    TempDir dir;
    ScreenFixture f;
    dir.Write("door.scr", "");
    std::snprintf(f.s->programDir, sizeof f.s->programDir, "%s/", dir.path.c_str());
    // The "~" leads to the program directory set above, where the empty script lies.
    std::snprintf(f.s->bbsScript, sizeof f.s->bbsScript, "~door.scr");
    f.ctx->connectionType = GetParam().connectionType;
    f.Feed("\x1b[7;1Hdoor at 10.1.2.3 port 23");
    f.s->broadcastParam = int(MAKELPARAM(unsigned(GetParam().column * f.ctx->charWidth + 1),
                                         unsigned(6 * f.ctx->charHeight + 1)));
    // Emptied beforehand, so an empty string afterwards means that the door did not touch it.
    ScriptStateOf(f.ctx)->ipAddress[0] = '\0';
    MouseMenuCommand(f.term->notifyWindow, f.ctx, 17003);
    EXPECT_STREQ(ScriptStateOf(f.ctx)->ipAddress, GetParam().address);
    EXPECT_TRUE(f.boxes.empty()); // the script file was found
    FreeScriptState(f.s);
}

INSTANTIATE_TEST_SUITE_P(Clicks, BbsDoor,
                         testing::Values(DoorCase{1, 0, "10.1.2.3"}, DoorCase{1, 10, "0.0.0.0"},
                                         DoorCase{2, 0, ""}));

} // namespace

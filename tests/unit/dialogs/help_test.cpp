// The help window over the topics shipped in the program directory, the
// commands and keys that open it, and the About box.
#include "tests/unit/dialogs/dialog_fixture.h"

#include "app/session/commands.h"
#include "app/shell/help_window.h"
#include "app/shell/menu.h"
#include "platform/keys.h"

#include <QLabel>

#include <filesystem>

namespace {

// Works on a copy of the shipped help under dir_, so tests may delete topics without touching the
// originals. SetUp already creates the window, unlike the fixture for the first start.
class HelpTest : public DialogTest {
  protected:
    void SetUp() override {
        DialogTest::SetUp();
        std::string program = dir_ + "/program/";
        std::filesystem::create_directories(program);
        std::filesystem::copy(KELVANE_SHIPPED_DIR "/help", program + "help");
        WriteSettings("HOST=Near\n[Near]\nPhone=127.0.0.1\nnetwork=2\n");
        ASSERT_TRUE(Create());
        // Set after Create, so it replaces whatever directory the window started with. The
        // trailing slash matters, as the tests append "help/" directly.
        std::snprintf(s->programDir, sizeof s->programDir, "%s", program.c_str());
    }
    void TearDown() override {
        // The help functions take no window handle, so a help window left open here could still be
        // seen by the next test.
        CloseHelpWindow();
        DialogTest::TearDown();
    }
};

// Letters become lower case, each run of other characters becomes one hyphen, and none stay at the
// ends: "  Odd -- Keyword!! 2 " gives "odd-keyword-2". The path "../../etc/passwd" turns into the
// plain name "etc-passwd.html", and a keyword with nothing left, such as "/", gives the contents
// page.
TEST(HelpTopics, KeywordsNameTheirFiles) {
    struct Case {
        const char* keyword;
        const char* file;
    } cases[] = {
        {"Directory Maintenance", "directory-maintenance.html"},
        {"Desktop", "desktop.html"},
        {"", "index.html"},
        {"  Odd -- Keyword!! 2 ", "odd-keyword-2.html"},
        {"../../etc/passwd", "etc-passwd.html"},
        {"/", "index.html"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HelpTopicFile(c.keyword), c.file) << c.keyword;
}

TEST_F(HelpTest, ContentsKeywordsAndF1OpenTheirTopics) {
    ASSERT_TRUE(CommandAvailable(CMD_HELP_CONTENTS));
    SendMessage(hwnd, WM_COMMAND, CMD_HELP_CONTENTS, 0);
    EXPECT_TRUE(HelpWindowVisible());
    EXPECT_EQ(HelpWindowPage(), "index.html");

    SendMessage(hwnd, WM_COMMAND, CMD_HELP_KEYWORD, LPARAM(kHelpDesktop));
    EXPECT_EQ(HelpWindowPage(), "desktop.html");
    // A number from another program is not a keyword and is never read.
    SendMessage(hwnd, WM_COMMAND, CMD_HELP_KEYWORD, LPARAM(0x1234));
    // The page was desktop.html just before, so this shows that the contents were opened and the
    // old page was not simply left standing.
    EXPECT_EQ(HelpWindowPage(), "index.html");

    // The phone directory's Help button.
    OnDialog([&](QDialog* d) {
        Click(d, "525");
        Click(d, "2");
    });
    SendMessage(hwnd, WM_COMMAND, CMD_PHONE_DIRECTORY, 0);
    EXPECT_EQ(HelpWindowPage(), "directory-maintenance.html");

    // F1 with no session open.
    CloseHelpWindow();
    ASSERT_EQ(ctx->connected, 0);
    // The last argument follows the Windows key message layout: repeat count 1 in the low word and
    // scan code 0x3B, which is F1, above it.
    SendMessage(hwnd, WM_KEYDOWN, VK_F1, 0x003B0001);
    // The window need not be open when SendMessage returns, so messages are pumped until it shows.
    // It was closed above, so only the key can have opened it.
    EXPECT_TRUE(PumpUntil([] { return HelpWindowVisible(); }));
    EXPECT_EQ(HelpWindowPage(), "index.html");
}

// Walks the files and looks for each in the contents page, so a topic added without a link fails
// here under its own name.
TEST_F(HelpTest, EveryShippedTopicIsLinkedFromTheContents) {
    std::string index = ReadFile(std::string(s->programDir) + "help/index.html");
    for (const auto& topic :
         std::filesystem::directory_iterator(std::string(s->programDir) + "help")) {
        std::string name = topic.path().filename().string();
        if (name == "index.html") continue;
        EXPECT_NE(index.find("href=\"" + name + "\""), std::string::npos) << name;
    }
    EXPECT_EQ(HelpTopicFile(kHelpDirectoryMaintenance), "directory-maintenance.html");
    EXPECT_TRUE(std::filesystem::exists(std::string(s->programDir) + "help/" +
                                        HelpTopicFile(kHelpDesktop)));
}

TEST_F(HelpTest, MissingTopicsFallBackToTheContentsOrNothing) {
    std::filesystem::remove(std::string(s->programDir) + "help/desktop.html");
    SendMessage(hwnd, WM_COMMAND, CMD_HELP_KEYWORD, LPARAM(kHelpDesktop));
    EXPECT_EQ(HelpWindowPage(), "index.html");
    // Closed before the whole directory goes, so that the final check proves no window was opened
    // and not merely that an old one was hidden.
    CloseHelpWindow();
    std::filesystem::remove_all(std::string(s->programDir) + "help");
    SendMessage(hwnd, WM_COMMAND, CMD_HELP_CONTENTS, 0);
    EXPECT_FALSE(HelpWindowVisible());
}

TEST_F(HelpTest, AboutBoxShowsTheVersion) {
    QString text, title;
    OnDialog([&](QDialog* d) {
        title = d->windowTitle();
        // If the label is missing, text stays empty and the check below fails, with no null
        // pointer followed.
        if (auto* l = d->findChild<QLabel*>("version")) text = l->text();
        Click(d, "1");
    });
    SendMessage(hwnd, WM_COMMAND, CMD_ABOUT, 0);
    EXPECT_EQ(title, "About Kelvane");
    EXPECT_TRUE(text.contains("Kelvane " KELVANE_VERSION)) << text.toStdString();
    // Submenus count from 0, so this is the seventh one; About has to be its last item.
    HMENU help = GetSubMenu(static_cast<HMENU>(s->hMenu), 6);
    EXPECT_EQ(GetMenuItemID(help, GetMenuItemCount(help) - 1), CMD_ABOUT);
}

} // namespace

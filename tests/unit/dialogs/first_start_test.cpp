// The first start: the default settings file shipped beside the program is
// copied into the empty Windows directory, and the phone directory, a new
// host and a new key set work on it at once.
#include "tests/unit/dialogs/dialog_fixture.h"

#include "app/keyboard/keysets.h"
#include "app/session/commands.h"
#include "app/settings/host_profile.h"
#include "app/settings/settings_file.h"
#include "platform/bounded.h"
#include "platform/paths.h"

#include <filesystem>

namespace {

// Builds a program directory under dir_ that holds the shipped kelvane.ini and seeds the settings
// from it. No window exists yet after SetUp, so each test calls Create itself once the settings
// are in place.
class FirstStartTest : public DialogTest {
  protected:
    void SetUp() override {
        DialogTest::SetUp();
        programDir = dir_ + "/program/";
        std::filesystem::create_directories(programDir);
        std::filesystem::copy_file(KELVANE_SHIPPED_DIR "/kelvane.ini", programDir + "kelvane.ini");
        // The directory is passed with its trailing slash, and 1 is the result expected when the
        // file has been copied.
        ASSERT_EQ(SeedSettingsFile(programDir.c_str(), dir_.c_str()), 1);
    }
    std::string programDir;
};

const char kOpenError[] = "An error occurred processing the following file!";

// Looks for the message anywhere in the box text, so a file name or other detail around it does
// not matter.
bool sawOpenError(const std::vector<MessageBoxRecord>& boxes) {
    for (const auto& b : boxes)
        if (b.text.find(kOpenError) != std::string::npos) return true;
    return false;
}

TEST_F(FirstStartTest, PhoneDirectoryOpensOnTheExampleHosts) {
    ASSERT_TRUE(Create());
    EXPECT_STREQ(s->hostName, "Telnet Default");
    std::vector<std::string> listed;
    // The driver runs inside the SendMessage below, so listed is filled by the time the checks
    // read it, and capturing locals by reference holds.
    OnDialog([&](QDialog* d) {
        listed = Items(List(d, "501"));
        Click(d, "2");
    });
    SendMessage(hwnd, WM_COMMAND, CMD_PHONE_DIRECTORY, 0);
    EXPECT_FALSE(sawOpenError(boxes));
    EXPECT_TRUE(boxes.empty());
    // Only these three names are required; further hosts in the shipped file do not fail the test.
    for (const char* host : {"Telnet Default", "Modem Test", "Local telnet server"})
        EXPECT_NE(std::find(listed.begin(), listed.end(), host), listed.end()) << host;
}

TEST_F(FirstStartTest, AnAddedHostIsListedNextTime) {
    ASSERT_TRUE(Create());
    OnDialog([&](QDialog* d) {
        SetText(d, "502", "My host");
        SetText(d, "503", "10.1.2.3");
        // 511 adds the host typed into 502 (name) and 503 (address).
        Click(d, "511");
        Click(d, "2");
    });
    SendMessage(hwnd, WM_COMMAND, CMD_PHONE_DIRECTORY, 0);
    // Destroying the first window means the second listing has to come from the settings file and
    // not from anything the old window remembered.
    Recreate();
    ASSERT_TRUE(Create());
    std::vector<std::string> listed;
    OnDialog([&](QDialog* d) {
        listed = Items(List(d, "501"));
        Click(d, "2");
    });
    SendMessage(hwnd, WM_COMMAND, CMD_PHONE_DIRECTORY, 0);
    EXPECT_NE(std::find(listed.begin(), listed.end(), "My host"), listed.end());
    EXPECT_NE(Section("My host").find("Phone=10.1.2.3\n"), std::string::npos);
    EXPECT_FALSE(sawOpenError(boxes));
}

TEST_F(FirstStartTest, SavingANewKeySetWorks) {
    ASSERT_TRUE(Create());
    EXPECT_EQ(SaveKeySet(ctx, "MINE"), 1);
    EXPECT_FALSE(SawBox("Keys update failed!"));
    std::string text = ReadFile(SettingsPath());
    // The key set must land ahead of the phone directory marker, because sections after the marker
    // are listed as hosts. If the key set is missing, find returns npos, the largest value, and
    // the comparison fails as well.
    EXPECT_LT(text.find("[KEYS-MINE]\n"), text.find("[End of Main]"));
    EXPECT_LT(text.find("[End of Main]"), text.find("[Phone Directory]"));
}

// The shipped Linux hosts turn the newer options on; the public hosts
// keep today's terminal whichever host was loaded before them (a TERMID
// left out would carry the previous host's over).
TEST_F(FirstStartTest, ShippedLinuxHostsHaveTheOptionsOn) {
    ASSERT_TRUE(Create());
    // One flag, on, stands for all four emulator options and also picks the expected colours.
    struct Case {
        const char* host;
        int on;
        const char* termId;
    } cases[] = {{"Telnet Default", 1, "xterm"},
                 {"Telehack", 0, "vt100"},
                 {"Local telnet server", 1, "xterm"},
                 {"NetHack", 0, "vt100"}};
    // Hosts with the options on and off alternate, so each load has to undo what the one before it
    // set.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.host);
        // LoadHost is given no name; the host to load is taken from s->hostName, which therefore
        // has to be set first.
        CopyBounded(s->hostName, sizeof s->hostName, c.host);
        ASSERT_EQ(LoadHost(ctx, 1), 1);
        EXPECT_EQ(ctx->emulator->altScreenAllowed, c.on);
        EXPECT_EQ(ctx->emulator->reverseSwapsColors, c.on);
        EXPECT_EQ(ctx->emulator->utf8Mode, c.on);
        EXPECT_EQ(ctx->emulator->xtermSequences, c.on);
        EXPECT_STREQ(ctx->emulator->termId, c.termId);
        // Hosts with the options on use light grey on black, the others white on blue.
        EXPECT_EQ(ctx->palette[PALETTE_BACKGROUND], c.on ? RGB(0, 0, 0) : RGB(0, 0, 255));
        EXPECT_EQ(ctx->palette[PALETTE_NORMAL], c.on ? RGB(170, 170, 170) : RGB(255, 255, 255));
    }
}

} // namespace

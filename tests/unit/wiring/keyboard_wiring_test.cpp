// The keyboard's commands, key sets and country mapping as the main window
// reaches them: menu commands, host loading and the connect sequence.
#include "tests/unit/app/mainwnd_fixture.h"

#include "app/keyboard/keydialogs.h"
#include "app/keyboard/keytable.h"
#include "app/session/choosers.h"
#include "app/session/commands.h"
#include "app/settings/settings_file.h"
#include "app/shell/menu.h"
#include "platform/window.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include <fstream>

namespace {

class KeyboardWiringTest : public MainWindowTest {
  protected:
    // A host "Near" with a country mapfile: '#' shown as the pound sign and
    // the 'q' key (scan code 16) typing 'z'.
    std::string WithMapfile() {
        // A row number counts in sixteens: VM-02 begins at code 0x20, so its fourth value, 9c,
        // belongs to 0x23, the '#'. KM-01 begins at scan code 16, so its first value, 7a, gives
        // the 'q' key a 'z'.
        std::string map = dir_ + "/country.map";
        std::ofstream(map) << "[MAPPING]\nVM-02=20,21,22,9c,24,25,26,27,28,29,2a,2b,2c,2d,2e,2f\n"
                              "KM-01=7a\n";
        // A settings line to append inside the host's section, so it must follow [Near] and not
        // stand before it.
        return "MAPPING=" + map + "\n";
    }
    // Runs command and closes the modal dialog it opens; returns its title
    // (empty when none opened).
    std::string DialogOf(int command) {
        std::string title;
        // Queued before the command is sent, because a modal dialog runs its own event loop inside
        // SendMessage. The timer fires in that loop, reads the title and closes the dialog, and
        // that lets SendMessage return.
        QTimer::singleShot(0, [&] {
            if (QWidget* w = QApplication::activeModalWidget()) {
                title = w->windowTitle().toStdString();
                w->close();
            }
        });
        SendMessage(hwnd, WM_COMMAND, WPARAM(command), 0);
        return title;
    }
    bool Grayed(int command) {
        return GetMenuState(static_cast<HMENU>(s->hMenu), unsigned(command), MF_BYCOMMAND) &
               MF_GRAYED;
    }
};

TEST_F(KeyboardWiringTest, KeyboardAndMappingCommandsOpenTheirDialogs) {
    // The mapfile is needed here: without one the mapping commands warn instead of opening their
    // dialogs.
    WriteSettings("HOST=Near\n[Near]\nPhone=127.0.0.1\nnetwork=2\n" + WithMapfile());
    ASSERT_TRUE(Create());
    struct Case {
        int command;
        const char* title;
    } cases[] = {
        {CMD_KEYBOARD_KEYS, "IBM 101 Enhanced PC Keyboard"},
        {CMD_VIDEO_MAPPING, "Video Character Mapping"},
        {CMD_KEYBOARD_MAPPING, "Keyboard Character Mapping"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        EXPECT_FALSE(Grayed(c.command));
        EXPECT_EQ(DialogOf(c.command), c.title);
    }
    EXPECT_FALSE(Grayed(CMD_ALLOW_MAPPING));
    EXPECT_TRUE(boxes.empty());
}

TEST_F(KeyboardWiringTest, MappingDialogsWithoutAMapfileOnlyWarn) {
    WriteSettings("HOST=Near\n[Near]\nPhone=127.0.0.1\nnetwork=2\n");
    ASSERT_TRUE(Create());
    EXPECT_EQ(DialogOf(CMD_VIDEO_MAPPING), "");
    EXPECT_EQ(DialogOf(CMD_ALLOW_MAPPING), "");
    EXPECT_EQ(ctx->emulator->mapAllowed, 0);
    // One warning for each of the two commands sent, and mapping stays off.
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, "A country mapfile has not been defined!\nPlease define one for this "
                             "host in the Phone Directory.");
}

TEST_F(KeyboardWiringTest, HostKeySetIsLoadedWhenTheHostIsApplied) {
    WriteSettings("HOST=Near\n[Near]\nPhone=127.0.0.1\nnetwork=2\nKEYNAME=vtx\n"
                  "[KEYS-VTX]\n27[Esc]=^[[27~\n");
    ASSERT_TRUE(Create());
    // The name is written in lower case in KEYNAME and kept in upper case, which is also how the
    // section is spelled.
    EXPECT_STREQ(s->keySetName, "VTX");
    // The text is kept in its caret notation: "^[" is still two characters here, not an escape
    // byte.
    EXPECT_STREQ(FindKeyEntry(27)->text, "^[[27~");
}

TEST_F(KeyboardWiringTest, HostMapfileIsLoadedAndAllowMappingToggles) {
    Peer peer;
    ConnectTo(peer, WithMapfile());
    EmulatorState* es = ctx->emulator;
    EXPECT_EQ(es->mapLoaded, 1); // the connect marks the host's mapfile loaded
    EXPECT_EQ(es->videoMap['#'], 0x9c);
    EXPECT_EQ(es->keyMap[16], 'z');
    EXPECT_EQ(es->mapAllowed, 1);
    HMENU menu = static_cast<HMENU>(s->hMenu);
    // The connect left mapping allowed, so the first command switches it off and the second on
    // again. The menu's check mark has to follow the flag both times.
    SendMessage(hwnd, WM_COMMAND, CMD_ALLOW_MAPPING, 0);
    EXPECT_EQ(es->mapAllowed, 0);
    EXPECT_FALSE(GetMenuState(menu, CMD_ALLOW_MAPPING, MF_BYCOMMAND) & MF_CHECKED);
    SendMessage(hwnd, WM_COMMAND, CMD_ALLOW_MAPPING, 0);
    EXPECT_EQ(es->mapAllowed, 1);
    EXPECT_TRUE(GetMenuState(menu, CMD_ALLOW_MAPPING, MF_BYCOMMAND) & MF_CHECKED);
}

TEST_F(KeyboardWiringTest, ReconnectingDropsKeysTheHostDefined) {
    Peer peer;
    ConnectTo(peer);
    // DECUDK: F6 (key 17) sends "AB".
    peer.Send("\x1bP1;1|17/4142\x1b\\");
    // A reference, so that the checks after the reconnect read the emulator's current state and
    // not a copy from before it.
    const HostKeyMode& shifted = ctx->emulator->hostKeys[1];
    // The hex pairs 41 and 42 are two characters, yet the recorded length is 3. Waiting for it
    // shows that the sequence has been parsed to its end.
    ASSERT_TRUE(PumpUntil([&] { return shifted.lengths[5] == 3; }));
    // 117 is the Windows virtual-key code of F6.
    EXPECT_NE(FindKeyEntry(117)->hostKeyModes, 0u);
    SendMessage(hwnd, WM_COMMAND, CMD_DISCONNECT, 0);
    SendMessage(hwnd, WM_COMMAND, CMD_CONNECT_HOST, 0);
    // Nothing is pumped after the connect command, so the definitions must be gone by the time it
    // returns.
    EXPECT_EQ(shifted.lengths[5], 0);
    EXPECT_EQ(FindKeyEntry(117)->hostKeyModes, 0u);
}

TEST_F(KeyboardWiringTest, HostWithoutMapfileConnectsWithMappingNotLoaded) {
    Peer peer;
    // No extra settings are passed, so the host's section has no MAPPING line.
    ConnectTo(peer);
    EXPECT_EQ(ctx->emulator->mapLoaded, 0);
}

// The keyboard's own dialogs ask through the shell's prompt and chooser.
class KeyboardChooserTest : public KeyboardWiringTest {
  protected:
    void SetUp() override {
        KeyboardWiringTest::SetUp();
        // The hook answers without showing a chooser: it records the title, hands back reply and
        // reports that the user accepted.
        SetChooserHook([this](ChooserRequest* r, std::string* answer) {
            asked.push_back(r->title);
            *answer = reply;
            return true;
        });
    }
    void TearDown() override {
        // The hook captures this, so it is removed before the fixture goes.
        SetChooserHook(nullptr);
        KeyboardWiringTest::TearDown();
    }
    // Titles of the choosers asked for, in the order they came.
    std::vector<std::string> asked;
    std::string reply;
};

TEST_F(KeyboardChooserTest, MapfileSelectUsesTheFileChooser) {
    WriteSettings("HOST=Near\n[Near]\nPhone=127.0.0.1\nnetwork=2\n");
    ASSERT_TRUE(Create());
    reply = dir_ + "/chosen.map";
    QDialog* dlg = CreateMapFileDialog(ctx);
    // The controls are found by their object names: button 533 asks for the file and field 526
    // receives the path. click() runs the handler at once, so the field can be read on the next
    // line.
    dlg->findChild<QPushButton*>("533")->click();
    EXPECT_EQ(dlg->findChild<QLineEdit*>("526")->text().toStdString(), reply);
    EXPECT_EQ(asked, std::vector<std::string>{"Select International Mapping File"});
    delete dlg;
}

TEST_F(KeyboardChooserTest, SaveKeySetAsAsksForTheNameAndSavesUnderIt) {
    WriteSettings("HOST=Near\n[End of Main]\n[Near]\nPhone=127.0.0.1\nnetwork=2\n");
    ASSERT_TRUE(Create());
    // The save has to reach the settings file, so the read-only state is lifted first.
    SetSettingsReadOnly(false);
    // The name prompt goes through the same hook as the file chooser, so reply stands for the
    // typed name; MINE becomes the section KEYS-MINE.
    reply = "MINE";
    EXPECT_EQ(SaveKeySetAs(hwnd, ctx), 1);
    EXPECT_EQ(asked, std::vector<std::string>{"Enter Key Definition Name"});
    EXPECT_NE(ReadFile(SettingsPath()).find("[KEYS-MINE]"), std::string::npos);
}

} // namespace

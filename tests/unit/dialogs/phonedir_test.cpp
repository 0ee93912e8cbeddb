// The phone directory driven by its control numbers while it runs.
#include "tests/unit/dialogs/dialog_fixture.h"

#include "app/session/commands.h"
#include "app/settings/dialogs/settings_dialogs.h"
#include "app/settings/settings_file.h"
#include "app/ui/dialog_run.h"
#include "platform/paths.h"

#include <QComboBox>
#include <QLabel>
#include <QRadioButton>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

namespace {

using PhoneDirectoryTest = DialogTest;

// Two telnet hosts and a modem host, with Beta as the current one. The numbers are stored codes
// that the dialog shows in another form: emulation 11 is VT100 and 5 is BA-80, Parity=2 shows as
// "E" and StopBits=2 as "2.0".
const char kThreeHosts[] = "HOST=Beta\n[Phone Directory]\n"
                           "[Alpha]\nPhone=10.0.0.1\nnetwork=2\nemulation=13\n"
                           "[Beta]\nPhone=10.0.0.2\nnetwork=2\nTELNETPORT=2323\nemulation=11\n"
                           "[Gamma]\nPhone=555-1234\nnetwork=1\nBaud=9600\nParity=2\nByteSize=7\n"
                           "StopBits=2\nSUFFIX=P#\nPINFLAG=1\nemulation=5\n";

// Alpha stands before the marker and is left out even though it is the current host. The list
// opens in alphabetical order: Zulu comes first in the file but second here.
TEST_F(PhoneDirectoryTest, EverySectionAfterTheMarkerIsAHostKeySetsIncluded) {
    WriteSettings("HOST=Alpha\n[Alpha]\nnetwork=2\n[Phone Directory]\n[Zulu]\nnetwork=2\n"
                  "[KEYS-VT220]\n112=^[OP\n");
    ASSERT_TRUE(Create());
    std::vector<std::string> listed;
    OnDialog([&](QDialog* d) { listed = Items(List(d, "501")); });
    SendMessage(hwnd, WM_COMMAND, CMD_PHONE_DIRECTORY, 0);
    EXPECT_EQ(listed, (std::vector<std::string>{"KEYS-VT220", "Zulu"}));
}

TEST_F(PhoneDirectoryTest, NoMarkerListsNothingAndSelectsNothing) {
    WriteSettings("HOST=Alpha\n[Alpha]\nnetwork=2\n[Beta]\nnetwork=2\n");
    ASSERT_TRUE(Create());
    // Both start with values the checks reject, so the test also fails if the driver never runs.
    int count = -1, row = 0;
    OnDialog([&](QDialog* d) {
        count = List(d, "501")->count();
        row = List(d, "501")->currentRow();
    });
    SendMessage(hwnd, WM_COMMAND, CMD_PHONE_DIRECTORY, 0);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(row, -1);
    EXPECT_TRUE(boxes.empty());
}

// Field 509 has two uses, which this test covers by switching hosts: for a telnet host it holds
// the port, 2323 for Beta, and for a modem host the dialling suffix, "P#" for Gamma. The radio
// buttons 519 and 520 follow the host's network setting of 2 or 1.
TEST_F(PhoneDirectoryTest, OpensOnTheCurrentHostWithItsFields) {
    WriteSettings(kThreeHosts);
    ASSERT_TRUE(Create());
    OnDialog([&](QDialog* d) {
        EXPECT_EQ(d->windowTitle(), "Phone Directory");
        EXPECT_EQ(List(d, "501")->currentItem()->text(), "Beta");
        EXPECT_EQ(Text(d, "502"), "Beta");
        EXPECT_EQ(Text(d, "503"), "10.0.0.2");
        EXPECT_EQ(Text(d, "509"), "2323");
        EXPECT_EQ(d->findChild<QLabel*>("527")->text(), "Telnet Port");
        EXPECT_EQ(d->findChild<QComboBox*>("518")->currentText(), "VT100");
        EXPECT_TRUE(d->findChild<QRadioButton*>("519")->isChecked());
        // A modem host: the serial fields as letters and digits.
        List(d, "501")->setCurrentRow(2);
        EXPECT_EQ(Text(d, "502"), "Gamma");
        EXPECT_EQ(Text(d, "505"), "9600");
        EXPECT_EQ(Text(d, "506"), "E");
        EXPECT_EQ(Text(d, "507"), "7");
        EXPECT_EQ(Text(d, "508"), "2.0");
        EXPECT_EQ(Text(d, "509"), "P#");
        EXPECT_EQ(Text(d, "510"), "1");
        EXPECT_TRUE(d->findChild<QRadioButton*>("520")->isChecked());
        EXPECT_EQ(d->findChild<QComboBox*>("518")->currentText(), "BA-80");
    });
    SendMessage(hwnd, WM_COMMAND, CMD_PHONE_DIRECTORY, 0);
    EXPECT_STREQ(s->hostName, "Gamma") << "not connected: the selection becomes current";
}

// While connected, selecting a row is only for looking: the dialog's fields change, but the
// session's host and port must not. The counterpart is the test above, where the selection becomes
// the current host.
TEST_F(PhoneDirectoryTest, SelectingWhileConnectedFillsTheFieldsButKeepsTheHost) {
    Peer peer;
    // A failed ASSERT inside ConnectTo only leaves ConnectTo, so this wrapper is needed to end the
    // test as well.
    ASSERT_NO_FATAL_FAILURE(ConnectTo(
        peer, "[Phone Directory]\n[Other]\nPhone=10.9.9.9\nnetwork=2\nTELNETPORT=2424\n"));
    OnDialog([&](QDialog* d) {
        // Add, change, delete and OK are greyed while a session is open.
        for (const char* id : {"511", "512", "513", "1"})
            EXPECT_FALSE(d->findChild<QAbstractButton*>(id)->isEnabled()) << id;
        List(d, "501")->setCurrentRow(0);
        EXPECT_EQ(Text(d, "502"), "Other");
        EXPECT_EQ(Text(d, "503"), "10.9.9.9");
        EXPECT_EQ(Text(d, "509"), "2424");
        Click(d, "2");
    });
    SendMessage(hwnd, WM_COMMAND, CMD_PHONE_DIRECTORY, 0);
    EXPECT_STREQ(s->hostName, "Near");
    EXPECT_EQ(ctx->connected, 1);
    // Field 509 showed 2424 for the other host, but the live session keeps the port of the peer it
    // is connected to.
    EXPECT_EQ(s->telnetPort, peer.port);
}

// Both buttons save the fields under the typed name and make that host current. The difference is
// the list: change (512) leaves it at three entries, while add (511) appends the new name at the
// end, without sorting it in.
TEST_F(PhoneDirectoryTest, ChangeUnderANewNameSavesWithoutListingAddLists) {
    WriteSettings(kThreeHosts);
    ASSERT_TRUE(Create());
    OnDialog([&](QDialog* d) {
        SetText(d, "502", "Delta");
        SetText(d, "503", "10.0.0.4");
        Click(d, "512");
        EXPECT_EQ(List(d, "501")->count(), 3);
        EXPECT_STREQ(s->hostName, "Delta");
        SetText(d, "502", "Epsilon");
        Click(d, "511");
        EXPECT_EQ(Items(List(d, "501")),
                  (std::vector<std::string>{"Alpha", "Beta", "Gamma", "Epsilon"}));
        EXPECT_EQ(List(d, "501")->currentItem()->text(), "Epsilon");
        EXPECT_STREQ(s->windowTitle, "Epsilon");
    });
    SendMessage(hwnd, WM_COMMAND, CMD_PHONE_DIRECTORY, 0);
    EXPECT_NE(Section("Delta").find("Phone=10.0.0.4\n"), std::string::npos) << Section("Delta");
    // Only the name and address were edited, so Delta takes over the port that Beta had put in the
    // field.
    EXPECT_NE(Section("Delta").find("TELNETPORT=2323\n"), std::string::npos);
    EXPECT_NE(Section("Epsilon"), "<none>");
    // Epsilon was saved last, so it is the host the next start will load.
    EXPECT_NE(Section("TERM").find("HOST=Epsilon\n"), std::string::npos);
    EXPECT_NE(Section("Beta"), "<none>") << "the old host stays";
}

TEST_F(PhoneDirectoryTest, DeleteRemovesTheSectionAndSelectsTheEntryBefore) {
    WriteSettings(kThreeHosts);
    ASSERT_TRUE(Create());
    OnDialog([&](QDialog* d) {
        // Gamma is the last row, so after the deletion the selection has to move from 2 to 1.
        List(d, "501")->setCurrentRow(2); // Gamma
        Click(d, "513");
        EXPECT_EQ(Items(List(d, "501")), (std::vector<std::string>{"Alpha", "Beta"}));
        EXPECT_EQ(List(d, "501")->currentRow(), 1);
        EXPECT_EQ(Text(d, "502"), "Beta");
        // This field held Gamma's suffix a moment ago, so it shows that all the fields were
        // reloaded for Beta and not just the name.
        EXPECT_EQ(Text(d, "509"), "2323");
    });
    SendMessage(hwnd, WM_COMMAND, CMD_PHONE_DIRECTORY, 0);
    EXPECT_EQ(Section("Gamma"), "<none>");
    EXPECT_NE(Section("Beta"), "<none>");
}

// Each case opens a fresh window, tries one button and expects either one exact message or none.
// An empty name is refused silently. In every case the settings file must stay the same to the
// byte.
TEST_F(PhoneDirectoryTest, RefusalsByTheField) {
    struct Case {
        const char* name;
        bool connected;
        const char* button;
        const char* box; // "" none
    };
    const Case cases[] = {
        {" Space", false, "512", "Host names cannot begin with a space!"},
        {" Space", false, "511", "Host names cannot begin with a space!"},
        {"", false, "512", ""},
        {"Fresh", true, "512", "Settings failed!\nYou cannot make changes while connected."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.button);
        // Declared inside the loop so that each connected case gets its own peer, which lives
        // until the window has been destroyed by Recreate.
        Peer peer;
        if (c.connected) {
            ASSERT_NO_FATAL_FAILURE(ConnectTo(peer, "[Phone Directory]\n[Near2]\nnetwork=2\n"));
        } else {
            WriteSettings(kThreeHosts);
            ASSERT_TRUE(Create());
        }
        // Read once the window is up, so anything written while starting or connecting does not
        // count as a change.
        std::string before = ReadFile(SettingsPath());
        boxes.clear();
        OnDialog([&](QDialog* d) {
            SetText(d, "502", c.name);
            auto* b = d->findChild<QAbstractButton*>(c.button);
            b->setEnabled(true); // the refusal itself, not the grayed button
            b->click();
        });
        SendMessage(hwnd, WM_COMMAND, CMD_PHONE_DIRECTORY, 0);
        if (c.box[0]) {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].text, c.box);
            EXPECT_EQ(boxes[0].caption, "Kelvane");
        } else {
            EXPECT_TRUE(boxes.empty());
        }
        EXPECT_EQ(ReadFile(SettingsPath()), before) << "nothing written";
        // The loop calls Create again for the next case, so the old window has to go and the
        // recorded boxes with it.
        Recreate();
    }
}

// While a session is open, connecting to another host starts a second copy of the program and
// leaves this window alone. A small recorder takes the program's place and writes the arguments it
// gets to a file, one per line.
TEST_F(PhoneDirectoryTest, OtherCopiesStartWithTheirArguments) {
    std::string copy = JoinPath(ProgramDirectory(), "kelvane");
    // The test writes to this path and deletes it at the end, so it refuses to run over a program
    // that is already there.
    ASSERT_FALSE(std::filesystem::exists(copy)) << "a program is already there";
    std::string args = dir_ + "/copy-args";
    WriteArgumentRecorder(copy, args);
    Peer peer;
    ASSERT_NO_FATAL_FAILURE(ConnectTo(peer, "[Phone Directory]\n[Big Host]\nnetwork=2\n"));
    // Drops the commands recorded while connecting, so that the check for CMD_CONNECT_HOST sees
    // only what the button caused.
    SpyCommands().clear();
    OnDialog([&](QDialog* d) {
        List(d, "501")->setCurrentRow(0);
        Click(d, "534");
    });
    SendMessage(hwnd, WM_COMMAND, CMD_PHONE_DIRECTORY, 0);
    // The recorder is a separate process, so its file turns up some time after the click. If it
    // never does, the comparison below fails.
    PumpUntil([&] { return std::filesystem::exists(args); });
    EXPECT_EQ(ReadFile(args), "Big Host\n"); // one argument, blank and all
    EXPECT_EQ(ctx->connected, 1);
    EXPECT_STREQ(s->hostName, "Near");
    EXPECT_FALSE(SawCommand(CMD_CONNECT_HOST));
    // A double click in the extended directory starts one for the address.
    // (The same test: both use the one stand-in program beside the tests.)
    std::filesystem::remove(args);
    // The extended directory reads bbs.txt from the program directory, which is pointed at the
    // test's own directory for this.
    std::snprintf(s->programDir, sizeof s->programDir, "%s/", dir_.c_str());
    // The name has 13 characters and 41 blanks bring it to 54, the column where the address
    // begins.
    std::ofstream(dir_ + "/bbs.txt")
        << "Night Owl BBS" << std::string(41, ' ') << "owl.example.org\n";
    OnDialog([&](QDialog* d) {
        QListWidget* entries = List(d, "593");
        entries->setCurrentRow(0);
        // Raises the double click signal directly, so no mouse position or visible window is
        // needed.
        emit entries->itemDoubleClicked(entries->item(0));
    });
    SendMessage(hwnd, WM_COMMAND, CMD_EXTENDED_DIRECTORY, 0);
    PumpUntil([&] { return std::filesystem::exists(args); });
    // Here the address is followed by a second argument, -c, which the start from the phone
    // directory does not pass.
    EXPECT_EQ(ReadFile(args), "owl.example.org\n-c\n");
    // An address that would be read as an option, or that carries a ';' or
    // a control byte, starts nothing and says why.
    for (const std::string address : {"-i/home/u/.bashrc", "owl;touch${IFS}x", "owl\tx:23"}) {
        std::filesystem::remove(args);
        boxes.clear();
        // 7 characters and 47 blanks again make 54.
        std::ofstream(dir_ + "/bbs.txt") << "Bad BBS" << std::string(47, ' ') << address << "\n";
        // The driver installed above is still in place, so each of these dialogs also gets a
        // double click on its first entry.
        SendMessage(hwnd, WM_COMMAND, CMD_EXTENDED_DIRECTORY, 0);
        ASSERT_EQ(boxes.size(), 1u) << address;
        // A search limited to position 0 checks only how the text begins, because the rest depends
        // on the address.
        EXPECT_EQ(boxes[0].text.rfind("This address cannot be used:\n", 0), 0u) << boxes[0].text;
        // Waits a while for a file that should not come; checking at once could pass before a
        // started copy had time to write it.
        PumpUntil([&] { return std::filesystem::exists(args); }, 300);
        EXPECT_FALSE(std::filesystem::exists(args)) << address;
    }
    // A recorder left behind would make the check at the top fail on the next run.
    std::filesystem::remove(copy);
}

// The same button 534 as in the test before, but with no session open: the dialog closes with
// result 2, the selected host is loaded into this window and the connect command is posted for it.
TEST_F(PhoneDirectoryTest, ConnectWhenNotConnectedPostsTheConnectForTheSelection) {
    WriteSettings(kThreeHosts);
    ASSERT_TRUE(Create());
    SpyCommands().clear();
    int result = -1;
    OnDialog([&](QDialog* d) {
        List(d, "501")->setCurrentRow(0);
        Click(d, "534");
        result = d->result();
    });
    SendMessage(hwnd, WM_COMMAND, CMD_PHONE_DIRECTORY, 0);
    EXPECT_EQ(result, 2);
    EXPECT_STREQ(s->hostName, "Alpha");
    // 13 is Alpha's emulation in the file, while the window started with Beta's 11, so the whole
    // host was loaded and not only its name.
    EXPECT_EQ(ctx->emulationSetting, 13);
    // The command is posted, not sent, so it arrives only when messages are pumped after the
    // dialog has closed.
    PumpUntil([&] { return SawCommand(CMD_CONNECT_HOST); }, 2000);
    EXPECT_TRUE(SawCommand(CMD_CONNECT_HOST));
}

// The marker section may carry settings of its own. Its two colours, written as red, green and
// blue, apply to the host list alone, while the edit fields stay grey.
TEST_F(PhoneDirectoryTest, HostListInTheDirectoryColoursOtherFieldsGrey) {
    WriteSettings("HOST=Alpha\n[Phone Directory]\nBackgroundColor=0,0,128\n"
                  "ForegroundColor=255,255,0\n[Alpha]\nnetwork=2\n");
    ASSERT_TRUE(Create());
    OnDialog([&](QDialog* d) {
        QPalette hosts = List(d, "501")->palette();
        EXPECT_EQ(hosts.color(QPalette::Base), QColor(0, 0, 128));
        EXPECT_EQ(hosts.color(QPalette::Text), QColor(255, 255, 0));
        EXPECT_EQ(d->findChild<QLineEdit*>("503")->palette().color(QPalette::Base),
                  QColor(192, 192, 192));
    });
    SendMessage(hwnd, WM_COMMAND, CMD_PHONE_DIRECTORY, 0);
}

} // namespace

namespace {

// Button 514 opens a second dialog on top of the directory, and the one driver serves both. The
// click does not return until the inner dialog has closed, so the checks after it already see the
// new values.
TEST_F(PhoneDirectoryTest, ModemSettingsRunTheCommunicationsDialogAndSave) {
    WriteSettings(kThreeHosts);
    ASSERT_TRUE(Create());
    OnDialog([&](QDialog* d) {
        // The inner dialog is told apart by its object name. The early return is needed because it
        // is not the directory and the steps below look for the host list.
        if (d->objectName() == "TTY") {
            EXPECT_EQ(d->findChild<QComboBox*>("801")->currentText(), "9600");
            EXPECT_EQ(d->findChild<QComboBox*>("803")->currentText(), "Even");
            d->findChild<QComboBox*>("801")->setCurrentIndex(3); // 1200
            d->findChild<QComboBox*>("804")->setCurrentIndex(0); // 1 stop bit
            Click(d, "1");
            return;
        }
        List(d, "501")->setCurrentRow(2); // Gamma, a modem host
        Click(d, "514");
        EXPECT_EQ(Text(d, "505"), "1200");
        EXPECT_EQ(Text(d, "508"), "1.0");
        // Parity was not touched in the inner dialog and has to come back unchanged.
        EXPECT_EQ(Text(d, "506"), "E");
        Click(d, "2");
    });
    SendMessage(hwnd, WM_COMMAND, CMD_PHONE_DIRECTORY, 0);
    std::string gamma = Section("Gamma");
    // The directory itself was left with button 2, so the new speed was saved by confirming the
    // inner dialog.
    EXPECT_NE(gamma.find("Baud=1200\n"), std::string::npos) << gamma;
    // The stored code for one stop bit is 0, shown as "1.0" in the directory; the sample started
    // with 2.
    EXPECT_NE(gamma.find("StopBits=0\n"), std::string::npos);
    EXPECT_NE(gamma.find("Phone=555-1234\n"), std::string::npos);
}

} // namespace

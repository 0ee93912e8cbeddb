// The keyboard folder's dialogs, driven by their control numbers.
#include "keyboard_fixture.h"

#include "app/keyboard/keydialogs.h"
#include "app/keyboard/keysets.h"
#include "app/keyboard/mapping.h"
#include "platform/atomic_file.h"
#include "platform/msgbox.h"
#include "platform/profile.h"

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <Qt>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace {

// Opens the keyboard dialog on the VT220 set for each test and records message box texts in boxes
// instead of showing them.
class KeyboardDialogTest : public KeyboardTest {
  protected:
    void SetUp() override {
        KeyboardTest::SetUp();
        // The hook keeps a pointer to this fixture, so TearDown has to replace it before the
        // fixture is destroyed.
        SetMessageBoxHook([this](const MessageBoxRecord& r) {
            boxes.push_back(r.text);
            return IDOK;
        });
        std::strcpy(session->keySetName, "VT220");
        dlg = CreateKeyboardDialog(ctx.get());
    }
    void TearDown() override {
        // The sticky Shift test has already closed the dialog with 1, so closing a second time has
        // to be accepted.
        CloseKeyboardDialog(ctx.get(), dlg, 0);
        delete dlg;
        SetMessageBoxHook([](const MessageBoxRecord&) { return IDCANCEL; });
        KeyboardTest::TearDown();
    }
    void click(const char* id) {
        auto* b = dlg->findChild<QAbstractButton*>(id);
        ASSERT_NE(b, nullptr) << id;
        b->click();
    }
    QString shown() { return dlg->findChild<QLineEdit*>("575")->text(); }
    QDialog* dlg = nullptr;
    std::vector<std::string> boxes;
};

TEST_F(KeyboardDialogTest, IsA101KeyKeyboardOfVirtualKeys) {
    int keys = 0;
    for (QPushButton* b : dlg->findChildren<QPushButton*>()) {
        bool ok = false;
        int vk = b->objectName().toInt(&ok);
        // Key buttons are named by virtual key code; names outside 8 to 255, such as 583, belong
        // to other controls and are not counted.
        if (ok && vk >= 8 && vk <= 255) ++keys;
    }
    EXPECT_EQ(keys, 101);
    for (const char* id : {"171", "213", "161", "181", "146"}) {
        if (std::strcmp(id, "146") == 0)
            EXPECT_EQ(dlg->findChild<QPushButton*>(id), nullptr) << "no LK-450 key on a PC board";
        else
            EXPECT_NE(dlg->findChild<QPushButton*>(id), nullptr) << id;
    }
    EXPECT_FALSE(dlg->findChild<QPushButton*>("65")->isEnabled()) << "letters are greyed";
    EXPECT_FALSE(dlg->findChild<QPushButton*>("32")->isEnabled()) << "space is greyed";
    EXPECT_TRUE(dlg->findChild<QPushButton*>("114")->isEnabled());
    EXPECT_EQ(dlg->findChild<QLabel*>("576")->text(), "VT220");
    EXPECT_EQ(dlg->windowTitle(), "IBM 101 Enhanced PC Keyboard");
}

// An entry's text holds its variants split by bars, beginning with plain, Shift and Control.
// Clicking 16 latches Shift, so F3 shows the second field, and Change turns ^[[25 into ^[[25~
// there only. ^[ is the escape byte: after closing, Shift+F3 sends escape and [25~, while plain
// and Control F3 still send their old fields.
TEST_F(KeyboardDialogTest, StickyShiftF3ShowsAndChangeStoresOneVariant) {
    click("16");
    EXPECT_TRUE(dlg->findChild<QCheckBox*>("581")->isChecked());
    click("114");
    EXPECT_EQ(shown(), "^[[25");
    dlg->findChild<QLineEdit*>("575")->setText("^[[25~");
    click("583");
    KeyTableEntry* f3 = FindKeyEntry(114);
    EXPECT_STREQ(f3->text, "^[OR|^[[25~|^[[5|||");
    EXPECT_EQ(f3->definedVariants, 1u);
    EXPECT_EQ(Sink().wire, "") << "the dialog sends nothing";
    CloseKeyboardDialog(ctx.get(), dlg, 1);
    Press(Qt::Key_F3, KEYMOD_SHIFT);
    EXPECT_EQ(Sink().wire, "\x1b[25~");
    Sink().wire.clear();
    Press(Qt::Key_F3);
    Press(Qt::Key_F3, KEYMOD_CONTROL);
    EXPECT_EQ(Sink().wire, "\x1bOR\x1b[5");
}

TEST_F(KeyboardDialogTest, KeypadFollowsNumLockAndBackspaceShowsItsText) {
    ctx->backSpaceSendsDel = 1;
    click("8");
    EXPECT_EQ(shown(), "^H");
    click("97");
    EXPECT_EQ(shown(), "^E") << "NumLock off: the keypad's navigation text";
    // Key 144 is NumLock; its click turns mark 579 on, and keypad key 97 then changes from ^E to
    // the digit 1.
    click("144");
    EXPECT_TRUE(dlg->findChild<QCheckBox*>("579")->isChecked());
    click("97");
    EXPECT_EQ(shown(), "1");
    click("27");
    EXPECT_EQ(shown(), "^[");
    EXPECT_EQ(Sink().wire, "");
}

TEST_F(KeyboardDialogTest, MarksFollowTheKeysOnly) {
    // A mark clicked by hand goes back to unchecked and raises one message box; the modifier key's
    // own button is what sets it.
    click("582");
    EXPECT_FALSE(dlg->findChild<QCheckBox*>("582")->isChecked());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Select with the corresponding keyboard key!");
    click("181");
    EXPECT_TRUE(dlg->findChild<QCheckBox*>("582")->isChecked()) << "left Alt is Alt";
    click("112");
    EXPECT_EQ(shown(), "") << "F1 has no Alt variant";
}

// The limit counts the whole entry: 60 plain characters, a separator and 30 for Shift make at
// least 91, over 80, though each text alone would fit. The old entry must stay whole and one box
// appears.
TEST_F(KeyboardDialogTest, ChangeRefusesTextsOverEightyCharacters) {
    std::strcpy(FindKeyEntry(38)->text, std::string(60, 'a').c_str());
    click("16");
    click("38");
    dlg->findChild<QLineEdit*>("575")->setText(QString(30, 'b'));
    click("583");
    EXPECT_EQ(std::string(FindKeyEntry(38)->text), std::string(60, 'a'));
    EXPECT_EQ(boxes.size(), 1u);
}

// Gives each test a temporary directory with paths for a settings file and a map file; the files
// exist only once a test or dialog writes them.
class FileDialogTest : public KeyboardTest {
  protected:
    void SetUp() override {
        KeyboardTest::SetUp();
        char tmpl[] = "/tmp/kelvane-kdlg-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        ini = dir + "/kelvane.ini";
        map = dir + "/country.map";
        std::snprintf(session->iniPath, sizeof session->iniPath, "%s", ini.c_str());
        std::strcpy(session->hostName, "myhost");
    }
    void TearDown() override {
        unlink(ini.c_str());
        unlink(map.c_str());
        // rmdir removes only an empty directory, so both files go first; unlink merely fails for
        // one that was not written.
        rmdir(dir.c_str());
        KeyboardTest::TearDown();
    }
    std::string dir, ini, map;
};

TEST_F(FileDialogTest, KeySetListChoosesAName) {
    ASSERT_TRUE(ReplaceFileAtomically(
        ini.c_str(), "[TERM]\n[End of Main]\n[KEYS-VT220]\n1[x]=y\n[KEYS-mine]\n[myhost]\n"));
    QDialog* dlg = CreateKeySetListDialog(ctx.get());
    auto* list = dlg->findChild<QListWidget*>("590");
    // Only the sections starting with KEYS- are listed, in file order and even when empty, as
    // KEYS-mine is.
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->item(1)->text(), "KEYS-mine");
    list->setCurrentRow(1);
    EXPECT_EQ(dlg->findChild<QLineEdit*>("591")->text(), "KEYS-mine");
    dlg->findChild<QPushButton*>("1")->click();
    EXPECT_EQ(dlg->result(), 9);
    EXPECT_STREQ(keys()->keySetChoice, "KEYS-mine");
    delete dlg;
}

TEST_F(FileDialogTest, VideoMapSetResetAndSave) {
    std::snprintf(session->mappingFile, sizeof session->mappingFile, "%s", map.c_str());
    // An identity map is the unmapped state: entries that differ from their own code are the ones
    // counted.
    for (int i = 0; i < 256; ++i)
        emu->videoMap[i] = (unsigned char)i;
    QDialog* dlg = CreateVideoMapDialog(ctx.get());
    auto* from = dlg->findChild<QListWidget*>("730");
    auto* to = dlg->findChild<QListWidget*>("731");
    EXPECT_EQ(from->currentItem()->text().left(9), "128,0x80,");
    // The lists begin at code 32, so the row is the code less 32: 0x85 is row 101 and 0xe0 is row
    // 192.
    from->setCurrentRow(0x85 - 32);
    to->setCurrentRow(0xe0 - 32);
    dlg->findChild<QPushButton*>("733")->click();
    EXPECT_EQ(emu->videoMap[0x85], 0xe0);
    EXPECT_EQ(dlg->findChild<QLabel*>("732")->text(), "There are 1 items currently mapped.");
    EXPECT_TRUE(from->item(0x85 - 32)->text().endsWith("(224,e0)"));
    // Each VM key holds 16 codes in hex: VM-08 covers 0x80 to 0x8f, and the sixth value is the new
    // e0.
    dlg->findChild<QPushButton*>("736")->click();
    EXPECT_EQ(ProfileGetText("MAPPING", "VM-08", "", map.c_str()),
              "80,81,82,83,84,e0,86,87,88,89,8a,8b,8c,8d,8e,8f");
    from->setCurrentRow(0x85 - 32);
    dlg->findChild<QPushButton*>("734")->click();
    EXPECT_EQ(emu->videoMap[0x85], 0x85);
    delete dlg;
}

TEST_F(FileDialogTest, KeyMapSetsTheChosenGroup) {
    std::snprintf(session->mappingFile, sizeof session->mappingFile, "%s", map.c_str());
    QDialog* dlg = CreateKeyMapDialog(ctx.get());
    auto* from = dlg->findChild<QListWidget*>("740");
    EXPECT_TRUE(from->currentItem()->text().startsWith("Scan=02,0x02,0x00 = "));
    // Choosing this group moves the current row from scan 2 to scan 16; the group's offset plus
    // the scan code is the index into keyMap.
    dlg->findChild<QRadioButton*>("748")->setChecked(true);
    EXPECT_TRUE(from->currentItem()->text().startsWith("Scan=16,0x10,0x00 "));
    dlg->findChild<QListWidget*>("741")->setCurrentRow('a' - 32);
    dlg->findChild<QPushButton*>("743")->click();
    EXPECT_EQ(emu->keyMap[KEYMAP_CTRL + 16], 'a');
    EXPECT_EQ(dlg->findChild<QLabel*>("742")->text(), "There are 1 items currently mapped.");
    dlg->findChild<QPushButton*>("744")->click();
    EXPECT_EQ(emu->keyMap[KEYMAP_CTRL + 16], 0) << "Reset copies the all-zero reference";
    delete dlg;
}

TEST_F(FileDialogTest, MapFileChoiceIsStoredAndLoaded) {
    ASSERT_TRUE(ReplaceFileAtomically(ini.c_str(), "[TERM]\n[End of Main]\n[myhost]\nPhone=x\n"));
    ASSERT_TRUE(ReplaceFileAtomically(map.c_str(), "[MAPPING]\nKM-01=61\n"));
    QDialog* dlg = CreateMapFileDialog(ctx.get());
    dlg->findChild<QLineEdit*>("526")->setText(QString::fromLocal8Bit(map.c_str()));
    dlg->findChild<QPushButton*>("1")->click();
    EXPECT_STREQ(session->mappingFile, map.c_str());
    EXPECT_EQ(ProfileGetText("myhost", "MAPPING", "", ini.c_str()), map);
    // KM-01 starts at index 1 * 16, and its value is hex, so 61 lands in keyMap[16] as 0x61.
    EXPECT_EQ(emu->keyMap[16], 0x61);
    EXPECT_EQ(emu->mapAllowed, 1);
    delete dlg;
}

} // namespace

// Key sets in a real settings file: loading, saving, the header insertion.
#include "keyboard_fixture.h"

#include "app/keyboard/keysets.h"
#include "app/settings/settings_file.h"
#include "platform/atomic_file.h"
#include "platform/msgbox.h"

#include <Qt>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace {

// Runs key-set loading, saving and listing against a real settings file in a fresh temporary
// directory. A test writes the file with put, then selects, loads or saves a set, which finds the
// file through session->iniPath; listing and header insertion take the path as an argument. The
// results are read from the key table, the session flags, the file's text and the message boxes.
// Those boxes are answered by a hook that stores their text in the fixture, so the hook must not
// outlive it.
class KeySetTest : public KeyboardTest {
  protected:
    void SetUp() override {
        KeyboardTest::SetUp();
        char tmpl[] = "/tmp/kelvane-keysets-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        path = dir + "/kelvane.ini";
        std::snprintf(session->iniPath, sizeof session->iniPath, "%s", path.c_str());
        SetMessageBoxHook([this](const MessageBoxRecord& r) {
            boxes.push_back(r.text);
            return IDOK;
        });
    }
    void TearDown() override {
        SetMessageBoxHook([](const MessageBoxRecord&) { return IDCANCEL; });
        // Read-only mode outlives a single test, so it is reset here, which also covers a test
        // that an assertion ended early.
        SetSettingsReadOnly(false);
        // rmdir removes only an empty directory, so the file has to go first.
        unlink(path.c_str());
        rmdir(dir.c_str());
        KeyboardTest::TearDown();
    }
    // ASSERT_TRUE returns from put alone; on a failed write the calling test is marked failed but
    // runs on.
    void put(const std::string& text) { ASSERT_TRUE(ReplaceFileAtomically(path.c_str(), text)); }
    std::string contents() {
        std::string s;
        ReadWholeFile(path.c_str(), &s);
        return s;
    }
    std::string dir, path;
    std::vector<std::string> boxes;
};

// A new key set's header goes in front of [End of Main], and the sections after that line must
// survive a save.
const char kMain[] = "[TERM]\nHOST=x\n[End of Main]\n[Phone Directory]\n[somehost]\nPhone=h\n";

TEST_F(KeySetTest, MissingSectionGivesTheBuiltInTable) {
    put(kMain);
    // Spoiling the text first shows that the table is really restored, not just never touched.
    std::strcpy(FindKeyEntry(38)->text, "changed");
    SelectKeySet(ctx.get(), "default");
    EXPECT_STREQ(session->keySetName, "DEFAULT");
    EXPECT_STREQ(FindKeyEntry(38)->text, "^[[A");
    EXPECT_EQ(FindKeyEntry(38)->definedVariants, 0u);
}

TEST_F(KeySetTest, EscRedefinedSendsTheNewText) {
    put(std::string(kMain) + "[KEYS-VT]\n27[Esc]=^[[27~\n");
    LoadKeySet(ctx.get(), "VT");
    // The value has no bar, so only variant 0 is defined: bit 0, mask 1.
    EXPECT_EQ(FindKeyEntry(27)->definedVariants, 1u);
    Press(Qt::Key_Escape, 0, "\x1b");
    EXPECT_EQ(Sink().wire, "\x1b[27~");
}

TEST_F(KeySetTest, DefinedNumLockStopsToggling) {
    put(std::string(kMain) + "[KEYS-VT]\n144[NumLock]=^[OP\n");
    LoadKeySet(ctx.get(), "vt"); // section names match without regard to case
    EXPECT_EQ(keys()->numLockKeyDefined, 1);
    Press(Qt::Key_NumLock);
    EXPECT_EQ(Sink().wire, "\x1bOP");
    EXPECT_EQ(keys()->numLockOn, 0);
}

TEST_F(KeySetTest, OverlongValueIsRefusedWithTheMessage) {
    // 81 is one byte over the limit and the next line is exactly at it, so this also shows that a
    // refused line does not stop the ones after it.
    std::string value(81, 'x');
    put(std::string(kMain) + "[KEYS-LONG]\n38[Up]=" + value +
        "\n39[Right]=" + std::string(80, 'y') + "\n");
    LoadKeySet(ctx.get(), "LONG");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Key defination " + value + " exceeds maximum length of 80 bytes");
    EXPECT_STREQ(FindKeyEntry(38)->text, "^[[A");
    EXPECT_EQ(std::string(FindKeyEntry(39)->text), std::string(80, 'y')) << "80 is allowed";
}

TEST_F(KeySetTest, VariantMaskAndSpecialNames) {
    // Split at the bars, variant 1 is ^[[25~, variant 5 is x and the seventh piece is dropped.
    // Bits 1 and 5 make 0x02 + 0x20 = 0x22.
    put(std::string(kMain) + "[KEYS-WORDPERFECT]\n114[f3]=|^[[25~||||x|ignored\n");
    LoadKeySet(ctx.get(), "WORDPERFECT");
    EXPECT_EQ(FindKeyEntry(114)->definedVariants, 0x22u);
    EXPECT_EQ(session->swallowSysKeys, 1);
    LoadKeySet(ctx.get(), "wordperfect");
    EXPECT_EQ(session->swallowSysKeys, 0) << "only the exact name";
    SelectKeySet(ctx.get(), "pavo");
    EXPECT_EQ(session->pavoKeys, 1);
    SelectKeySet(ctx.get(), "other");
    EXPECT_EQ(session->pavoKeys, 0);
}

TEST_F(KeySetTest, LoadingClearsHostKeys) {
    put(kMain);
    FindKeyEntry(112)->hostKeyModes = 1;
    emu->hostKeys[0].lengths[0] = 2;
    LoadKeySet(ctx.get(), "X");
    EXPECT_EQ(FindKeyEntry(112)->hostKeyModes, 0u);
    EXPECT_EQ(emu->hostKeys[0].lengths[0], 0);
}

TEST_F(KeySetTest, FirstSaveInsertsTheHeaderSecondLeavesIt) {
    put(kMain);
    // A nonzero mask marks the entry as redefined; the expected file holds this entry's line and
    // no other. All six variants are written although the mask names only the first.
    FindKeyEntry(114)->definedVariants = 1;
    std::strcpy(FindKeyEntry(114)->text, "^[OR|^[[25~|^[[5|||");
    ASSERT_EQ(SaveKeySet(ctx.get(), "mine"), 1);
    EXPECT_EQ(contents(), "[TERM]\nHOST=x\n[KEYS-mine]\n114[f3]=^[OR|^[[25~|^[[5|||\n"
                          "[End of Main]\n[Phone Directory]\n[somehost]\nPhone=h\n");
    std::string first = contents();
    ASSERT_EQ(SaveKeySet(ctx.get(), "mine"), 1);
    EXPECT_EQ(contents(), first);
    ASSERT_EQ(SaveKeySet(ctx.get(), "MINE"), 1);
    EXPECT_EQ(contents(), first) << "the header matches without regard to case";
    EXPECT_TRUE(boxes.empty());
}

TEST_F(KeySetTest, HeaderKeepsTheFileLineEnds) {
    put("[TERM]\r\n[End of Main]\r\n");
    ASSERT_EQ(EnsureKeySetSection(path.c_str(), "dos"), 1);
    EXPECT_EQ(contents(), "[TERM]\r\n[KEYS-dos]\r\n[End of Main]\r\n");
}

TEST_F(KeySetTest, SaveFailuresLeaveTheFileWhole) {
    put("[TERM]\nHOST=x\n");
    FindKeyEntry(38)->definedVariants = 1;
    EXPECT_EQ(SaveKeySet(ctx.get(), "mine"), 0);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Keys update failed!") << "no [End of Main]";
    EXPECT_EQ(contents(), "[TERM]\nHOST=x\n");
    // The first box is still in the list, hence back() for the second message.
    unlink(path.c_str());
    EXPECT_EQ(SaveKeySet(ctx.get(), "mine"), 0);
    EXPECT_EQ(boxes.back(), "Host update failed!") << "no settings file";
    put(kMain);
    SetSettingsReadOnly(true);
    EXPECT_EQ(SaveKeySet(ctx.get(), "mine"), 0);
    EXPECT_EQ(contents(), kMain) << "read-only mode writes nothing";
}

TEST_F(KeySetTest, ListsKeySetSections) {
    // The second header lacks its closing bracket and is skipped; the third is listed despite its
    // lower case and the note behind it.
    put(std::string(kMain) + "[KEYS-VT220]\n[KEYS-broken\n[keys-lower] ; note\n[HOST]\n");
    EXPECT_EQ(ListKeySets(path.c_str(), 0), (std::vector<std::string>{"KEYS-VT220", "keys-lower"}));
    // With 1 the KEYS- prefix is cut off; case and file order stay as they are.
    EXPECT_EQ(ListKeySets(path.c_str(), 1), (std::vector<std::string>{"VT220", "lower"}));
}

} // namespace

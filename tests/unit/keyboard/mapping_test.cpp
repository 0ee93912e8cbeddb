// Country mapfiles: the video map, the keyboard map and the mapping switch.
#include "keyboard_fixture.h"

#include "app/keyboard/mapping.h"
#include "platform/atomic_file.h"
#include "platform/msgbox.h"
#include "platform/profile.h"
#include "video/render.h"

#include <Qt>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {

const char kIdentity8[] = "80,81,82,83,84,e0,86,87,88,89,8a,8b,8c,8d,8e,8f";

// Gives each test its own directory and a mapfile path in the session, but no file until put
// writes one. Message boxes are collected in boxes.
class MappingTest : public KeyboardTest {
  protected:
    void SetUp() override {
        KeyboardTest::SetUp();
        char tmpl[] = "/tmp/kelvane-map-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        path = dir + "/german.map";
        std::snprintf(session->mappingFile, sizeof session->mappingFile, "%s", path.c_str());
        emu->mapLoaded = 1;
        SetMessageBoxHook([this](const MessageBoxRecord& r) {
            boxes.push_back(r.text);
            return IDOK;
        });
    }
    void TearDown() override {
        // The hook from SetUp captures this fixture, so it is replaced before the object goes
        // away.
        SetMessageBoxHook([](const MessageBoxRecord&) { return IDCANCEL; });
        unlink(path.c_str());
        rmdir(dir.c_str());
        KeyboardTest::TearDown();
    }
    void put(const std::string& text) { ASSERT_TRUE(ReplaceFileAtomically(path.c_str(), text)); }
    void load() {
        LoadVideoMap(ctx.get());
        LoadKeyMap(ctx.get());
    }
    std::string dir, path;
    std::vector<std::string> boxes;
};

TEST_F(MappingTest, OnlyVideoLinesLeaveMappingNotAllowed) {
    put(std::string("[MAPPING]\nVM-08=") + kIdentity8 + "\n");
    load();
    EXPECT_EQ(emu->videoMap[0x85], 0xe0);
    // The video table is filled all the same; a single KM line, added below, is what allows
    // mapping.
    EXPECT_EQ(emu->mapAllowed, 0);
    put(std::string("[MAPPING]\nVM-08=") + kIdentity8 + "\nKM-01=61\n");
    load();
    EXPECT_EQ(emu->mapAllowed, 1);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(MappingTest, VideoMapShowsMappedBytesOnlyWhileAllowed) {
    // KM-00=00 maps no key, yet its presence is enough to allow mapping.
    put(std::string("[MAPPING]\nVM-08=") + kIdentity8 + "\nKM-00=00\n");
    load();
    ASSERT_EQ(emu->mapAllowed, 1);
    EXPECT_EQ(DisplayChar(emu.get(), 0x85, 0), 0xe0);
    EXPECT_EQ(DisplayChar(emu.get(), 0x86, 0), 0x86);
    // Switching off leaves the file and the session's mapfile name alone; DisplayChar just returns
    // the byte as it came.
    ToggleMapping(window, ctx.get());
    EXPECT_EQ(emu->mapAllowed, 0);
    EXPECT_EQ(DisplayChar(emu.get(), 0x85, 0), 0x85);
}

TEST_F(MappingTest, KeyboardMapByScanCodeAndGroup) {
    // Line 1 starts at scan code 16 (Q); line 8 is the Ctrl group's first.
    put("[MAPPING]\nKM-01=61,77\nKM-05=00,57\nKM-08=00,00,ff\nKM-03=00,00,00,00,00,7a\n");
    load();
    ASSERT_EQ(emu->mapAllowed, 1);
    Press(Qt::Key_Q, 0, "q");
    EXPECT_EQ(Sink().wire, "a");
    Sink().wire.clear();
    Press(Qt::Key_Q, KEYMOD_SHIFT, "Q");
    EXPECT_EQ(Sink().wire, "Q") << "the Shift group has no entry for Q";
    Sink().wire.clear();
    Press(Qt::Key_W, KEYMOD_SHIFT, "W");
    EXPECT_EQ(Sink().wire, "W");
    // The keypad "/" (scan 53, extended) is never mapped, though entry 53 is.
    EXPECT_EQ(emu->keyMap[53], 0x7a);
    // The key data carries the scan code from bit 16 up and the extended flag in bit 24, which
    // alone tells the keypad "/" from the main one.
    EXPECT_EQ(MapKeyChar(ctx.get(), '/', (53u << 16) | (1u << 24)), '/');
    EXPECT_EQ(MapKeyChar(ctx.get(), '/', 53u << 16), 'z');
    // 79 is past the 64 entries of a group and would read the Shift group's entry 15.
    EXPECT_EQ(MapKeyChar(ctx.get(), '1', 79u << 16), '1') << "keypad scan codes are not mapped";
}

TEST_F(MappingTest, CtrlGroupZeroIsNulAnd255IsUnmapped) {
    put("[MAPPING]\nKM-00=00\nKM-09=00,00,ff\n"); // Ctrl group, scan codes 16 to 18
    load();
    unsigned char state[256] = {};
    // MapKeyChar takes no modifiers; it finds Ctrl in the keyboard state, so the test sets that
    // directly.
    state[VK_CONTROL] = KEYSTATE_DOWN;
    SetKeyboardState(state);
    EXPECT_EQ(MapKeyChar(ctx.get(), 0x11, 16u << 16), 0) << "Ctrl group entry 0 gives NUL";
    EXPECT_EQ(MapKeyChar(ctx.get(), 0x12, 18u << 16), 0x12) << "255 leaves the key alone";
    // Ctrl is released again, so that the last check uses the normal group.
    state[VK_CONTROL] = 0;
    SetKeyboardState(state);
    EXPECT_EQ(MapKeyChar(ctx.get(), 'q', 16u << 16), 'q') << "normal entry 0 is no mapping";
}

TEST_F(MappingTest, AllowMappingNeedsAMapfile) {
    session->mappingFile[0] = '\0';
    emu->mapAllowed = 0;
    ToggleMapping(window, ctx.get());
    EXPECT_EQ(emu->mapAllowed, 0);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "A country mapfile has not been defined!\nPlease define one for this host "
                        "in the Phone Directory.");
}

TEST_F(MappingTest, MissingFileGivesIdentityAndZero) {
    load();
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(emu->videoMap[i], i);
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(emu->keyMap[i], 0);
    // Nothing was put, so the loaders found no file: each byte shows as itself, and 0 means no
    // mapping in the normal group.
    EXPECT_EQ(emu->mapAllowed, 0);
}

TEST_F(MappingTest, SaveWritesVideoAndTwelveKeyboardLines) {
    put("[MAPPING]\n");
    for (int i = 0; i < 256; ++i)
        emu->videoMap[i] = (unsigned char)i;
    emu->videoMap[0x85] = 0xe0;
    emu->keyMap[16] = 0x61;
    emu->keyMap[200] = 0x41; // Alt group: read, never written
    ASSERT_EQ(SaveVideoMap(ctx.get()), 1);
    ASSERT_EQ(SaveKeyMap(ctx.get()), 1);
    EXPECT_EQ(ProfileGetText("MAPPING", "VM-08", "", path.c_str()), kIdentity8);
    EXPECT_EQ(ProfileGetText("MAPPING", "KM-01", "", path.c_str()),
              "61,00,00,00,00,00,00,00,00,00,00,00,00,00,00,00");
    // Sixteen two-digit numbers and fifteen commas are 47 characters. KM-12 would start at entry
    // 192, the Alt group.
    EXPECT_EQ(ProfileGetText("MAPPING", "KM-11", "-", path.c_str()).size(), 47u);
    EXPECT_EQ(ProfileGetText("MAPPING", "KM-12", "none", path.c_str()), "none");
}

// The count is that of the leading numbers that could be read. A single digit and a blank after a
// comma are accepted, and reading stops at the first thing that does not fit.
TEST(MapLine, ParsesLikeTheHexPattern) {
    struct Case {
        const char* value;
        int count;
        unsigned char first, last;
    } cases[] = {
        {"00,01,02,03,04,05,06,07,08,09,0a,0b,0c,0d,0e,0f", 16, 0x00, 0x0f},
        {"E0, e1,2", 3, 0xe0, 0x02},
        {"61", 1, 0x61, 0},
        {"123,4", 1, 0x12, 0}, // two digits per number: "3" does not fit
        {"zz", 0, 0, 0},
        {"", 0, 0, 0},
    };
    for (const Case& c : cases) {
        unsigned char out[16] = {};
        EXPECT_EQ(ParseMapLine(c.value, out), c.count) << c.value;
        EXPECT_EQ(out[0], c.first) << c.value;
        // With a count of 0 the index would lie before the array.
        if (c.count > 1) {
            EXPECT_EQ(out[c.count - 1], c.last) << c.value;
        }
    }
}

} // namespace

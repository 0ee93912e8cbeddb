/*
 * Feeds Qt key codes, modifiers and X11 native codes to TranslateQtKey and checks the virtual key
 * and the packed keyData it fills in. WindowsCharacter is tested on its own, with hand-built keys,
 * for the character a key posts. Translating a key also updates the state that GetKeyState reads,
 * and that state outlives a single call, so tests that depend on it or press lock and modifier
 * keys reset it.
 */
#include "platform/keys.h"

#include <Qt>
#include <gtest/gtest.h>

TEST(Keys, QtKeysBecomeVirtualKeysWithScanCodes) {
    struct Case {
        int qtKey;
        unsigned mods;
        int vk;
        int scan;
        // Tells apart keys that share a scan code: the arrow Up and keypad Up both give 0x48, and
        // only the arrow is extended. Enter goes the other way, with the keypad key extended and
        // Return not.
        bool extended;
    } cases[] = {
        {Qt::Key_A, 0, 'A', 0x1E, false},
        {Qt::Key_Exclam, KEYMOD_SHIFT, '1', 0x02, false},
        {Qt::Key_F1, 0, VK_F1, 0x3B, false},
        {Qt::Key_F12, 0, VK_F1 + 11, 0x58, false},
        {Qt::Key_Up, 0, VK_UP, 0x48, true},
        {Qt::Key_Up, KEYMOD_KEYPAD, VK_UP, 0x48, false},
        {Qt::Key_1, KEYMOD_KEYPAD, VK_NUMPAD0 + 1, 0x4F, false},
        {Qt::Key_Enter, KEYMOD_KEYPAD, VK_KEYPAD_ENTER, 0x1C, true},
        {Qt::Key_Slash, KEYMOD_KEYPAD, VK_DIVIDE, 0x35, true},
        {Qt::Key_Delete, 0, VK_DELETE, 0x53, true},
        {Qt::Key_Return, 0, VK_RETURN, 0x1C, false},
    };
    for (const Case& c : cases) {
        VirtualKey k;
        ASSERT_TRUE(TranslateQtKey(c.qtKey, c.mods, 0, false, false, &k)) << c.qtKey;
        EXPECT_EQ(k.vk, c.vk) << c.qtKey;
        // keyData carries the scan code in bits 16 to 23 and the extended flag in bit 24, the
        // layout of a Windows key message's lParam.
        EXPECT_EQ(int((k.keyData >> 16) & 0xff), c.scan) << c.qtKey;
        EXPECT_EQ(((k.keyData >> 24) & 1) != 0, c.extended) << c.qtKey;
    }
}

TEST(Keys, KeyDataFlags) {
    VirtualKey k;
    // The fourth argument marks a release and the fifth an auto-repeat. With Alt held, a release
    // must set both bit 29 and bit 31.
    ASSERT_TRUE(TranslateQtKey(Qt::Key_X, KEYMOD_ALT, 0, true, false, &k));
    EXPECT_TRUE(k.keyData & (1u << 29)) << "Alt context";
    EXPECT_TRUE(k.keyData & (1u << 31)) << "release";
    // evdev right Ctrl (97) arrives as X11 code 105.
    ASSERT_TRUE(TranslateQtKey(Qt::Key_Control, KEYMOD_CONTROL, 105, false, false, &k));
    EXPECT_EQ(k.vk, VK_RIGHT_CONTROL);
    // A key code with no mapping makes the call return false, so callers must check the result
    // before they use k.
    EXPECT_FALSE(TranslateQtKey(0x01234567, 0, 0, false, false, &k));
}

TEST(Keys, WindowsOnlyKeysAndNationalLetters) {
    VirtualKey k;
    ASSERT_TRUE(TranslateQtKey(Qt::Key_Pause, KEYMOD_CONTROL, 0, false, false, &k));
    EXPECT_EQ(k.vk, VK_CANCEL) << "Ctrl+Pause is Break";
    EXPECT_TRUE(k.keyData & (1u << 24));
    ASSERT_TRUE(TranslateQtKey(Qt::Key_Adiaeresis, 0, 8 + 40, false, false, &k));
    // A letter outside the basic set shares VK_OEM_8 with other such characters, so the scan code
    // is what tells them apart: native 48 less the X11 offset of 8 gives 40.
    EXPECT_EQ(k.vk, VK_OEM_8);
    EXPECT_EQ(int((k.keyData >> 16) & 0xff), 40) << "native scan code kept for mapping";
    ASSERT_TRUE(TranslateQtKey(0x20AC, 0, 0, false, false, &k)) << "the euro sign";
    EXPECT_EQ(k.vk, VK_OEM_8);
    // A dead key yields no virtual key by itself, unlike the euro sign above, which is accepted
    // even with native code 0.
    EXPECT_FALSE(TranslateQtKey(Qt::Key_Dead_Acute, 0, 0, false, false, &k));
    ASSERT_TRUE(TranslateQtKey(Qt::Key_Cut, 0, 0, false, false, &k));
    EXPECT_EQ(k.vk, 0xFF);
    EXPECT_EQ(int((k.keyData >> 16) & 0xff), 78);
}

TEST(Keys, KeyboardStateFollowsModifiersAndLocks) {
    // Starts from a known state, since a lock toggled earlier would invert the CapsLock result
    // below.
    ResetKeyboardState();
    VirtualKey k;
    TranslateQtKey(Qt::Key_A, KEYMOD_SHIFT | KEYMOD_CONTROL, 0, false, false, &k);
    // A negative value means the key is down. Shift and Ctrl were never pressed as keys here;
    // their state comes from the modifiers passed with A.
    EXPECT_LT(GetKeyState(VK_SHIFT), 0);
    EXPECT_LT(GetKeyState(VK_CONTROL), 0);
    EXPECT_GE(GetKeyState(VK_MENU), 0);
    // Releasing A with no modifiers also lifts Shift, because the modifiers of each event replace
    // the earlier ones.
    TranslateQtKey(Qt::Key_A, 0, 0, true, false, &k);
    EXPECT_GE(GetKeyState(VK_SHIFT), 0);
    TranslateQtKey(Qt::Key_CapsLock, 0, 0, false, false, &k);
    TranslateQtKey(Qt::Key_CapsLock, 0, 0, false, true, &k); // auto-repeat: no toggle
    TranslateQtKey(Qt::Key_CapsLock, 0, 0, true, false, &k);
    // Exactly 1 means toggled on but no longer held. Had the repeat toggled as well, the lock
    // would be off again.
    EXPECT_EQ(GetKeyState(VK_CAPITAL), 1);
    // An index past the 256 virtual keys reads as 0.
    EXPECT_EQ(GetKeyState(300), 0);
    ResetKeyboardState();
}

TEST(Keys, CharactersAsWindowsTypesThem) {
    struct Case {
        int vk;
        unsigned mods;
        unsigned qtText;
        // The character expected, or -1 when the key posts none. Ctrl keeps the low five bits of a
        // letter or bracket: 'a' (0x61) gives 1 and '[' (0x5B) gives 27, while Ctrl with '2' or
        // ';' posts nothing.
        int posted;
    } cases[] = {
        {VK_DELETE, 0, 127, -1},
        {'2', KEYMOD_CONTROL, '2', -1},
        {'2', 0, '2', '2'},
        {'A', KEYMOD_CONTROL, 1, 1},
        {'A', KEYMOD_CONTROL, 'a', 1},
        {VK_BACK, KEYMOD_CONTROL, 8, 127},
        {VK_RETURN, KEYMOD_CONTROL, 13, 10},
        {VK_KEYPAD_ENTER, KEYMOD_CONTROL, 13, 10},
        {VK_TAB, KEYMOD_CONTROL, 9, -1},
        {VK_SPACE, KEYMOD_CONTROL, ' ', ' '},
        {VK_OEM_4, KEYMOD_CONTROL, '[', 27},
        {VK_OEM_1, KEYMOD_CONTROL, ';', -1},
        {'Q', KEYMOD_CONTROL | KEYMOD_ALT, '@', '@'}, // AltGr
        {VK_BACK, 0, 8, 8},
    };
    for (const Case& c : cases) {
        VirtualKey k{c.vk, 0};
        EXPECT_EQ(WindowsCharacter(k, c.mods, c.qtText), c.posted) << c.vk << " " << c.mods;
    }
}

TEST(Keys, EveryKeyOfTheKeyTableArrives) {
    struct Case {
        int qtKey;
        unsigned mods;
        // Qt reports both Ctrl keys as Key_Control, so only this code separates them: 105 is the
        // right key, 37 the left.
        unsigned native; // X11 code, 0 unknown
        int vk;
        bool extended;
    } cases[] = {
        {Qt::Key_Control, KEYMOD_CONTROL, 8 + 97, VK_RIGHT_CONTROL, true},
        {Qt::Key_Control, KEYMOD_CONTROL, 8 + 29, VK_CONTROL, false},
        {Qt::Key_Print, 0, 0, VK_SNAPSHOT, true},
        {Qt::Key_ScrollLock, 0, 0, VK_SCROLL, false},
        {Qt::Key_Pause, 0, 0, VK_PAUSE, false},
        {Qt::Key_NumLock, 0, 0, VK_NUMLOCK, true},
        {Qt::Key_Clear, KEYMOD_KEYPAD, 0, VK_CLEAR, false},
        {Qt::Key_5, KEYMOD_KEYPAD, 0, VK_NUMPAD0 + 5, false},
        {Qt::Key_Delete, KEYMOD_KEYPAD, 0, VK_DELETE, false},
        {Qt::Key_Comma, KEYMOD_KEYPAD, 0, VK_DECIMAL, false},
        {Qt::Key_Asterisk, KEYMOD_KEYPAD, 0, VK_MULTIPLY, false},
        {Qt::Key_Minus, KEYMOD_KEYPAD, 0, VK_SUBTRACT, false},
        {Qt::Key_Plus, KEYMOD_KEYPAD, 0, VK_ADD, false},
        {Qt::Key_F13, 0, 0, VK_F1 + 12, false},
        {Qt::Key_F24, 0, 0, VK_F24, false},
        {Qt::Key_PageUp, KEYMOD_KEYPAD, 0, VK_PRIOR, false},
        {Qt::Key_PageUp, 0, 0, VK_PRIOR, true},
    };
    for (const Case& c : cases) {
        VirtualKey k;
        ASSERT_TRUE(TranslateQtKey(c.qtKey, c.mods, c.native, false, false, &k)) << c.qtKey;
        EXPECT_EQ(k.vk, c.vk) << c.qtKey;
        EXPECT_EQ(((k.keyData >> 24) & 1) != 0, c.extended) << c.qtKey;
    }
    // The presses above have no releases and include lock keys, so their state would otherwise
    // carry over into later tests.
    ResetKeyboardState();
}

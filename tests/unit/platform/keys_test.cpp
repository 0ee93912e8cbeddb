#include "platform/keys.h"

#include <Qt>
#include <gtest/gtest.h>

TEST(Keys, QtKeysBecomeVirtualKeysWithScanCodes) {
    struct Case {
        int qtKey;
        unsigned mods;
        int vk;
        int scan;
        bool extended;
    } cases[] = {
        {Qt::Key_A, 0, 'A', 0x1E, false},
        {Qt::Key_Exclam, KEYMOD_SHIFT, '1', 0x02, false},
        {Qt::Key_F1, 0, VK_F1, 0x3B, false},
        {Qt::Key_F12, 0, VK_F1 + 11, 0x58, false},
        {Qt::Key_Up, 0, VK_UP, 0x48, true},
        {Qt::Key_Up, KEYMOD_KEYPAD, VK_UP, 0x48, false},
        {Qt::Key_1, KEYMOD_KEYPAD, VK_NUMPAD0 + 1, 0x4F, false},
        {Qt::Key_Enter, KEYMOD_KEYPAD, VK_KEYPAD_ENTER_DESIGN, 0x1C, true},
        {Qt::Key_Slash, KEYMOD_KEYPAD, VK_DIVIDE, 0x35, true},
        {Qt::Key_Delete, 0, VK_DELETE, 0x53, true},
        {Qt::Key_Return, 0, VK_RETURN, 0x1C, false},
    };
    for (const Case& c : cases) {
        VirtualKey k;
        ASSERT_TRUE(TranslateQtKey(c.qtKey, c.mods, 0, false, false, &k)) << c.qtKey;
        EXPECT_EQ(k.vk, c.vk) << c.qtKey;
        EXPECT_EQ(int((k.keyData >> 16) & 0xff), c.scan) << c.qtKey;
        EXPECT_EQ(((k.keyData >> 24) & 1) != 0, c.extended) << c.qtKey;
    }
}

TEST(Keys, KeyDataFlags) {
    VirtualKey k;
    ASSERT_TRUE(TranslateQtKey(Qt::Key_X, KEYMOD_ALT, 0, true, false, &k));
    EXPECT_TRUE(k.keyData & (1u << 29)) << "Alt context";
    EXPECT_TRUE(k.keyData & (1u << 31)) << "release";
    // evdev right Ctrl (97) arrives as X11 code 105.
    ASSERT_TRUE(TranslateQtKey(Qt::Key_Control, KEYMOD_CONTROL, 105, false, false, &k));
    EXPECT_EQ(k.vk, VK_RCONTROL_DESIGN);
    EXPECT_FALSE(TranslateQtKey(0x01234567, 0, 0, false, false, &k));
}

TEST(Keys, WindowsOnlyKeysAndNationalLetters) {
    VirtualKey k;
    ASSERT_TRUE(TranslateQtKey(Qt::Key_Pause, KEYMOD_CONTROL, 0, false, false, &k));
    EXPECT_EQ(k.vk, VK_CANCEL) << "Ctrl+Pause is Break";
    EXPECT_TRUE(k.keyData & (1u << 24));
    ASSERT_TRUE(TranslateQtKey(Qt::Key_Adiaeresis, 0, 8 + 40, false, false, &k));
    EXPECT_EQ(k.vk, VK_OEM_8);
    EXPECT_EQ(int((k.keyData >> 16) & 0xff), 40) << "native scan code kept for mapping";
    ASSERT_TRUE(TranslateQtKey(Qt::Key_Cut, 0, 0, false, false, &k));
    EXPECT_EQ(k.vk, 0xFF);
    EXPECT_EQ(int((k.keyData >> 16) & 0xff), 78);
}

TEST(Keys, KeyboardStateFollowsModifiersAndLocks) {
    ResetKeyboardState();
    VirtualKey k;
    TranslateQtKey(Qt::Key_A, KEYMOD_SHIFT | KEYMOD_CONTROL, 0, false, false, &k);
    EXPECT_LT(GetKeyState(VK_SHIFT), 0);
    EXPECT_LT(GetKeyState(VK_CONTROL), 0);
    EXPECT_GE(GetKeyState(VK_MENU), 0);
    TranslateQtKey(Qt::Key_A, 0, 0, true, false, &k);
    EXPECT_GE(GetKeyState(VK_SHIFT), 0);
    TranslateQtKey(Qt::Key_CapsLock, 0, 0, false, false, &k);
    TranslateQtKey(Qt::Key_CapsLock, 0, 0, false, true, &k); // auto-repeat: no toggle
    TranslateQtKey(Qt::Key_CapsLock, 0, 0, true, false, &k);
    EXPECT_EQ(GetKeyState(VK_CAPITAL), 1);
    EXPECT_EQ(GetKeyState(300), 0);
    ResetKeyboardState();
}

TEST(Keys, CharactersWindowsWouldNotType) {
    VirtualKey del{VK_DELETE, 0}, two{'2', 0}, a{'A', 0};
    EXPECT_FALSE(KeyTypesCharacter(del, 0, 127));
    EXPECT_FALSE(KeyTypesCharacter(two, KEYMOD_CONTROL, '2'));
    EXPECT_TRUE(KeyTypesCharacter(two, 0, '2'));
    EXPECT_TRUE(KeyTypesCharacter(a, KEYMOD_CONTROL, 1));
}

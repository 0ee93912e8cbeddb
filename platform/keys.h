// Qt key events to the virtual keys and key data the keyboard code expects:
// PC scan code in bits 16-23, extended-key bit 24, Alt context bit 29,
// previous-state bit 30 (auto-repeat) and transition bit 31 (release).
#pragma once
#include <cstdint>

enum : int {
    VK_CANCEL = 0x03,
    VK_BACK = 0x08,
    VK_TAB = 0x09,
    VK_CLEAR = 0x0C,
    VK_RETURN = 0x0D,
    VK_SHIFT = 0x10,
    VK_CONTROL = 0x11,
    VK_MENU = 0x12,
    VK_PAUSE = 0x13,
    VK_CAPITAL = 0x14,
    VK_ESCAPE = 0x1B,
    VK_SPACE = 0x20,
    VK_PRIOR = 0x21,
    VK_NEXT = 0x22,
    VK_END = 0x23,
    VK_HOME = 0x24,
    VK_LEFT = 0x25,
    VK_UP = 0x26,
    VK_RIGHT = 0x27,
    VK_DOWN = 0x28,
    VK_SNAPSHOT = 0x2C,
    VK_INSERT = 0x2D,
    VK_DELETE = 0x2E,
    VK_HELP = 0x2F,
    VK_NUMPAD0 = 0x60,
    VK_MULTIPLY = 0x6A,
    VK_ADD = 0x6B,
    VK_SEPARATOR = 0x6C,
    VK_SUBTRACT = 0x6D,
    VK_DECIMAL = 0x6E,
    VK_DIVIDE = 0x6F,
    VK_F1 = 0x70,
    VK_F24 = 0x87,
    VK_NUMLOCK = 0x90,
    VK_SCROLL = 0x91,
    VK_OEM_1 = 0xBA,
    VK_OEM_PLUS = 0xBB,
    VK_OEM_COMMA = 0xBC,
    VK_OEM_MINUS = 0xBD,
    VK_OEM_PERIOD = 0xBE,
    VK_OEM_2 = 0xBF,
    VK_OEM_3 = 0xC0,
    VK_OEM_4 = 0xDB,
    VK_OEM_5 = 0xDC,
    VK_OEM_6 = 0xDD,
    VK_OEM_7 = 0xDE,
    VK_OEM_8 = 0xDF,
    VK_OEM_102 = 0xE2,
    // Our own numbers for keys Windows does not tell apart.
    VK_RIGHT_CONTROL = 171,
    VK_KEYPAD_ENTER = 213,
};

struct VirtualKey {
    int vk = 0;
    std::uint32_t keyData = 0;
};

// Modifier state as the keyboard code sees it.
enum : unsigned { KEYMOD_SHIFT = 1, KEYMOD_CONTROL = 2, KEYMOD_ALT = 4, KEYMOD_KEYPAD = 8 };

// qtKey is a Qt::Key value; nativeScanCode the X11/evdev code (0 if unknown).
// Returns false for keys that have no virtual key.
bool TranslateQtKey(int qtKey, unsigned modifiers, std::uint32_t nativeScanCode, bool release,
                    bool autoRepeat, VirtualKey* out);
// The character message Windows would post after this key-down, given the
// character ch that Qt's text has for it; -1 when Windows posts none. Delete
// types nothing; with Ctrl (and not AltGr) Backspace types DEL, Return LF,
// letters and [ \ ] their control codes, Space itself, and Tab and the
// digits nothing. The widget posts WM_CHAR with this value.
int WindowsCharacter(const VirtualKey& key, unsigned modifiers, unsigned ch);

// The program's keyboard state, one byte per virtual key as on Windows: bit 7
// while the key is held, bit 0 for the toggle of Caps, Num and Scroll Lock.
// TranslateQtKey keeps it up to date; the lock toggles follow presses of the
// lock keys and whatever the program sets, as the host cannot be asked.
enum : unsigned char { KEYSTATE_DOWN = 0x80, KEYSTATE_TOGGLED = 0x01 };
// Negative while held; bit 0 the toggle (Windows' GetKeyState contract).
short GetKeyState(int vk);
void GetKeyboardState(unsigned char state[256]);
void SetKeyboardState(const unsigned char state[256]);
// Clears every held key and toggle (tests, focus loss).
void ResetKeyboardState();

#include "platform/keys.h"

#include <Qt>

#include <cstring>

namespace {

unsigned char keyState[256];

bool isModifierKey(int vk) {
    return vk == VK_SHIFT || vk == VK_CONTROL || vk == VK_MENU || vk == VK_RIGHT_CONTROL;
}

// Held bits of the modifiers come from the event's own modifier mask, except
// for the modifier key itself, whose press or release is the news.
void recordKey(int vk, unsigned modifiers, bool release, bool autoRepeat) {
    auto hold = [](int k, bool down) {
        keyState[k] = (unsigned char)((keyState[k] & ~KEYSTATE_DOWN) | (down ? KEYSTATE_DOWN : 0));
    };
    if (!isModifierKey(vk)) {
        hold(VK_SHIFT, (modifiers & KEYMOD_SHIFT) != 0);
        hold(VK_CONTROL, (modifiers & KEYMOD_CONTROL) != 0);
        hold(VK_MENU, (modifiers & KEYMOD_ALT) != 0);
    }
    int k = vk == VK_RIGHT_CONTROL ? VK_CONTROL : vk;
    if (k == VK_KEYPAD_ENTER) k = VK_RETURN;
    if (k < 0 || k > 255) return;
    hold(k, !release);
    bool lock = k == VK_CAPITAL || k == VK_NUMLOCK || k == VK_SCROLL;
    if (lock && !release && !autoRepeat) keyState[k] ^= KEYSTATE_TOGGLED;
}

struct KeyRow {
    int qtKey;
    bool keypad; // the row applies only to keys of the keypad
    int vk;
    int scan;
    bool extended;
};

// One row per key: Qt key, keypad flag, virtual key, PC scan code, extended.
// Keypad digits arrive from Qt as digits (NumLock on) or as cursor keys
// (NumLock off); both map to the keypad's own scan codes.
const KeyRow keyTable[] = {
    {Qt::Key_Escape, false, VK_ESCAPE, 0x01, false},
    {Qt::Key_Backspace, false, VK_BACK, 0x0E, false},
    {Qt::Key_Tab, false, VK_TAB, 0x0F, false},
    {Qt::Key_Backtab, false, VK_TAB, 0x0F, false},
    {Qt::Key_Return, false, VK_RETURN, 0x1C, false},
    {Qt::Key_Enter, true, VK_RETURN, 0x1C, true},
    {Qt::Key_Enter, false, VK_RETURN, 0x1C, true},
    {Qt::Key_Space, false, VK_SPACE, 0x39, false},
    {Qt::Key_Shift, false, VK_SHIFT, 0x2A, false},
    {Qt::Key_Control, false, VK_CONTROL, 0x1D, false},
    {Qt::Key_Alt, false, VK_MENU, 0x38, false},
    {Qt::Key_Pause, false, VK_PAUSE, 0x45, false},
    {Qt::Key_CapsLock, false, VK_CAPITAL, 0x3A, false},
    {Qt::Key_NumLock, false, VK_NUMLOCK, 0x45, true},
    {Qt::Key_ScrollLock, false, VK_SCROLL, 0x46, false},
    {Qt::Key_Print, false, VK_SNAPSHOT, 0x37, true},
    {Qt::Key_Help, false, VK_HELP, 0x00, false},
    // Keyboards with an LK-450 layout: the extra key beside the keypad
    // arrives as Windows reports it (virtual key 255, scan code 78).
    {Qt::Key_Cut, false, 0xFF, 0x4E, false},
    // Editing and cursor block (extended).
    {Qt::Key_Insert, false, VK_INSERT, 0x52, true},
    {Qt::Key_Delete, false, VK_DELETE, 0x53, true},
    {Qt::Key_Home, false, VK_HOME, 0x47, true},
    {Qt::Key_End, false, VK_END, 0x4F, true},
    {Qt::Key_PageUp, false, VK_PRIOR, 0x49, true},
    {Qt::Key_PageDown, false, VK_NEXT, 0x51, true},
    {Qt::Key_Left, false, VK_LEFT, 0x4B, true},
    {Qt::Key_Up, false, VK_UP, 0x48, true},
    {Qt::Key_Right, false, VK_RIGHT, 0x4D, true},
    {Qt::Key_Down, false, VK_DOWN, 0x50, true},
    // Keypad with NumLock off: the same virtual keys, not extended.
    {Qt::Key_Insert, true, VK_INSERT, 0x52, false},
    {Qt::Key_Delete, true, VK_DELETE, 0x53, false},
    {Qt::Key_Home, true, VK_HOME, 0x47, false},
    {Qt::Key_End, true, VK_END, 0x4F, false},
    {Qt::Key_PageUp, true, VK_PRIOR, 0x49, false},
    {Qt::Key_PageDown, true, VK_NEXT, 0x51, false},
    {Qt::Key_Left, true, VK_LEFT, 0x4B, false},
    {Qt::Key_Up, true, VK_UP, 0x48, false},
    {Qt::Key_Right, true, VK_RIGHT, 0x4D, false},
    {Qt::Key_Down, true, VK_DOWN, 0x50, false},
    {Qt::Key_Clear, true, VK_CLEAR, 0x4C, false},
    // Keypad with NumLock on.
    {Qt::Key_0, true, VK_NUMPAD0 + 0, 0x52, false},
    {Qt::Key_1, true, VK_NUMPAD0 + 1, 0x4F, false},
    {Qt::Key_2, true, VK_NUMPAD0 + 2, 0x50, false},
    {Qt::Key_3, true, VK_NUMPAD0 + 3, 0x51, false},
    {Qt::Key_4, true, VK_NUMPAD0 + 4, 0x4B, false},
    {Qt::Key_5, true, VK_NUMPAD0 + 5, 0x4C, false},
    {Qt::Key_6, true, VK_NUMPAD0 + 6, 0x4D, false},
    {Qt::Key_7, true, VK_NUMPAD0 + 7, 0x47, false},
    {Qt::Key_8, true, VK_NUMPAD0 + 8, 0x48, false},
    {Qt::Key_9, true, VK_NUMPAD0 + 9, 0x49, false},
    {Qt::Key_Period, true, VK_DECIMAL, 0x53, false},
    {Qt::Key_Comma, true, VK_DECIMAL, 0x53, false},
    {Qt::Key_Asterisk, true, VK_MULTIPLY, 0x37, false},
    {Qt::Key_Plus, true, VK_ADD, 0x4E, false},
    {Qt::Key_Minus, true, VK_SUBTRACT, 0x4A, false},
    {Qt::Key_Slash, true, VK_DIVIDE, 0x35, true},
    // Main block punctuation (US layout positions).
    {Qt::Key_Semicolon, false, VK_OEM_1, 0x27, false},
    {Qt::Key_Colon, false, VK_OEM_1, 0x27, false},
    {Qt::Key_Equal, false, VK_OEM_PLUS, 0x0D, false},
    {Qt::Key_Plus, false, VK_OEM_PLUS, 0x0D, false},
    {Qt::Key_Comma, false, VK_OEM_COMMA, 0x33, false},
    {Qt::Key_Less, false, VK_OEM_COMMA, 0x33, false},
    {Qt::Key_Minus, false, VK_OEM_MINUS, 0x0C, false},
    {Qt::Key_Underscore, false, VK_OEM_MINUS, 0x0C, false},
    {Qt::Key_Period, false, VK_OEM_PERIOD, 0x34, false},
    {Qt::Key_Greater, false, VK_OEM_PERIOD, 0x34, false},
    {Qt::Key_Slash, false, VK_OEM_2, 0x35, false},
    {Qt::Key_Question, false, VK_OEM_2, 0x35, false},
    {Qt::Key_QuoteLeft, false, VK_OEM_3, 0x29, false},
    {Qt::Key_AsciiTilde, false, VK_OEM_3, 0x29, false},
    {Qt::Key_BracketLeft, false, VK_OEM_4, 0x1A, false},
    {Qt::Key_BraceLeft, false, VK_OEM_4, 0x1A, false},
    {Qt::Key_Backslash, false, VK_OEM_5, 0x2B, false},
    {Qt::Key_Bar, false, VK_OEM_5, 0x2B, false},
    {Qt::Key_BracketRight, false, VK_OEM_6, 0x1B, false},
    {Qt::Key_BraceRight, false, VK_OEM_6, 0x1B, false},
    {Qt::Key_Apostrophe, false, VK_OEM_7, 0x28, false},
    {Qt::Key_QuoteDbl, false, VK_OEM_7, 0x28, false},
};

// Scan codes of the letter and digit rows.
const char letterScan[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                             0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                             0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
const char digitScan[10] = {0x0B, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A};
// Shifted digits on a US keyboard, to find the key under them.
const int shiftedDigits[10] = {Qt::Key_ParenRight,  Qt::Key_Exclam,    Qt::Key_At,
                               Qt::Key_NumberSign,  Qt::Key_Dollar,    Qt::Key_Percent,
                               Qt::Key_AsciiCircum, Qt::Key_Ampersand, Qt::Key_Asterisk,
                               Qt::Key_ParenLeft};

const int functionScan[12] = {0x3B, 0x3C, 0x3D, 0x3E, 0x3F, 0x40,
                              0x41, 0x42, 0x43, 0x44, 0x57, 0x58};

bool lookup(int qtKey, bool keypad, int* vk, int* scan, bool* extended) {
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z && !keypad) {
        *vk = 'A' + (qtKey - Qt::Key_A);
        *scan = letterScan[qtKey - Qt::Key_A];
        *extended = false;
        return true;
    }
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9 && !keypad) {
        *vk = '0' + (qtKey - Qt::Key_0);
        *scan = digitScan[qtKey - Qt::Key_0];
        *extended = false;
        return true;
    }
    for (int d = 0; d < 10 && !keypad; ++d)
        if (qtKey == shiftedDigits[d]) return lookup(Qt::Key_0 + d, false, vk, scan, extended);
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24) {
        int n = qtKey - Qt::Key_F1;
        *vk = VK_F1 + n;
        *scan = n < 12 ? functionScan[n] : 0x64 + (n - 12);
        *extended = false;
        return true;
    }
    for (const KeyRow& r : keyTable) {
        if (r.qtKey == qtKey && r.keypad == keypad) {
            *vk = r.vk;
            *scan = r.scan;
            *extended = r.extended;
            return true;
        }
    }
    if (keypad) return lookup(qtKey, false, vk, scan, extended);
    return false;
}

} // namespace

bool TranslateQtKey(int qtKey, unsigned modifiers, std::uint32_t nativeScanCode, bool release,
                    bool autoRepeat, VirtualKey* out) {
    int vk = 0, scan = 0;
    bool extended = false;
    bool keypad = (modifiers & KEYMOD_KEYPAD) != 0;
    if (!lookup(qtKey, keypad, &vk, &scan, &extended)) {
        // Characters of national layouts (Qt's key code is then the
        // character itself) still type: they arrive as an OEM key with the
        // native scan code. Qt's own special keys start at 0x01000000.
        if (qtKey < 0xA0 || qtKey >= 0x01000000) return false;
        vk = VK_OEM_8;
    }
    // Ctrl+Pause is Break, which Windows reports as VK_CANCEL, extended.
    if (vk == VK_PAUSE && (modifiers & KEYMOD_CONTROL)) {
        vk = VK_CANCEL;
        extended = true;
    }
    // The native code knows left from right (X11/evdev: scan code + 8).
    if (nativeScanCode >= 8 && nativeScanCode < 8 + 0x80) {
        int native = int(nativeScanCode) - 8;
        if (native == 97 && vk == VK_CONTROL) { // evdev KEY_RIGHTCTRL
            vk = VK_RIGHT_CONTROL;
            scan = 0x1D;
            extended = true;
        } else if (native < 0x59) {
            scan = native;
        }
    }
    if (vk == VK_RETURN && keypad) vk = VK_KEYPAD_ENTER;
    std::uint32_t data = 1; // repeat count
    data |= std::uint32_t(scan & 0xff) << 16;
    if (extended) data |= 1u << 24;
    if (modifiers & KEYMOD_ALT) data |= 1u << 29;
    if (autoRepeat || release) data |= 1u << 30;
    if (release) data |= 1u << 31;
    out->vk = vk;
    out->keyData = data;
    recordKey(vk, modifiers, release, autoRepeat);
    return true;
}

int WindowsCharacter(const VirtualKey& key, unsigned modifiers, unsigned ch) {
    int vk = key.vk;
    if (vk == VK_DELETE) return -1;
    bool ctrl = (modifiers & KEYMOD_CONTROL) != 0, alt = (modifiers & KEYMOD_ALT) != 0;
    if (!ctrl || alt) return int(ch);
    if (vk == VK_BACK) return 127;
    if (vk == VK_RETURN || vk == VK_KEYPAD_ENTER) return 10;
    if (vk == VK_TAB || (vk >= '0' && vk <= '9')) return -1;
    if (vk == VK_SPACE) return 32;
    if (vk >= 'A' && vk <= 'Z') return vk - 'A' + 1;
    if (vk == VK_OEM_4) return 27;
    if (vk == VK_OEM_5) return 28;
    if (vk == VK_OEM_6) return 29;
    return ch < 32 ? int(ch) : -1;
}

short GetKeyState(int vk) {
    if (vk < 0 || vk > 255) return 0;
    unsigned char s = keyState[vk];
    return short(((s & KEYSTATE_DOWN) ? 0x8000 : 0) | (s & KEYSTATE_TOGGLED));
}

void GetKeyboardState(unsigned char state[256]) {
    std::memcpy(state, keyState, sizeof keyState);
}
void SetKeyboardState(const unsigned char state[256]) {
    std::memcpy(keyState, state, sizeof keyState);
}
void ResetKeyboardState() {
    std::memset(keyState, 0, sizeof keyState);
}


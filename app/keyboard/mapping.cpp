/*
 * Loads, saves and applies the character maps of a host. Each table is held in the emulator state
 * as 256 bytes and in the mapfile as numbered lines of sixteen, so line n covers entries 16n to
 * 16n + 15. The load functions preset a table, overlay the lines found and then switch mapping on
 * or off through ToggleMapping, which also updates the menu and the window. MapKeyChar looks typed
 * characters up in the keyboard table and does not test mapAllowed itself.
 */
#include "app/keyboard/mapping.h"

#include "app/keyboard/keyaccess.h"
#include "app/keyboard/keyprofile.h"
#include "app/session/commands.h"
#include "app/session/session_control.h"
#include "platform/keys.h"
#include "platform/msgbox.h"
#include "platform/profile.h"
#include "platform/window.h"

#include <cstdio>

namespace {

const char kMapSection[] = "MAPPING";

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Loads lines prefix-00 to prefix-15 into table; true when any was present.
bool loadLines(TerminalContext* ctx, const char* prefix, unsigned char* table) {
    const char* file = KeySession(ctx)->mappingFile;
    bool found = false;
    for (int n = 0; n < 16; ++n) {
        char key[16], value[128];
        std::snprintf(key, sizeof key, "%s-%.2d", prefix, n);
        // A missing or empty line leaves its sixteen entries at the values the caller has preset.
        // "VM-08", for instance, covers bytes 128 to 143.
        if (ProfileGetString(kMapSection, key, "", value, sizeof value, file) == 0) continue;
        ParseMapLine(value, table + 16 * n);
        found = true;
    }
    return found;
}

int saveLines(TerminalContext* ctx, const char* prefix, const unsigned char* table, int lines) {
    const char* file = KeySession(ctx)->mappingFile;
    int ok = 1;
    for (int n = 0; n < lines; ++n) {
        char key[16], value[48];
        std::snprintf(key, sizeof key, "%s-%.2d", prefix, n);
        FormatMapLine(table + 16 * n, value);
        // A failed line does not stop the loop; the remaining lines are still written and the
        // result is 0.
        if (!KeyboardWriteProfile(kMapSection, key, value, file)) ok = 0;
    }
    return ok;
}

void checkMappingMenu(TerminalContext* ctx, int on) {
    if (GetSessionHooks().checkMenuItem)
        GetSessionHooks().checkMenuItem(ctx, CMD_ALLOW_MAPPING, on);
}

// The highest code accepted is 57, below the group size of 64, so group + scan cannot run into the
// next group.
bool mappableScan(int scan) {
    return (scan >= 0 && scan <= 13) || (scan >= 16 && scan <= 27) || (scan >= 30 && scan <= 41) ||
           (scan >= 43 && scan <= 53) || scan == 57;
}

} // namespace

// The numbers are read as "%2x" each: at most two hex digits, blanks before
// them skipped, a comma between; the first item that does not fit ends it.
int ParseMapLine(const char* value, unsigned char out[16]) {
    const char* p = value;
    for (int i = 0; i < 16; ++i) {
        if (i > 0) {
            if (*p != ',') return i;
            ++p;
        }
        while (*p == ' ' || *p == '\t')
            ++p;
        int v = hexDigit(*p);
        if (v < 0) return i;
        ++p;
        int d = hexDigit(*p);
        // A third digit is left for the comma test, which then ends the line: "123,45" stores 0x12
        // and returns 1.
        if (d >= 0) v = v * 16 + d, ++p;
        out[i] = (unsigned char)v;
    }
    return 16;
}

void FormatMapLine(const unsigned char in[16], char out[48]) {
    int n = 0;
    for (int i = 0; i < 16; ++i)
        n += std::snprintf(out + n, std::size_t(48 - n), "%.2x,", in[i]);
    // Fifteen items take 45 characters, and the last call has 3 bytes left for two digits and the
    // NUL. snprintf still returns 3, so n is 48 and the NUL goes to out[47].
    out[n - 1] = '\0';
}

void LoadVideoMap(TerminalContext* ctx) {
    EmulatorState* emu = KeyEmulator(ctx);
    // The identity is the starting point, so bytes without a line in the file are shown unchanged.
    for (int i = 0; i < 256; ++i)
        emu->videoMap[i] = (unsigned char)i;
    // mapAllowed is set to the opposite of the state wanted, because ToggleMapping flips it: when
    // lines are found it goes from 0 to 1 and the menu item is checked.
    emu->mapAllowed = 1;
    if (loadLines(ctx, "VM", emu->videoMap)) emu->mapAllowed = 0;
    ToggleMapping(nullptr, ctx);
}

void LoadKeyMap(TerminalContext* ctx) {
    EmulatorState* emu = KeyEmulator(ctx);
    for (int i = 0; i < 256; ++i)
        emu->keyMap[i] = 0;
    emu->mapAllowed = 1;
    if (loadLines(ctx, "KM", emu->keyMap)) emu->mapAllowed = 0;
    ToggleMapping(nullptr, ctx);
}

int SaveVideoMap(TerminalContext* ctx) {
    return saveLines(ctx, "VM", KeyEmulator(ctx)->videoMap, 16);
}
int SaveKeyMap(TerminalContext* ctx) {
    // Twelve lines are 192 entries, which is exactly where KEYMAP_ALT begins.
    return saveLines(ctx, "KM", KeyEmulator(ctx)->keyMap, 12);
}

int CheckMapFileNamed(HWND window, TerminalContext* ctx) {
    // Only the name is tested, not whether the file exists.
    if (KeySession(ctx)->mappingFile[0]) return 1;
    MessageBox(window,
               "A country mapfile has not been defined!\nPlease define one for this host in the "
               "Phone Directory.",
               "Kelvane", MB_OK | MB_ICONWARNING);
    return 0;
}

void ToggleMapping(HWND window, TerminalContext* ctx) {
    EmulatorState* emu = KeyEmulator(ctx);
    if (emu->mapAllowed) {
        emu->mapAllowed = 0;
        checkMappingMenu(ctx, 0);
    } else {
        // Only switching on needs a mapfile. A refusal returns with mapping still off and skips
        // the repaint.
        if (!CheckMapFileNamed(window, ctx)) return;
        emu->mapAllowed = 1;
        checkMappingMenu(ctx, 1);
    }
    if (ctx->connected && ctx->window) InvalidateRect(ctx->window, nullptr);
}

int MapKeyChar(TerminalContext* ctx, int ch, std::uint32_t keyData) {
    int scan = ScanCodeOfData(keyData);
    // The keypad "/" shares scan code 53 with a key of the main block; only the extended bit tells
    // them apart.
    if (scan == 53 && ExtendedOfData(keyData)) return ch; // keypad "/"
    if (!mappableScan(scan)) return ch;
    int ctrl = CtrlHeld();
    int group = KEYMAP_NORMAL;
    // The low bit of GetKeyState is the toggle state, so Caps Lock selects the Shift group for
    // digits and signs too. Shift goes before Ctrl, and Ctrl before Alt.
    if (ShiftHeld() || (GetKeyState(VK_CAPITAL) & 1))
        group = KEYMAP_SHIFT;
    else if (ctrl)
        group = KEYMAP_CTRL;
    else if (AltOfData(keyData))
        group = KEYMAP_ALT;
    // Shift with scan 30 reads entry 64 + 30 = 94, the fifteenth number of line "KM-05".
    int m = KeyEmulator(ctx)->keyMap[group + scan];
    // With Ctrl held, 255 means no mapping and 0 is a character to send; otherwise 0 means no
    // mapping.
    if (ctrl) return m != 255 ? m : ch;
    return m != 0 ? m : ch;
}

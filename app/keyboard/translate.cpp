// TranslateKey: a table row's variant, rewritten for the emulator's modes
// unless the user redefined the row's plain variant.
#include "app/keyboard/translate.h"

#include "app/keyboard/keyaccess.h"
#include "app/keyboard/keystate.h"
#include "app/keyboard/keystring.h"
#include "app/keyboard/keytable.h"

#include <cstdio>
#include <cstring>

namespace {

void setText(char* text, const char* value) {
    std::snprintf(text, kKeyVariantSize, "%s", value);
}

bool isKeypadDigit(int vk) {
    return vk >= 96 && vk <= 105;
}
bool isArrow(int vk) {
    return vk >= 37 && vk <= 40;
}

void rewriteForModes(TerminalContext* ctx, int vk, int ctrl, int shift, int numLock, int alt,
                     int keypadClass, char* text) {
    EmulatorState* emu = KeyEmulator(ctx);
    int noAppMode = KeySession(ctx)->noAppMode;
    if (emu->keypadApp && keypadClass == 2 && !ctrl && !alt && !shift && !noAppMode) {
        static const char finals[] = "pqrstuvwxy";
        if (isKeypadDigit(vk)) std::snprintf(text, kKeyVariantSize, "^[O%c", finals[vk - 96]);
        if (vk == 110) setText(text, "^[On");
    }
    if (emu->keypadApp && keypadClass == 1 && !noAppMode) {
        if (vk == 213) setText(text, "^[OM");
        if (vk == 107) setText(text, "^[Ol");
        if (vk == 109) setText(text, "^[Om");
    }
    if (vk == 213 && emu->vt52Mode) setText(text, numLock ? "^M" : "^[?M");
    if (vk == 107 && numLock) setText(text, ",");
    if (emu->vt52Mode && vk >= 96 && vk <= 110 && std::strlen(text) >= 3) text[2] = '?';
    if (vk == 46) setText(text, "\x7f");
    if (emu->vt52Mode && vk >= 112 && vk <= 115) {
        static const char* const vt52F[] = {"^[P", "^[Q", "^[R", "^[S"};
        setText(text, vt52F[vk - 112]);
    }
    if (isArrow(vk) && std::strlen(text) >= 3) {
        if (emu->vt52Mode)
            std::memmove(text + 2, text + 3, std::strlen(text + 3) + 1);
        else
            text[2] = emu->cursorKeysApp ? 'O' : '[';
    }
}

// A redefined arrow, Home or End of a set that follows the cursor-key mode:
// its plain CSI text (ESC [ and one letter) becomes SS3 in application
// mode and, for the arrows, ESC and the letter in VT52 mode. Texts with
// parameters (modified keys) stay as they are, as xterm sends them.
void followCursorMode(TerminalContext* ctx, int vk, char* text) {
    if (!isArrow(vk) && vk != 35 && vk != 36) return;
    if (std::strlen(text) != 4 || std::strncmp(text, "^[[", 3) != 0) return;
    EmulatorState* emu = KeyEmulator(ctx);
    if (emu->vt52Mode && isArrow(vk))
        std::memmove(text + 2, text + 3, 2);
    else if (emu->cursorKeysApp && !emu->vt52Mode)
        text[2] = 'O';
}

} // namespace

int IsVtKeypadEmulation(int emulation) {
    return emulation == 5 || emulation == 10 || emulation == 11 || emulation == 13;
}

int TranslateKey(TerminalContext* ctx, int virtualKey, int ctrl, int shift, int numLock, int alt,
                 int keypadClass, char* out, int size) {
    if (size > 0) out[0] = '\0';
    KeyTableEntry* e = FindKeyEntry(virtualKey);
    if (!e) return -1;
    char text[kKeyVariantSize];
    PickKeyVariant(e->text, ctrl, shift, numLock, alt, text, sizeof text);
    if (!(e->definedVariants & 1))
        rewriteForModes(ctx, virtualKey, ctrl, shift, numLock, alt, keypadClass, text);
    else if (KeyboardStateOf(ctx)->followCursorMode)
        followCursorMode(ctx, virtualKey, text);
    const char* rest = text;
    int kind = ClassifyKeyText(text, &rest);
    if (size > 0) std::snprintf(out, std::size_t(size), "%s", rest);
    return kind;
}

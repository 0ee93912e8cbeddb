// Navigation and editing keys: keypad keys with NumLock off come back to
// their keypad rows, Backspace may send DEL, Return follows NEWLINE.
#include "app/keyboard/keyaccess.h"
#include "app/keyboard/keystate.h"
#include "app/keyboard/keystring.h"
#include "app/keyboard/translate.h"

#include <cstring>

namespace {

// The keypad key a navigation key stands for when it came from the keypad.
int keypadKeyOfNavigation(int vk) {
    switch (vk) {
    case 12:
        return 101;
    case 33:
        return 105;
    case 34:
        return 99;
    case 35:
        return 97;
    case 36:
        return 103;
    case 37:
        return 100;
    case 38:
        return 104;
    case 39:
        return 102;
    case 40:
        return 98;
    case 45:
        return 96;
    case 46:
        return 110;
    }
    return vk;
}

} // namespace

int SendNavigationKey(HWND window, TerminalContext* ctx, int vk, int shift, int ctrl, int caps,
                      int alt, int extended) {
    (void)caps; // read with the other modifiers; no row depends on it
    KeyboardState* ks = KeyboardStateOf(ctx);
    int keypadClass = IsVtKeypadEmulation(ctx->emulationSetting);
    if (!ks->numLockOn && !extended) {
        vk = keypadKeyOfNavigation(vk);
        if (keypadClass) keypadClass = 2;
    }
    if (!ks->keyCaptureWindow && ctx->backSpaceSendsDel && vk == 8) {
        const unsigned char del = 127;
        SendKeyBytes(ctx, &del, 1);
        return 1;
    }
    if (vk == 13 && extended) vk = 213;
    char text[kKeyVariantSize + 4];
    int kind =
        TranslateKey(ctx, vk, ctrl, shift, ks->numLockOn, alt, keypadClass, text, kKeyVariantSize);
    if (kind < 0) return 0;
    // An empty text sends nothing (the dialog still shows that it is empty).
    if (!text[0] && kind != KEY_SEND_ESCAPE_PREFIXED) {
        if (ks->keyCaptureWindow) SendKeyText(window, ctx, kind, text);
        return 0;
    }
    if (std::strcmp(text, "^M") == 0) {
        if (ctx->newLineSend == 1) std::strcat(text, "^J");
        if (ctx->newLineSend == 2) std::strcpy(text, "^J");
    }
    SendKeyText(window, ctx, kind, text);
    return 1;
}

// HandleKeyMessage: what each key-down and character message of the
// terminal window does, in the order the tests below depend on.
#include "app/keyboard/keyaccess.h"
#include "app/keyboard/keyout.h"
#include "app/keyboard/keystate.h"
#include "app/keyboard/keystring.h"
#include "app/keyboard/keytable.h"
#include "app/keyboard/mapping.h"
#include "app/keyboard/translate.h"
#include "app/session/transport.h"
#include "platform/keys.h"
#include "platform/window.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr int kConnectCommand = 305;

int keypadClassOf(TerminalContext* ctx) {
    return IsVtKeypadEmulation(ctx->emulationSetting);
}

// Step D': a table key with the live Ctrl and Shift, our NumLock, no Alt.
int sendTableKey(HWND window, TerminalContext* ctx, int vk) {
    // HandleKeyMessage turns right Ctrl into VK_CONTROL, and handleKeyDown stops the left one, so
    // a VK_CONTROL arriving here is looked up under the right key's own number.
    if (vk == VK_CONTROL) vk = VK_KEY_RCONTROL;
    char text[kKeyVariantSize];
    int kind = TranslateKey(ctx, vk, CtrlHeld(), ShiftHeld(), KeyboardStateOf(ctx)->numLockOn, 0,
                            keypadClassOf(ctx), text, sizeof text);
    // Returning 0 tells the caller that the key has no text, so it can try its next step. An empty
    // text still counts as defined when its kind is the escape-prefixed one.
    if (kind < 0 || (!text[0] && kind != KEY_SEND_ESCAPE_PREFIXED)) return 0;
    // A Scroll Lock key that sends text must not also leave its light on, so its toggle bit is
    // cleared before the send.
    if (vk == VK_SCROLL) {
        unsigned char state[256];
        GetKeyboardState(state);
        state[VK_SCROLL] &= (unsigned char)~KEYSTATE_TOGGLED;
        SetKeyboardState(state);
    }
    SendKeyText(window, ctx, kind, text);
    return 1;
}

// The keypad virtual key of a character typed on the keypad, or 0.
int keypadKeyOf(int ch) {
    // The digits run on from virtual key 96, so '7' becomes 96 + 7 = 103.
    if (ch >= '0' && ch <= '9') return 96 + (ch - '0');
    switch (ch) {
    case '*':
        return 106;
    case '+':
        return 107;
    // Both signs lead to the one decimal key, because the keypad types a comma on some layouts and
    // a period on others.
    case ',':
    case '.':
        return 110;
    case '-':
        return 109;
    case '/':
        return 111;
    }
    return 0;
}

void showScanCode(TerminalContext* ctx, int key, std::uint32_t keyData) {
    if (!KeySession(ctx)->showScanCodes) return;
    char text[64];
    std::snprintf(text, sizeof text, "Scan Code = %d, Key=%d", ScanCodeOfData(keyData), key);
    KeyOut().setStatusText(ctx, text);
}

// The special cases come first and each ends the handling; what passes them all is mapped and sent
// as typed. A result of 0 can come only from a keypad character whose key has no text in the
// table.
int handleCharacter(HWND window, TerminalContext* ctx, int ch, std::uint32_t keyData) {
    EmulatorState* emu = KeyEmulator(ctx);
    int ctrl = CtrlHeld(), ext = ExtendedOfData(keyData), scan = ScanCodeOfData(keyData);
    if (emu->scrollbackCount != 0) KeyOut().showLiveScreen(ctx);
    if (ctrl && ch == 32) return SendTypedChar(ctx, 0), 1;
    if (ctrl && ch == 31) return SendTypedChar(ctx, 31), 1;
    if (ctrl && ch == '^') return 1;
    // Ctrl with keypad Enter gives 10 with the extended bit and is dropped here. Ctrl+J gives the
    // same 10 without that bit and goes on to the host.
    if (ctrl && ch == 10 && ext) return 1;
    if (!ctrl && (ch == 13 || ch == 8 || ch == 9)) return 1; // sent from the key-down
    if (ctrl && ch == 127) return 1;
    // A table text for Escape wins; without one the 27 falls through and is sent as an ordinary
    // character.
    if (ch == 27 && !ext && sendTableKey(window, ctx, 27)) return 1;
    // Scan code 53 is the slash of both the main block and the keypad, so only the extended bit
    // tells them apart.
    bool keypadOperator = (scan == 53 && ext) || scan == 55 || scan == 74 || scan == 78;
    bool keypadDigit = KeyboardStateOf(ctx)->numLockOn && scan >= 71 && scan <= 83;
    if ((keypadOperator || keypadDigit) && keypadKeyOf(ch))
        return sendTableKey(window, ctx, keypadKeyOf(ch));
    unsigned char typed = (unsigned char)ch;
    // Mapping works on the single byte and so must come before SendTypedCharacter, which may turn
    // that byte into several.
    if (emu->mapAllowed && emu->mapLoaded) typed = (unsigned char)MapKeyChar(ctx, typed, keyData);
    SendTypedCharacter(ctx, typed);
    return 1;
}

// Alt-meta mode: Alt+key sends ESC ESC N and the key's character.
int sendAltMeta(HWND window, TerminalContext* ctx, int vk) {
    char c = 0;
    // Letters follow Shift: 'A' is 65, and without Shift 65 + 32 = 97 gives 'a'. Digits and
    // punctuation below ignore Shift; for instance 188 picks index 2, the comma.
    if (vk >= 'A' && vk <= 'Z') c = char(ShiftHeld() ? vk : vk + 32);
    if (vk >= '0' && vk <= '9') c = char(vk);
    if (vk >= 186 && vk <= 192) c = ";=,-./~"[vk - 186];
    if (vk >= 220 && vk <= 222) c = "\\]'"[vk - 220];
    if (!c) return 0;
    // The escape-prefixed kind supplies the first ESC and the "^[" notation the second, so Alt+A
    // without Shift is passed on as "^[Na".
    char text[8] = {'^', '[', 'N', c, 0};
    SendKeyText(window, ctx, KEY_SEND_ESCAPE_PREFIXED, text);
    return 1;
}

// Works as a switch on outputHold. Starting the hold aborts pending output only where the
// transport has that option; ending it shows a line end locally and sends one to the host.
void toggleOutputHold(TerminalContext* ctx) {
    SessionRecord* s = KeySession(ctx);
    if (!s->outputHold) {
        KeyOut().showOutputSuspended(ctx, 1);
        s->outputHold = 1;
        if (TransportOf(ctx).abortOutput) KeyOut().telnetAbortOutput(ctx);
        return;
    }
    static const unsigned char crlf[2] = {13, 10};
    KeyOut().showOutputSuspended(ctx, 0);
    s->outputHold = 0;
    KeyOut().showLocal(ctx, crlf, 2);
    SendKeyBytes(ctx, crlf, 2);
}

// Step E: function, cursor and editing keys.
int sendFunctionKey(HWND window, TerminalContext* ctx, int vk, std::uint32_t keyData) {
    int shift = ShiftHeld(), ctrl = CtrlHeld(), caps = CapsLockOn();
    int ext = ExtendedOfData(keyData), alt = AltOfData(keyData);
    int f = FunctionKeyIndex(vk);
    KeyTableEntry* row = FindKeyEntry(vk);
    // A definition loaded by the host goes before the key table, but only if the row permits the
    // current modifier mode and the stored length is above zero. Shift+Alt is mode 3 and tests bit
    // 8; Shift alone is mode 1 and tests bit 2. Ctrl plays no part in the choice.
    if (f >= 0 && row && row->hostKeyModes) {
        int mode = alt ? (shift ? 3 : 2) : (shift ? 1 : 0);
        const HostKeyMode& keys = KeyEmulator(ctx)->hostKeys[mode];
        int length = keys.lengths[f];
        if ((row->hostKeyModes & (1u << mode)) && length > 0) {
            KeyOut().sendHostData(ctx, keys.defs[f], length > 256 ? 256 : length);
            return 1;
        }
    }
    if (!alt) return SendNavigationKey(window, ctx, vk, shift, ctrl, caps, 0, ext);
    if (vk < 112 || vk > 135) return 0; // Alt+Tab and the like stay with the system
    // TranslateKey is told one byte less than there is, which keeps room for the space that may be
    // appended below.
    char text[kKeyVariantSize + 1];
    int kind = TranslateKey(ctx, vk, 0, 0, 0, 1, keypadClassOf(ctx), text, kKeyVariantSize);
    if (kind < 0 || (!text[0] && kind != KEY_SEND_ESCAPE_PREFIXED)) return 0;
    if (ctx->emulationSetting == 3 && kind == KEY_SEND_ESCAPE_PREFIXED) {
        // This two-character text ends in a bare '^', so it goes out as finished bytes and
        // bypasses the notation conversion in SendKeyText.
        if (vk == 120 && std::strlen(text) == 2 && text[1] == '^') {
            const unsigned char bytes[3] = {27, (unsigned char)text[0], '^'};
            SendKeyBytes(ctx, bytes, 3);
            return 1;
        }
        if (vk == 122 && std::strlen(text) == 1) std::strcat(text, " ");
    }
    SendKeyText(window, ctx, kind, text);
    return 1;
}

// Gives the extra keys of this keyboard numbers of their own, judged by virtual key and scan code
// together: 255 with scan code 63 becomes 124 + 2 = 126. Pause keeps its number while Alt is down,
// because handleKeyDown looks for 19 with Alt to switch the output hold.
int lk450Key(TerminalContext* ctx, int vk, int scan, int alt) {
    if (!KeySession(ctx)->lk450Keyboard) return vk;
    if (vk == 255 && scan >= 61 && scan <= 65) return 124 + (scan - 61);
    if (vk == 44 && scan == 55) return 129;
    if (vk == 145 && scan == 70) return 130;
    if (vk == 19 && scan == 69 && !alt) return 131;
    if (vk == 255 && scan == 78) return VK_KEY_LK450_CUT;
    return vk;
}

int toggleNumLock(HWND window, TerminalContext* ctx) {
    KeyboardState* ks = KeyboardStateOf(ctx);
    // When the key set gives NumLock a text, the key sends that text and the program's own NumLock
    // stays as it is; otherwise the key flips it.
    if (!ks->numLockKeyDefined) {
        ks->numLockOn = !ks->numLockOn;
        SetNumLockState(ctx, ks->numLockOn);
        return 1;
    }
    SetNumLockState(ctx, ks->numLockOn); // the light must not follow the key
    return sendTableKey(window, ctx, VK_NUMLOCK);
}

bool isEditingKey(int vk) {
    return vk == 13 || vk == 8 || (vk >= 112 && vk <= 135) || (vk >= 33 && vk <= 40) || vk == 45 ||
           vk == 46 || vk == 12;
}

// The order of the tests matters, since many keys would fit more than one. A result of 1 means the
// key is used up; 0 leaves it to the character message or to the system.
int handleKeyDown(HWND window, TerminalContext* ctx, int vk, std::uint32_t keyData) {
    int ext = ExtendedOfData(keyData), alt = AltOfData(keyData), scan = ScanCodeOfData(keyData);
    // Ctrl+Break arrives as virtual key 3 with the extended bit. At most 30 bytes of the
    // answerback are sent, and strnlen keeps the count within them even if no terminator is found.
    if (vk == 3 && ext) {
        const char* answer = KeyEmulator(ctx)->answerback;
        return SendKeyBytes(ctx, (const unsigned char*)answer, int(strnlen(answer, 30))), 1;
    }
    // The remapping must come before the tests below: a Pause key turned into 131 has to go to
    // sendFunctionKey, not to the lock-key step that looks for 19.
    vk = lk450Key(ctx, vk, scan, alt);
    if ((vk >= 124 && vk <= 131) || vk == VK_KEY_LK450_CUT)
        return sendFunctionKey(window, ctx, vk, keyData);
    if (CtrlHeld() && (vk == 111 || vk == 106 || vk == 109 || vk == 107))
        return sendTableKey(window, ctx, vk);
    if (vk == 145 || vk == 19 || vk == 17 || vk == 44) {
        // Only right Ctrl carries the extended bit and may send a text; left Ctrl serves purely as
        // a modifier.
        if (vk == 17 && !ext) return 1;
        if (vk == 19 && alt) return toggleOutputHold(ctx), 1;
        if (sendTableKey(window, ctx, vk)) return 1;
    }
    if (vk == 17 || vk == 16 || vk == 20) return 1;
    if (vk == '2' && CtrlHeld()) return SendTypedChar(ctx, 0), 1;
    if (isEditingKey(vk)) return sendFunctionKey(window, ctx, vk, keyData);
    if (vk == 9) return alt ? 0 : sendFunctionKey(window, ctx, vk, keyData);
    if (vk == VK_NUMLOCK) return toggleNumLock(window, ctx);
    if (vk == 18) return 1;
    // Here the Alt key is handled at key-down, and RouteKeyboardMessage then swallows the
    // WM_SYSCHAR that follows, so the character is not sent twice.
    if (alt && KeySession(ctx)->swallowSysKeys) return sendAltMeta(window, ctx, vk);
    return 0;
}

// Alt sends ESC: Alt and a character key send ESC, then the character as
// typed. Without a session the menus keep their Alt keys.
int sendMetaChar(TerminalContext* ctx, int ch, std::uint32_t keyData) {
    // RouteKeyboardMessage calls this directly, past HandleKeyMessage, so the tests for
    // connection, network call and locked keyboard are repeated here.
    if (!ctx->connected || ch == 0) return 0;
    if (KeySession(ctx)->networkCallActive == 1 || KeyEmulator(ctx)->keyboardLocked) return 1;
    EmulatorState* emu = KeyEmulator(ctx);
    if (emu->scrollbackCount != 0) KeyOut().showLiveScreen(ctx);
    unsigned char typed = (unsigned char)ch;
    if (emu->mapAllowed && emu->mapLoaded) typed = (unsigned char)MapKeyChar(ctx, typed, keyData);
    SendTypedChar(ctx, 27);
    SendTypedChar(ctx, typed);
    return 1;
}

} // namespace

int HandleKeyMessage(HWND window, TerminalContext* ctx, int key, std::uint32_t keyData,
                     int isKeyDown) {
    // The platform reports right Ctrl and keypad Enter by the program's own
    // numbers; the steps below expect them as Windows sends them.
    if (isKeyDown && key == VK_KEY_RCONTROL) key = VK_CONTROL, keyData |= 1u << 24;
    if (isKeyDown && key == VK_KEY_KEYPAD_ENTER) key = VK_RETURN, keyData |= 1u << 24;
    // Without a connection nothing is sent: Enter posts the connect command, F1 opens the help,
    // and any other message at most shows its scan code and is left to the system.
    if (!ctx->connected) {
        if (isKeyDown && key == VK_RETURN) {
            PostMessage(window, WM_COMMAND, kConnectCommand, 0);
            return 1;
        }
        if (isKeyDown && key == VK_F1) return KeyOut().openHelp(ctx), 1;
        showScanCode(ctx, key, keyData);
        return 0;
    }
    // While a network call runs or the keyboard is locked, keys are swallowed rather than queued
    // for later.
    if (KeySession(ctx)->networkCallActive == 1 || KeyEmulator(ctx)->keyboardLocked) return 1;
    if (isKeyDown) return handleKeyDown(window, ctx, key, keyData);
    return handleCharacter(window, ctx, key & 0xff, keyData);
}

int RouteKeyboardMessage(HWND window, TerminalContext* ctx, UINT msg, WPARAM wParam,
                         LPARAM lParam) {
    std::uint32_t keyData = std::uint32_t(lParam);
    switch (msg) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        // Windows reports Print Screen by its key-up only; Qt sends both.
        if (wParam == VK_SNAPSHOT) return 0;
        return HandleKeyMessage(window, ctx, int(wParam), keyData, 1);
    case WM_KEYUP: // Print Screen comes by its key-up alone
        // The key-up is passed on as a key-down so that Print Screen runs through the same steps
        // as other keys. The key-down case above ignores it, which keeps one press from sending
        // twice.
        if (wParam == VK_SNAPSHOT) HandleKeyMessage(window, ctx, int(wParam), keyData, 1);
        return 1;
    case WM_CHAR:
        return HandleKeyMessage(window, ctx, int(wParam), keyData, 0);
    case WM_SYSCHAR:
        // With swallowSysKeys on, sendAltMeta has already had the key at its key-down, so the ESC
        // form applies only when that mode is off.
        if (!KeySession(ctx)->swallowSysKeys && KeySession(ctx)->altSendsEscape)
            return sendMetaChar(ctx, int(wParam) & 0xff, keyData);
        return KeySession(ctx)->swallowSysKeys ? 1 : 0;
    case WM_SYSKEYUP:
        return KeySession(ctx)->swallowSysKeys ? 1 : 0;
    }
    return 0;
}

/*
 * Gives key code a session and an emulator record even when the context has none, and turns the
 * platform's key state into Shift, Ctrl and Caps Lock answers.
 */
#include "app/keyboard/keyaccess.h"

#include "platform/keys.h"

SessionRecord* KeySession(TerminalContext* ctx) {
    static SessionRecord none;
    return ctx->session ? ctx->session : &none;
}

EmulatorState* KeyEmulator(TerminalContext* ctx) {
    static EmulatorState none;
    return ctx->emulator ? ctx->emulator : &none;
}

int ShiftHeld() {
    return GetKeyState(VK_SHIFT) < 0;
}
int CtrlHeld() {
    return GetKeyState(VK_CONTROL) < 0;
}
// The low bit is the toggle and a negative state means held down, so the lock counts as on only
// once the key is up.
int CapsLockOn() {
    return (GetKeyState(VK_CAPITAL) & 1) && GetKeyState(VK_CAPITAL) >= 0;
}

// Per-window keyboard state: the program's own NumLock, the keyboard
// dialog's sticky modifiers and capture window, and the key-set choice.
// These belong with the terminal context; until the context carries them
// they are kept here, one record per context.
#pragma once
#include "platform/types.h"
#include "video/context.h"

#include <cstdint>

enum : int { DLGMOD_CTRL = 0, DLGMOD_CAPS = 1, DLGMOD_ALT = 2, DLGMOD_SHIFT = 3, DLGMOD_NUM = 4 };

struct KeyboardState {
    std::int32_t numLockOn;         // toggled by NumLock, set by the host
    std::int32_t numLockKeyDefined; // the key set defines "NumLock"
    std::int32_t dialogModifiers[5];
    HWND keyCaptureWindow; // open keyboard dialog: texts are shown, not sent
    char keySetChoice[80];
    // The loaded set's FollowCursorMode: its plain CSI texts of the arrows,
    // Home and End turn into SS3 ones in application cursor mode, as xterm's.
    std::int32_t followCursorMode;
};

// Message to the capture window: lParam is the NUL-terminated text to show in
// its definition field (control 575).
constexpr UINT WM_KEY_CAPTURE_TEXT = WM_USER + 575;

// The record of ctx, created zeroed on first use.
KeyboardState* KeyboardStateOf(TerminalContext* ctx);
// Drops the record of a context that is being freed.
void ForgetKeyboardState(TerminalContext* ctx);

// The program's NumLock and the keyboard lights the host asks for.
#include "app/keyboard/keyaccess.h"
#include "app/keyboard/keyout.h"
#include "app/keyboard/keystate.h"
#include "app/keyboard/translate.h"
#include "platform/keys.h"

// The program's own NumLock is stored before any test, so it changes even where the keyboard's
// toggle bit is left alone.
void SetNumLockState(TerminalContext* ctx, int on) {
    KeyboardStateOf(ctx)->numLockOn = on ? 1 : 0;
    SessionRecord* s = KeySession(ctx);
    if (!IsVtKeypadEmulation(ctx->emulationSetting) || s->pavoKeys || s->ignoreKeypad) return;
    unsigned char state[256];
    GetKeyboardState(state);
    // Only the toggle bit of this one key is replaced; its other bits and the other 255 slots go
    // back as they were read.
    state[VK_NUMLOCK] = (unsigned char)((state[VK_NUMLOCK] & ~KEYSTATE_TOGGLED) | (on == 1));
    SetKeyboardState(state);
}

int SetKeyboardIndicator(TerminalContext* ctx, int which, int value) {
    if (which == -1) return KeyOut().showOutputSuspended(ctx, value == 1), 1;
    if (which == -2) {
        // The copy is one byte longer than termId and starts zeroed, so an id that fills its field
        // without a terminator still ends properly.
        char id[sizeof KeyEmulator(ctx)->termId + 1] = {};
        for (std::size_t i = 0; i + 1 < sizeof id && KeyEmulator(ctx)->termId[i]; ++i)
            id[i] = KeyEmulator(ctx)->termId[i];
        return KeyOut().setStatusText(ctx, id), 1;
    }
    // The indicator number comes from the host: only real key slots.
    if (which < 0 || which > 255) return 1;
    unsigned char state[256];
    GetKeyboardState(state);
    state[which] = (unsigned char)value;
    SetKeyboardState(state);
    return 1;
}

#include "app/keyboard/keystate.h"

#include <map>

namespace {
std::map<TerminalContext*, KeyboardState>& states() {
    static std::map<TerminalContext*, KeyboardState> all;
    return all;
}
} // namespace

KeyboardState* KeyboardStateOf(TerminalContext* ctx) {
    // operator[] value-initialises, so a new record is all zero.
    return &states()[ctx];
}

void ForgetKeyboardState(TerminalContext* ctx) {
    states().erase(ctx);
}

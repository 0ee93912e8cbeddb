#include "app/keyboard/keyout.h"

#include "app/keyboard/pending.h"
#include "platform/window.h"

namespace {

void showLocal(TerminalContext* ctx, const unsigned char* data, int length) {
    ShowReceivedData(ctx->window, data, length);
}
void pump(TerminalContext*) {
    PumpMessages(PumpMode::All);
}

const KeyboardOutput sessionOutput = {
    SendHostByte,      SendHostData,        SendHostString, showLocal,        SetStatusText,
    TelnetAbortOutput, ShowOutputSuspended, OpenHelpFile,   ScrollbackToLive, pump,
};
const KeyboardOutput* current = &sessionOutput;

} // namespace

const KeyboardOutput& KeyOut() {
    return *current;
}
void SetKeyboardOutput(const KeyboardOutput* out) {
    current = out ? out : &sessionOutput;
}

/*
 * Connects the keyboard code to the session through a table of function pointers. KeyOut gives the
 * table in force, which is the session's own until SetKeyboardOutput installs another. The small
 * adapters fit session and window calls to the table's signatures, and those that rely on a hook
 * or a window do nothing when it is absent.
 */
#include "app/keyboard/keyout.h"

#include "app/net/telnet_session.h"
#include "app/session/commands.h"
#include "app/session/session.h"
#include "app/session/session_control.h"
#include "app/settings/host_profile.h"
#include "platform/window.h"

namespace {

void showLocal(TerminalContext* ctx, const unsigned char* data, int length) {
    ShowReceivedData(ctx->window, data, length);
}
void status(TerminalContext*, const char* text) {
    SetStatusText("%s", text);
}
void suspended(TerminalContext* ctx, int on) {
    if (GetSessionHooks().showPicture)
        GetSessionHooks().showPicture(ctx, STATBAR_PANE_HOLD,
                                      on ? STATBAR_PIC_PAUSED : STATBAR_PIC_NORMAL);
}
void help(TerminalContext* ctx) {
    HWND main = ctx->session ? ctx->session->hwndMain : ctx->window;
    if (main) PostMessage(main, WM_COMMAND, CMD_HELP_CONTENTS, 0);
}
void live(TerminalContext* ctx) {
    if (GetSessionHooks().showLiveScreen) GetSessionHooks().showLiveScreen(ctx);
}
void pump(TerminalContext*) {
    PumpMessages(PumpMode::All);
}

// The entries are matched by position, so their order must follow the fields of KeyboardOutput.
const KeyboardOutput sessionOutput = {
    SendHostByte,      SendHostData, SendHostString, showLocal, status,
    TelnetAbortOutput, suspended,    help,           live,      pump,
};
const KeyboardOutput* current = &sessionOutput;

} // namespace

const KeyboardOutput& KeyOut() {
    return *current;
}
void SetKeyboardOutput(const KeyboardOutput* out) {
    // Only the pointer is kept, so a replacement table must live as long as it is installed.
    current = out ? out : &sessionOutput;
}

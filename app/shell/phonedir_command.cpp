/*
 * Runs the phone directory dialog and then brings the main window in line with the host that is
 * current afterwards. The host name is compared before and after: a changed name renews the button
 * bar and status bar, an unchanged one has the host loaded and applied again. Both paths then meet
 * at the window title and the connect command.
 */
#include "app/shell/phonedir_command.h"

#include "app/settings/dialogs/settings_dialogs.h"

#include "app/keyboard/smartbuttons.h"
#include "app/session/commands.h"
#include "app/session/session.h"
#include "app/session/session_control.h"
#include "app/settings/host_profile.h"
#include "app/shell/statusbar.h"
#include "platform/window.h"
#include "video/context.h"
#include "video/render.h"
#include "video/zelvideo.h"

#include <cstdio>
#include <cstring>

namespace {

enum : int { PIC_NOT_CONNECTED = 320, PIC_CONNECTED = 321, PIC_LIGHTS = 328 };

} // namespace

void RebuildStatusBar(HWND window, TerminalContext* ctx) {
    DestroyStatusBar(ctx);
    CreateStatusBar(ctx);
    ShowStatusPicture(ctx, 1, ctx->connected ? PIC_CONNECTED : PIC_NOT_CONNECTED);
    ShowStatusPicture(ctx, 9, PIC_LIGHTS);
    SetStatusField(STATBAR_PANE_EMULATION, ctx->emulator->emulationName);
    SetStatusField(STATBAR_PANE_LINE, TransportOf(ctx).name);
    AdjustFrame(ctx);
    if (window) {
        RECT r = GetClientRect(window);
        SizeTTY(window, ctx, r.bottom, 0);
    }
    if (ctx->connected) DoRefresh(ctx, 0, ctx->rows, 0, ctx->cols);
}

void PhoneDirectoryCommand(HWND window, TerminalContext* ctx) {
    SessionRecord* s = ctx->session;
    char before[kHostNameSize];
    // A copy is needed because the dialog can change s->hostName in place; a kept pointer would
    // compare equal to itself.
    std::snprintf(before, sizeof before, "%s", s->hostName);
    int result = PhoneDirectoryDialog(window, ctx);
    if (std::strcmp(before, s->hostName) != 0) {
        UpdateButtonBar(ctx, BUTTONBAR_HOST_APPLIED);
        RebuildStatusBar(window, ctx);
    } else {
        LoadHost(ctx, 0);
        ApplyHost(ctx);
    }
    if (!ctx->connected && window) SetWindowText(window, s->windowTitle);
    // Posted, so connecting starts from the message loop after this command has returned.
    if (result == 2 && window) PostMessage(window, WM_COMMAND, CMD_CONNECT_HOST, 0);
}

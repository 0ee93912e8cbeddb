// A run started by a SmartButton: what every caller of RunScript does
// around it.
#include "app/script/script.h"
#include "app/session/session.h"
#include "app/session/session_control.h"
#include "app/session/transport.h"
#include "platform/msgbox.h"
#include "platform/window.h"
#include "video/context.h"

#include <cstdio>

// Wraps one RunScript call so that the script has the line to itself while it runs. Receive
// notifications are held and portReadSuspended is set before the run, and both are undone
// afterwards. The result then decides what the user sees: a status text, an error box, or a
// minimised window with an 800 ms timer.
int RunScriptFromButton(HWND window, TerminalContext* ctx, const char* path) {
    if (!ctx->connected || !ctx->session) return 0;
    ScriptState* st = ScriptStateOf(ctx);
    if (!st || st->running) return 0;
    const Transport& line = TransportOf(ctx);
    PrepareScriptRun(ctx, ctx->connectionType == CONNECTION_MODEM ? SCRIPT_KIND_MODEM
                                                                  : SCRIPT_KIND_TCPIP);
    if (line.holdReceive) line.holdReceive(ctx, 1); // the script reads the line itself
    ctx->portReadSuspended = 1;
    SetStatusText("Executing script");
    int result = RunScript(window, ctx, path, "");
    ctx->portReadSuspended = 0;
    // The script may have closed the connection itself, as ABORT does, so the line is released
    // only if still connected.
    if (ctx->connected && line.holdReceive) line.holdReceive(ctx, 0);
    if (result == SCRIPT_ABORTED) {
        SetStatusText("Script aborted");
    } else if (result == SCRIPT_FILE_ERROR) {
        char text[kPathSize + 64];
        std::snprintf(text, sizeof text, "An error occurred processing the following file!\n%s",
                      path);
        MessageBox(window, text, "Kelvane", MB_OK | MB_ICONERROR);
    } else if (!st->statusKept) {
        // Text that STATUSLINE put up is left standing.
        ClearStatusText();
    }
    if (result == SCRIPT_ONLINE) {
        ShowWindow(window, SW_MINIMIZE);
        SetTimer(window, TIMER_WAIT_PROGRAM, 800);
    }
    return result;
}

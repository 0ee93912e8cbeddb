/*
 * Switches the emulation, or rebuilds the whole screen for the current one. Both paths set the
 * names before the status field, which shows the emulationName just stored. The reset also takes
 * the buffer pointers and scroll positions back to their start before the defaults are set and the
 * screen is cleared.
 */
#include "app/settings/terminal_reset.h"

#include "app/session/session_control.h"
#include "app/settings/emulations.h"
#include "video/zelvideo.h"

void SetSessionEmulation(TerminalContext* ctx, int emulation) {
    ctx->emulationSetting = emulation;
    SetEmulationNames(ctx, emulation);
    SetStatusField(STATBAR_PANE_EMULATION, ctx->emulator->emulationName);
    SetEmulatorMode(ctx->emulator, emulation);
}

void ResetTerminalScreen(HWND hwnd, TerminalContext* ctx) {
    EmulatorState* es = ctx->emulator;
    ctx->chars = ctx->charsBase;
    ctx->attrs = ctx->attrsBase;
    ctx->viewBackLines = 0;
    ctx->scrollPos = 0;
    es->hScrollOffset = 0;
    ctx->caretVisible = 1;
    SetEmulationNames(ctx, ctx->emulationSetting);
    SetStatusField(STATBAR_PANE_EMULATION, es->emulationName);
    SetEmulatorMode(es, ctx->emulationSetting);
    int blank = ctx->emulationSetting == EMU_SCO_ANSI ? int(kNormalAttrSco) : int(kNormalAttrVt);
    SetEmulatorDefaults(ctx, blank, ctx->rows, ctx->cols, ctx->scrollLines);
    SetEmulatorMode(es, ctx->emulationSetting);
    ClearTheScreen(ctx);
    if (ctx->connected) CreateTheCurser(hwnd, ctx);
    SetEmulatorCursor(ctx, 0, 0);
    // Set last, so the session's autoWrap is what holds after the mode and defaults calls above.
    es->wrapMode = ctx->autoWrap;
}

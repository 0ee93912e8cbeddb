// Switching the window's emulation: the name strings, status field 3 and
// the emulator's mode (the phone directory and scripts use it).
#include "app/script/pending.h"

#include "app/settings/emulations.h"
#include "app/shell/session_control.h"
#include "video/context.h"
#include "video/zelvideo.h"

void SetSessionEmulation(TerminalContext* ctx, int emulation) {
    if (!FindEmulation(emulation)) return;
    ctx->emulationSetting = emulation;
    SetEmulationNames(ctx, emulation);
    if (!ctx->emulator) return;
    SetEmulatorMode(ctx->emulator, emulation);
    SetStatusField(STATUS_EMULATION, ctx->emulator->emulationName);
}

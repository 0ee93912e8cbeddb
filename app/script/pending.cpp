#include "app/script/pending.h"

#include "video/context.h"
#include "video/zelvideo.h"

// The emulator mode alone; the names and status field follow the real one.
__attribute__((weak)) void SetSessionEmulation(TerminalContext* ctx, int emulation) {
    ctx->emulationSetting = emulation;
    if (ctx->emulator) SetEmulatorMode(ctx->emulator, emulation);
}

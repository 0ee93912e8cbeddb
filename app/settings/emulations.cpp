#include "app/settings/emulations.h"

#include "app/settings/setting_values.h"
#include "video/context.h"

#include <iterator>

namespace {
const EmulationInfo kEmulations[] = {
    {EMU_ANSI_BBS, "ANSI_BBS", "vt100", true}, {EMU_ANSI, "ANSI", "vt100", true},
    {EMU_SCO_ANSI, "SCO-ANSI", "ansi", true},  {EMU_VORIZU, "VORIZU", "vt100", true},
    {EMU_BA80, "BA-80", "ba80-08", true},      {EMU_VT52, "VT52", "vt52", true},
    {EMU_VT100, "VT100", "vt100", true},       {EMU_VT102, "VT102", "vt102", true},
    {EMU_VT220, "VT220", "vt220", true},       {EMU_VT320, "VT320", "vt320", true},
    {EMU_C332, "C-332", "vt100", false},       {EMU_IBM3101, "IBM-3101", "ibm3101", false},
};
} // namespace

const EmulationInfo* EmulationList(int* count) {
    if (count) *count = int(std::size(kEmulations));
    return kEmulations;
}

const EmulationInfo* FindEmulation(int number) {
    for (const EmulationInfo& e : kEmulations)
        if (e.number == number) return &e;
    return nullptr;
}

void SetEmulationNames(TerminalContext* ctx, int emulation) {
    const EmulationInfo* e = FindEmulation(emulation);
    if (!e) return;
    EmulatorState* es = ctx->emulator;
    CopyBounded(es->emulationName, sizeof es->emulationName, e->name);
    CopyBounded(es->terminalType, sizeof es->terminalType, e->terminalType);
}

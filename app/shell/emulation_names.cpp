/*
 * Looks up emulation numbers in one fixed table. EmulationName hands out the display name, and
 * SetEmulationNames copies that name and the terminal type into the emulator record. A number
 * outside the table gives an empty name and leaves the record as it was.
 */
#include "app/shell/emulation_names.h"

#include "video/context.h"

#include <cstdio>

namespace {

struct EmulationRow {
    int number;
    const char* name;
    const char* terminalType;
};

constexpr EmulationRow kEmulations[] = {
    {EMU_ANSI_BBS, "ANSI_BBS", "vt100"}, {EMU_ANSI, "ANSI", "vt100"},
    {EMU_SCO_ANSI, "SCO-ANSI", "ansi"},  {EMU_VORIZU, "VORIZU", "vt100"},
    {EMU_BA80, "BA-80", "ba80-08"},      {EMU_VT52, "VT52", "vt52"},
    {EMU_VT100, "VT100", "vt100"},       {EMU_VT102, "VT102", "vt102"},
    {EMU_VT220, "VT220", "vt220"},       {EMU_VT320, "VT320", "vt320"},
    {EMU_C332, "C-332", "vt100"},        {EMU_IBM3101, "IBM-3101", "ibm3101"},
};

const EmulationRow* find(int emulation) {
    for (const EmulationRow& r : kEmulations)
        if (r.number == emulation) return &r;
    return nullptr;
}

} // namespace

const char* EmulationName(int emulation) {
    const EmulationRow* r = find(emulation);
    return r ? r->name : "";
}

void SetEmulationNames(TerminalContext* ctx, int emulation) {
    const EmulationRow* r = find(emulation);
    if (!r) return;
    EmulatorState* es = ctx->emulator;
    // Each copy is bounded by its own field and ends in a zero, so a table string too long for the
    // field is cut.
    std::snprintf(es->emulationName, sizeof es->emulationName, "%s", r->name);
    std::snprintf(es->terminalType, sizeof es->terminalType, "%s", r->terminalType);
}

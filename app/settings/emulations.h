// The emulation numbers of the `emulation` key: the name shown in lists and
// on the status bar, and the terminal type each reports by default.
#pragma once

struct TerminalContext;

struct EmulationInfo {
    int number;
    const char* name;
    const char* terminalType;
    bool inPhoneDirectory; // offered in the phone directory's list
};

// The emulations in number order.
const EmulationInfo* EmulationList(int* count);
// The entry of a number, or null for the numbers that name no emulation.
const EmulationInfo* FindEmulation(int number);

// Stores the emulation's name and default terminal type in the emulator
// record (emulationName, terminalType). A number that names no emulation
// leaves both as they are.
void SetEmulationNames(TerminalContext* ctx, int emulation);

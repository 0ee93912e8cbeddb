// The emulation numbers of the `emulation` key: the name shown in lists and
// on the status bar, and the terminal type each reports by default.
#pragma once
#include <string>
#include <vector>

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

// The terminal types offered for TERMID: the emulations' own names, then
// the names Unix hosts know best, each once.
std::vector<std::string> TerminalTypeChoices();
// One line on how far the emulation matches the terminal type name; a name
// longer than sentLength is said to be cut to it.
std::string TerminalTypeNote(const std::string& name, int emulation, int sentLength);

// The DES library of the encrypted login, loaded once by name at start-up
// and its five functions found by symbol. Without all five the login is
// unavailable and hosts that ask for it connect without it.
#pragma once
#include "libs/deslog/deslog.h"

struct TerminalContext;

struct DesFunctions {
    decltype(&::DesBlock) block;
    decltype(&::DesStringToKey) stringToKey;
    decltype(&::DesMakeSchedule) makeSchedule;
    decltype(&::DesFreeSchedule) freeSchedule;
    decltype(&::DesStream) stream;
};

// Clears securityAvailable and desLibraryPresent, loads DES_LIBRARY_NAME and
// sets both when every function is there. Returns 1 when loaded.
int DesLibraryLoad(TerminalContext* ctx);
// The same for a library of another name or path (tests).
int DesLibraryLoadFrom(TerminalContext* ctx, const char* name);
void DesLibraryUnload();
// The loaded functions, or null when the library is not loaded.
const DesFunctions* DesLibrary();

// Small helpers shared by the keyboard sources.
#pragma once
#include "app/session/session.h"
#include "video/context.h"

#include <cstdint>

// Records of ctx that are never null (a zeroed stand-in when absent, so a
// half-set-up window cannot crash the key path).
SessionRecord* KeySession(TerminalContext* ctx);
EmulatorState* KeyEmulator(TerminalContext* ctx);

// Live modifier state from the keyboard state.
int ShiftHeld();
int CtrlHeld();
int CapsLockOn();

inline int ScanCodeOfData(std::uint32_t keyData) {
    return int((keyData >> 16) & 0xff);
}
inline int ExtendedOfData(std::uint32_t keyData) {
    return int((keyData >> 24) & 1);
}
inline int AltOfData(std::uint32_t keyData) {
    return int((keyData >> 29) & 1);
}

// Colour presets for the Screen Colors dialog: the host's colour slots and
// the ANSI colours set together.
#pragma once
#include "platform/types.h"

struct TerminalContext;

enum class ColorPreset : unsigned char {
    Defaults,     // the colours a host without colour keys gets
    LinuxConsole, // black background, light grey text, bold bright white
};

// Sets the palette's host slots (reverse, reverse background, bold,
// underline, blink, background, normal text) and the session's copies of
// them, and the sixteen ANSI colours, which all hosts share.
void ApplyColorPreset(TerminalContext* ctx, ColorPreset preset);

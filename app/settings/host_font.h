// The host's screen font: its FONT value, the [TERM] font for the screen
// width when the host has none, and the built-in font when neither will do.
#pragma once
#include <cstddef>

struct TerminalContext;

// SMALLFONT up to 640 pixels, MEDIUMFONT up to 800, LARGEFONT wider.
const char* ScreenFontKey(int screenWidth);

// Sets the 80-column font (logFont and logFont80) and the 132-column copy
// with the face "zel_132" (logFont132).
void LoadHostFont(TerminalContext* ctx, const char* host, const char* file);
// The FONT value of the 80-column font, as saved.
void FormatHostFont(TerminalContext* ctx, char* out, std::size_t size);
// logFont132 = logFont80 with the face "zel_132".
void DeriveFont132(TerminalContext* ctx);

// Conversions between settings-file text and the values kept in memory:
// decimal numbers, colours "r,g,b", booleans, directories and bounded copies.
#pragma once
#include "platform/bounded.h" // the bounded copies settings code uses
#include "platform/types.h"

#include <cstddef>

// A plain decimal number (optional blanks and sign first) that stops at the
// first non-digit; empty or non-numeric text is 0. Saturates at the int range.
int ParseSettingInt(const char* text);

// "%d,%d,%d" as red, green, blue. Returns false, leaving *out alone, unless
// all three numbers are there. Each number is held to 0..255.
bool ParseSettingColor(const char* text, COLORREF* out);
// Writes "r,g,b" into out (at least 12 bytes).
void FormatSettingColor(COLORREF color, char* out, std::size_t size);

// Directory values get a trailing separator unless the value is one
// character long or already ends in one (so "" becomes "/").
void AddDirectorySeparator(char* dir, std::size_t size);

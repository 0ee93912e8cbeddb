// The calling-card PIN is kept in the settings file scrambled, not readable
// at a glance. This is no encryption: anyone with the file can undo it.
#pragma once
#include <cstddef>

// Every byte is combined with this one value, so the same routine both
// scrambles and unscrambles. Printable ASCII turns into bytes 0x80 and
// above, never a blank, quote or line break that the file would alter.
constexpr unsigned char kPinScrambleByte = 0xA5;

// Scrambles (or unscrambles) text into out, cut to size - 1 bytes.
void ScramblePin(const char* text, char* out, std::size_t size);

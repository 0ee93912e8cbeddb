// Which character a byte shows in a face: code page 437 (OEM faces), 1252
// (Windows text) or the byte itself (our line-drawing face; its extra shapes
// at 0x01-0x1F and 0x80-0x9F show through private-use code points U+E0xx).
#pragma once
#include <cstdint>

enum class CodePage { Cp437, Cp1252, Identity };

char16_t ByteToUnicode(std::uint8_t byte, CodePage page);
// The byte that shows c in page, or fallback when none does.
std::uint8_t UnicodeToByte(char16_t c, CodePage page, std::uint8_t fallback = '?');

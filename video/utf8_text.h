// Printable text of a UTF-8 host: the engine hands the bytes from 0x80 (and
// those that end a begun character) here instead of writing them as they
// are. Controls and sequences never come through: they reach the parser as
// with any other host.
#pragma once
#include "video/context.h"

// The byte belongs to the decoder: from 0x80, or any byte while a character
// is begun. A lone 8-bit control is left to the parser while those are on.
bool Utf8TakesByte(const EmulatorState* es, unsigned char b);
// Decodes from p and writes what it completes; returns the first byte not
// used (end when the block stops inside a character, kept for the next).
unsigned char* Utf8WriteText(TerminalContext* ctx, unsigned char* p, unsigned char* end);
// A control byte arrives: a begun character is cut short and shows U+FFFD.
void Utf8BeforeControl(TerminalContext* ctx);

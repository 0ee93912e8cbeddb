// Screen cells as text for files, the clipboard and printing: the video
// mapping, NUL as a space, and the line-drawing cells kept as PC box codes
// (GC 1) or replaced by + - | : (GC 2).
#pragma once
#include "video/context.h"

#include <string>

unsigned char CellTextChar(const TerminalContext* ctx, unsigned char ch, CellAttr attr);
// The text of count cells.
std::string CellsText(const TerminalContext* ctx, const unsigned char* chars, const CellAttr* attrs,
                      int count);
// Without trailing blanks.
std::string TrimmedRight(std::string text);
